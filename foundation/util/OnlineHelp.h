// The help pages of both programs: the local page of a help context, and
// the maker's on-line page, one per help context.
#pragma once
#include <QString>

// The on-line page of a help context: the context padded to four digits.
QString OnlineHelpAddress(int context);
// Opens that page in the browser through the shell service.
void ShowOnlineHelp(int context);

// Opens a help page (a local file or an address) with the desktop's
// program; when none takes it the user is told, and the result is false.
bool OpenHelpPage(const QString& page);

// The viewer's folder of local help pages (Windows form, ending in a
// backslash): "help" beside the programs' folder; empty when unknown.
extern QString ViewerHelpFolder;
// The viewer's help: the local page of the context when it is there, the
// on-line page only when it is not.
void ShowViewerHelp(int context);
