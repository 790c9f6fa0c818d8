// Help requests of the main program: a help context goes to its page in the
// help folder, or to the maker's on-line help pages while on-line help is
// preferred.
#pragma once
#include <QString>

#include "OnlineHelp.h"

class QObject;

// The help file, set by the program's start ("help\Lumivardex.chm" in the
// parent folder of the program folder). Its folder holds the help pages,
// one per help context ("lumivardex0041.htm"), the contents on context 10.
extern QString HelpFileName;
// Help requests go on-line while this is set (System, Prefer on-line help).
extern bool PreferOnlineHelp;

// The page of a help context in the help folder.
QString HelpPageOf(int context);
// Opens the help of a context: its page, the contents page when the
// context has none, the help file itself when there are no pages; the
// user is told when there is no help at all.
void ShowHelpContext(int context);

// The help context of a window of the main program (0 when it has none):
// its "HelpContext" property, else the context its design gives it.
int WindowHelpContext(const QObject* window);
// F1 in a window of the main program other than the main window (whose
// Help item has the key) opens that window's help context. Installed once
// by the program.
void InstallHelpKey();
