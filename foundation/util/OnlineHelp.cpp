/*
 * Builds help page locations from a help context number and opens them through the shell. The
 * viewer tries a local page in ViewerHelpFolder first and falls back to the on-line address when
 * the folder is unset or lacks the page. OpenHelpPage is the one place that reports a missing
 * browser.
 */
#include "OnlineHelp.h"

#include "FInfo.h"
#include "PathUnit.h"
#include "ProcessState.h"
#include "Prompt.h"
#include "UAddress.h"
#include "Shell.h"

QString ViewerHelpFolder;

// Registers a reset with ProcessState that empties the folder, so no stale local folder outlives a
// reset.
static const ProcessState::Resetter resetHelpFolder([] { ViewerHelpFolder.clear(); });

QString OnlineHelpAddress(int context) {
    // Context 7 gives "lumivardex0007.htm" after MakerWebAddress; a context above 9999 keeps all
    // its digits, since the field width only pads.
    return QLatin1String(MakerWebAddress) + QStringLiteral("/software/hlp_lumivardex/html/lumivardex") +
           QStringLiteral("%1").arg(context, 4, 10, QLatin1Char('0')) + QStringLiteral(".htm");
}

bool OpenHelpPage(const QString& page) {
    if (Shell::Open(page)) return true;
    // Without a browser F1 would do nothing visible.
    Prompt::MessageBox(QStringLiteral("No program to show help pages was found: ") + ShownPath(page),
                       Prompt::DlgType::Warning);
    return false;
}

void ShowOnlineHelp(int context) { OpenHelpPage(OnlineHelpAddress(context)); }

void ShowViewerHelp(int context) {
    if (!ViewerHelpFolder.isEmpty()) {
        const QString page = ViewerHelpFolder + QStringLiteral("lumivardex%1.htm").arg(context, 4, 10, QLatin1Char('0'));
        if (PathUnit::fileExists(page)) {
            OpenHelpPage(page);
            return;
        }
    }
    ShowOnlineHelp(context);
}
