/*
 * Resolves the per-user application data directory, the common-files directory and shared settings
 * files, prompting the user when a directory is missing. The paths are kept in the backslash form
 * and converted from native paths through PathUnit. GetCommonFilesDirectory also sets
 * InfoAutoCloseTime and LibrarySearchDirectory. A directory prompt can instead set
 * AppTerminateRequested.
 */
#include "AppDirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FInfo.h"
#include "FSelectCase.h"
#include "FSelectDirectory.h"
#include "PathUnit.h"
#include "ProcessState.h"
#include "Prompt.h"
#include "UAddress.h"
#include "Registry.h"
#include "TextFile.h"
#include "UCommon.h"

QString CommonPath;
int InfoAutoCloseTime = 0;
QString LibrarySearchDirectory;
bool AppTerminateRequested = false;
static const ProcessState::Resetter resetTerminate([] { AppTerminateRequested = false; });

namespace {

const QString kAppDataCaption = QStringLiteral("Application data directory");

// QCoreApplication::quit only ends a running event loop, so start-up code must also test the flag.
void requestTerminate() {
    AppTerminateRequested = true;
    QCoreApplication::quit();
}

}  // namespace

QString GetShellFolderPath(int csidl) {
    QStandardPaths::StandardLocation where;
    // Maps the Windows folder numbers to Qt locations; any other number yields an empty path.
    switch (csidl) {
        case CSIDL_PERSONAL: where = QStandardPaths::DocumentsLocation; break;
        case CSIDL_DESKTOPDIRECTORY: where = QStandardPaths::DesktopLocation; break;
        case CSIDL_APPDATA: where = QStandardPaths::GenericConfigLocation; break;
        case CSIDL_LOCAL_APPDATA: where = QStandardPaths::GenericDataLocation; break;
        default: return {};
    }
    const QString native = QStandardPaths::writableLocation(where);
    if (native.isEmpty()) return {};
    // Windows always has the application data folders; a new Linux account
    // may not have them yet.
    if (csidl == CSIDL_APPDATA || csidl == CSIDL_LOCAL_APPDATA) QDir().mkpath(native);
    return AddBackslash(PathUnit::fromNative(QDir::cleanPath(native)));
}

QString FindAppDataDirectory(const QString& subDir) {
    // The default is the local data folder plus subDir and a backslash; target.dir inside it may
    // redirect elsewhere.
    const QString def = GetShellFolderPath(CSIDL_LOCAL_APPDATA) + subDir + u'\\';
    const QString targetFile = def + QStringLiteral("target.dir");
    if (!PathUnit::fileExists(targetFile)) return def;
    const QStringList lines = TextFile::readLines(targetFile);
    // Only the first line of target.dir counts as the redirected directory.
    return AddBackslash(lines.isEmpty() ? QString() : lines.constFirst());
}

QString GetAppDataDirectory(const QString& subDir) {
    const QString def = GetShellFolderPath(CSIDL_LOCAL_APPDATA) + subDir + u'\\';
    const QString targetFile = def + QStringLiteral("target.dir");
    QString candidate = FindAppDataDirectory(subDir);
    // Each pass warns, then offers the choices until the candidate exists or the user ends the
    // program.
    while (!PathUnit::directoryExists(candidate)) {
        Prompt::MessageBox(kAppDataCaption + u' ' + ShownPath(candidate) + QStringLiteral(" does not exist."));
        QStringList cases = {QStringLiteral("Create"), QStringLiteral("Select"),
                             QStringLiteral("Application terminate")};
        // The fourth choice, the default directory, is offered only while a redirect is in use, so
        // case 3 is reachable only then.
        if (candidate != def) cases << def;
        // Any other result, such as a dismissed choice, loops and asks again.
        switch (SelectCase(FormInfo, kAppDataCaption, candidate, QuotedDelimitedText(cases), 0)) {
            case 0:
                PathUnit::createDir(candidate);
                break;
            case 1: {
                QString dir;
                AskDirectory(candidate, kAppDataCaption, dir);
                // Every caller appends file names to the directory.
                candidate = AddBackslash(dir);
                // The default directory must exist before target.dir can be written into it.
                PathUnit::forceDirectories(def);
                // An empty selection drops the redirect instead of recording an empty one.
                if (!candidate.isEmpty()) TextFile::writeLinesLossless(targetFile, {candidate});
                else if (PathUnit::fileExists(targetFile)) PathUnit::deleteFile(targetFile);
                break;
            }
            case 2:
                requestTerminate();
                return candidate;
            case 3:
                candidate = def;
                PathUnit::forceDirectories(def);
                if (PathUnit::fileExists(targetFile)) PathUnit::deleteFile(targetFile);
                break;
            default:
                break;
        }
    }
    // FormInfo may be absent, in which case the directory is not recorded.
    if (FormInfo) FormInfo->SetInfoValue(QStringLiteral("AppDataDirectory"), candidate);
    return candidate;
}

