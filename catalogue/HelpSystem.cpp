#include "HelpSystem.h"

#include "FInfo.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "Shell.h"

QString HelpFileName;
bool PreferOnlineHelp = false;

void ShowHelpContext(int context) {
    if (PreferOnlineHelp) {
        Shell::Open(OnlineHelpAddress(context));
        return;
    }
    // A compiled help file has no context address outside Windows: the
    // desktop's viewer opens it at its start.
    if (HelpFileName.isEmpty() || !PathUnit::fileExists(HelpFileName)) {
        Prompt::MessageBox(QStringLiteral("Help file ") + HelpFileName + QStringLiteral(" does not exist."),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return;
    }
    Shell::Open(HelpFileName);
}
