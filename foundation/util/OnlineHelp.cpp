#include "OnlineHelp.h"

#include "FInfo.h"
#include "Shell.h"

QString OnlineHelpAddress(int context) {
    return QLatin1String(MakerWebAddress) + QStringLiteral("/software/hlp_lumivardex/html/lumivardex") +
           QStringLiteral("%1").arg(context, 4, 10, QLatin1Char('0')) + QStringLiteral(".htm");
}

void ShowOnlineHelp(int context) { Shell::Open(OnlineHelpAddress(context)); }
