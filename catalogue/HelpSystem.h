// Help requests of the main program: a help context goes to the help file,
// or to the maker's on-line help pages while on-line help is preferred.
#pragma once
#include <QString>

#include "OnlineHelp.h"

// The help file, set by the program's start ("help\Lumivardex.chm" in the
// parent folder of the program folder).
extern QString HelpFileName;
// Help requests go on-line while this is set (System, Prefer on-line help).
extern bool PreferOnlineHelp;

// Opens the help of a context; a missing help file is reported.
void ShowHelpContext(int context);
