// The maker's on-line help pages, one per help context, for both programs.
#pragma once
#include <QString>

// The on-line page of a help context: the context padded to four digits.
QString OnlineHelpAddress(int context);
// Opens that page in the browser through the shell service.
void ShowOnlineHelp(int context);
