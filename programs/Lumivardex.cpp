// Lumivardex: the catalogue of scanned-document collections. The program
// block: the application, its title and help file, the main window and the
// standard-directories window; the main window's first activation does the
// real start-up, and its end saves what the start-up loaded.
#include <QApplication>

#include "FFindFS.h"
#include "FMain.h"
#include "FStandardDirs.h"
#include "HelpSystem.h"
#include "MainSettings.h"
#include "MinimiseRules.h"
#include "PathUnit.h"
#include "UCommon.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivardex"));
    HelpFileName =
        MainSettings::HelpFileOf(AddBackslash(PathUnit::fromNative(QCoreApplication::applicationDirPath())));
    InstallHelpKey();
    InstallMinimiseRules();

    auto* formMain = new TFormMain;
    formMain->FormCreate();
    InstallFindFileSystems(formMain->DatabaseWords);
    new TFormStandardDirs(formMain);
    formMain->show();
    formMain->activateWindow();

    const int result = app.exec();
    formMain->FormDestroy();
    delete formMain;
    return result;
}
