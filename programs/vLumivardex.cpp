// vLumivardex: the viewer of a collection prepared for CD or DVD.
#include <QApplication>
#include <QDir>

#include "FLVmain.h"
#include "MinimiseRules.h"
#include "OnlineHelp.h"
#include "PathUnit.h"

// The help file the viewer names; its folder holds the help pages.
QString ViewerHelpFile;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vLumivardex"));
    InstallMinimiseRules();
    const QString programFolder = QCoreApplication::applicationDirPath();
    // "help\Lumivardex.chm" under the parent of the program folder.
    ViewerHelpFile = QDir::cleanPath(programFolder + QStringLiteral("/..")) + QStringLiteral("/help/Lumivardex.chm");
    ViewerHelpFolder = PathUnit::fromNative(QDir::cleanPath(programFolder + QStringLiteral("/../help"))) + u'\\';
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    TFormLVmain window(programFolder, arguments);
    window.show();
    window.FormActivate();
    return app.exec();
}
