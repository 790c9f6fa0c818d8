/*
 * Sets the desktop wallpaper through gsettings, choosing the schema and key by the desktop family
 * read from XDG_CURRENT_DESKTOP (or a test override). The tool runs through a test runner when one
 * is set, else as a child process with time limits. Supported needs a known family and a gsettings
 * program; Set checks it and then turns the picture into the form its key takes.
 */
#include "Wallpaper.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "PathUnit.h"

namespace Wallpaper {

namespace {

Runner& runner() {
    static Runner r;
    return r;
}

QString& desktopOverride() {
    static QString d;
    return d;
}

enum class Family { None, Gnome, Cinnamon, Mate };

// Goes through the colon-separated, lowercased parts in order, and the first known part decides:
// "ubuntu:GNOME" gives Gnome, "X-Cinnamon" gives Cinnamon, and "KDE" gives None.
Family family() {
    const QString desktop =
        (desktopOverride().isEmpty() ? qEnvironmentVariable("XDG_CURRENT_DESKTOP") : desktopOverride()).toLower();
    for (const QString& part : desktop.split(u':', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("cinnamon") || part == QLatin1String("x-cinnamon")) return Family::Cinnamon;
        if (part == QLatin1String("mate")) return Family::Mate;
        if (part == QLatin1String("gnome") || part == QLatin1String("unity") || part == QLatin1String("budgie") ||
            part == QLatin1String("budgie-desktop") || part == QLatin1String("pantheon") ||
            part == QLatin1String("ubuntu") || part == QLatin1String("gnome-classic") || part == QLatin1String("gnome-flashback"))
            return Family::Gnome;
    }
    return Family::None;
}

// Waits up to 5 seconds for the start and 10 for the end. On a timeout the process is killed and
// -1 comes back, as it does for a start that fails or a crash.
int run(const QString& program, const QStringList& arguments) {
    if (runner()) return runner()(program, arguments);
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(5000)) return -1;
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString gsettings() {
    // With a runner set, the bare name is enough, so Supported holds even where gsettings is not
    // installed; otherwise this is the full path found on the search path, or empty.
    if (runner()) return QStringLiteral("gsettings");
    return QStandardPaths::findExecutable(QStringLiteral("gsettings"));
}

}  // namespace

void SetRunner(Runner r) { runner() = std::move(r); }
void SetDesktop(const QString& desktop) { desktopOverride() = desktop; }

bool Supported() { return family() != Family::None && !gsettings().isEmpty(); }

bool Set(const QString& pictureFile, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!Supported()) return fail(QStringLiteral("Setting the wallpaper is not present on this desktop."));
    const QString native = QFileInfo(PathUnit::toNative(pictureFile)).absoluteFilePath();
    const QString uri = QUrl::fromLocalFile(native).toString(QUrl::FullyEncoded);
    const QString program = gsettings();
    int code = 0;
    // The family is read again here; a family of None leaves code at 0.
    switch (family()) {
    case Family::Gnome:
        code = run(program, {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                             QStringLiteral("picture-uri"), uri});
        // The dark style has a picture of its own (GNOME 42 on); older
        // desktops lack the key, which is no failure.
        if (code == 0)
            run(program, {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                          QStringLiteral("picture-uri-dark"), uri});
        break;
    case Family::Cinnamon:
        code = run(program, {QStringLiteral("set"), QStringLiteral("org.cinnamon.desktop.background"),
                             QStringLiteral("picture-uri"), uri});
        break;
    case Family::Mate:
        code = run(program, {QStringLiteral("set"), QStringLiteral("org.mate.background"),
                             QStringLiteral("picture-filename"), native});
        break;
    case Family::None:
        break;
    }
    // The dark-picture call's result is not checked, so only the main key's exit code decides; -1
    // means the tool did not start or did not finish in time.
    if (code != 0) return fail(QStringLiteral("The desktop did not take the wallpaper (gsettings ended with %1).").arg(code));
    return true;
}

}  // namespace Wallpaper
