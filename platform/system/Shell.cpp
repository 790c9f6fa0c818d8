/*
 * Sends Open and Execute either to a test recorder or to the desktop. Open tells addresses from
 * paths by the colon, turns paths into native form and opens only files that exist, by their
 * absolute file URL. Execute starts a detached process. Both calls share one recorder, so once it
 * is set, every later call goes to it.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "PathUnit.h"

namespace Shell {
namespace {

Recorder& recorder() {
    static Recorder r;
    return r;
}

// "C:\x" has a one-letter drive before its colon; an address's scheme is longer.
bool hasScheme(const QString& target) {
    const qsizetype colon = target.indexOf(u':');
    return colon > 1 && !target.left(colon).contains(u'\\') && !target.left(colon).contains(u'/');
}

}  // namespace

void SetRecorder(Recorder r) { recorder() = std::move(r); }

bool Open(const QString& target) {
    // The recorder gets the call before any checks, so it also sees empty targets.
    if (recorder()) return recorder()(Call{Call::OpenCall, target, {}, {}});
    if (target.isEmpty()) return false;
    if (hasScheme(target)) return QDesktopServices::openUrl(QUrl(target));
    const QString native = PathUnit::toNative(target);
    if (native.isEmpty() || !QFileInfo::exists(native)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(native).absoluteFilePath()));
}

bool Execute(const QString& program, const QStringList& arguments, const QString& workDir) {
    if (recorder()) return recorder()(Call{Call::ExecuteCall, program, arguments, workDir});
    if (program.isEmpty()) return false;
    // A bare name is passed on unchanged so the process start can look it up on the search path; a
    // name with a separator is turned into native form first.
    const bool bare = !program.contains(u'\\') && !program.contains(u'/');
    const QString native = bare ? program : PathUnit::toNative(program);
    if (native.isEmpty()) return false;
    return QProcess::startDetached(native, arguments, workDir.isEmpty() ? QString() : PathUnit::toNative(workDir));
}

}  // namespace Shell