QString ShortVersionOf(const QString& version) {
    const qsizetype first = version.indexOf(u'.');
    // A leading "." or no "." at all returns the text unchanged, for example ".5" or "7".
    if (first < 1) return version;
    const QString rest = version.mid(first + 1);
    const qsizetype second = rest.indexOf(u'.');
    if (second >= 1) return version.left(first + 1 + second) + QStringLiteral(".0.0");
    // Only one number follows the first: it is the minor one.
    const QString minor = second < 0 ? rest : QString();
    return version.left(first) + u'.' + (minor.isEmpty() ? QStringLiteral("0") : minor) + QStringLiteral(".0.0");
}


QString DefaultCommonFilesDirectory(const QString& programFolder) {
    const QString folder = AddBackslash(programFolder);
    // For "C:\Apps\QRX\Tool\", the match is at 7, so the result is "C:\Apps\CommonFilesQRX",
    // without a trailing backslash.
    const qsizetype at = folder.indexOf(QStringLiteral("\\QRX\\"));
    if (at >= 0) return folder.left(at + 1) + QStringLiteral("CommonFilesQRX");
    return folder + QStringLiteral("CommonFilesQRX");
}

QString GetCommonFilesDirectory(const QString& programFile) {
    const QString makerKey = QStringLiteral("\\Software\\QRX");
    RegistryKey key;
    // The machine-wide key is tried first and the per-user key after it.
    if (!key.Open(RegistryKey::LocalMachine, makerKey, true)) key.Open(RegistryKey::CurrentUser, makerKey, true);

    QString dir;
    // A stored directory that no longer exists is discarded, and the user is asked again.
    if (key.IsOpen() && key.ReadString(QStringLiteral("CommonPath"), dir) && !PathUnit::directoryExists(dir))
        dir.clear();
    if (dir.isEmpty()) {
        const QString file = PathUnit::isNativePath(programFile) ? PathUnit::fromNative(programFile) : programFile;
        const QString folder = file.left(file.lastIndexOf(u'\\') + 1);
        AskDirectory(DefaultCommonFilesDirectory(folder), QStringLiteral("Common QRX directory"), dir);
        // The answer is stored so later starts do not ask.
        if (key.IsOpen()) key.WriteString(QStringLiteral("CommonPath"), dir);
    }

    int seconds = 0;
    if (key.IsOpen() && key.ReadInteger(QStringLiteral("AutoCloseInfoForm"), seconds)) {
        InfoAutoCloseTime = seconds;
    } else {
        InfoAutoCloseTime = 10;
        // A missing setting defaults to 10 seconds and is written back for next time.
        if (key.IsOpen()) key.WriteInteger(QStringLiteral("AutoCloseInfoForm"), 10);
    }
    key.Close();

    // The image libraries are linked into the programs, so no library
    // search path is changed; the directory is only recorded.
    LibrarySearchDirectory = dir;
    // The recorded directory has no added backslash, but the returned one does.
    return AddBackslash(dir);
}

QString FindCommonFile(const QString& fileName, bool useCommon) {
    const QString folder = GetShellFolderPath(CSIDL_LOCAL_APPDATA) + QStringLiteral("CommonFilesQRX\\");
    if (!PathUnit::directoryExists(folder)) PathUnit::createDir(folder);
    const QString own = folder + fileName;
    if (PathUnit::fileExists(own)) return own;
    // For example, "x.ini" missing per-user returns CommonPath + "x.ini" with useCommon, and the
    // missing per-user path otherwise.
    return useCommon ? CommonPath + fileName : own;
}


void GetHostNameAndIP(QString& hostName, QString& ip) {
    ip.clear();
    char name[256] = {};
    // The zeroed buffer and the size minus one keep the name terminated even if it is truncated.
    if (gethostname(name, sizeof name - 1) != 0) return;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return;
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // Only the first IPv4 result is used, and the list is freed before any return.
    const bool ok = inet_ntop(AF_INET, &in->sin_addr, dotted, sizeof dotted) != nullptr;
    freeaddrinfo(found);
    if (!ok) return;
    // Both outputs are set together only after every step succeeded.
    hostName = QString::fromLocal8Bit(name);
    ip = QString::fromLatin1(dotted);
}

QString GetWindowsUserName() {
    // getpwuid leaves errno alone when there is simply no entry, so clearing it tells that case
    // from a real error.
    errno = 0;
    const passwd* pw = getpwuid(geteuid());
    if (pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name).left(1024);
    const int err = errno;
    Prompt::MessageBox(err ? QString::fromLocal8Bit(std::strerror(err))
                           : QStringLiteral("The user account of this process is not known"),
                       Prompt::DlgType::Error);
    return {};
}
