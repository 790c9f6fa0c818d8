#include "PathUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ProcessState.h"
#include "TextFile.h"

namespace PathUnit {
namespace {

struct Table {
    bool loaded = false;
    QString file;
    QMap<QChar, Drive> drives;
    QString uncRoot = QStringLiteral("/net");
};

Table& table() {
    static Table t;
    return t;
}

// A new process reads the drive table from its usual file when first used.
const ProcessState::Resetter resetDriveTable([] { table() = Table{}; });

QString defaultTableFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Lumivardex/drives.ini");
}

void setDefaults(Table& t) {
    t.drives.clear();
    t.drives.insert(u'Z', Drive{u'Z', QStringLiteral("/"), {}});
    t.uncRoot = QStringLiteral("/net");
}

void load(Table& t) {
    setDefaults(t);
    t.loaded = true;
    if (t.file.isEmpty()) t.file = defaultTableFile();
    const TextFile::ReadResult r = TextFile::read(t.file);
    if (!r.ok) return;
    for (const QString& raw : r.lines) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (line.isEmpty() || line.startsWith(u'#') || eq < 1) continue;
        const QString key = line.left(eq).trimmed();
        QString target = line.mid(eq + 1).trimmed();
        QString label;
        const qsizetype semi = target.indexOf(u';');
        if (semi >= 0) {
            label = target.mid(semi + 1).trimmed();
            target = target.left(semi).trimmed();
        }
        if (key == QLatin1String("\\\\")) {
            t.uncRoot = target;
        } else if ((key.size() == 1 || (key.size() == 2 && key[1] == u':')) && key[0].isLetter()) {
            const QChar letter = key[0].toUpper();
            t.drives.insert(letter, Drive{letter, target, label});
        }
    }
}

Table& loaded() {
    Table& t = table();
    if (!t.loaded) load(t);
    return t;
}

// Walks an absolute or relative native path from its start and replaces each
// component that does not exist by an entry of its directory that matches it
// without regard to case. The first component with no match ends the walk.
QString resolveCase(const QString& native) {
    if (native.isEmpty() || QFileInfo::exists(native)) return native;
    const bool absolute = native.startsWith(u'/');
    const bool trailing = native.endsWith(u'/');
    const QStringList parts = native.split(u'/', Qt::SkipEmptyParts);
    QString cur = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString base = cur.isEmpty() ? QStringLiteral(".") : cur;
        const QString joined = (cur.isEmpty() || cur.endsWith(u'/')) ? cur + part : cur + u'/' + part;
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(joined)) {
            cur = joined;
            continue;
        }
        // Of several spellings the first by name is taken; the listing is
        // not sorted for that, as a name is looked up once per new file.
        QString match;
        const QStringList entries = QDir(base).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0 && (match.isEmpty() || e < match)) match = e;
        }
        if (match.isEmpty()) {
            QString rest = parts.mid(i).join(u'/');
            cur = (cur.isEmpty() || cur.endsWith(u'/')) ? cur + rest : cur + u'/' + rest;
            break;
        }
        cur = (cur.isEmpty() || cur.endsWith(u'/')) ? cur + match : cur + u'/' + match;
    }
    if (trailing && !cur.endsWith(u'/')) cur += u'/';
    return cur;
}

QString joinNative(const QString& root, const QString& winRest) {
    QString rest = winRest;
    rest.replace(u'\\', u'/');
    while (rest.startsWith(u'/')) rest.remove(0, 1);
    if (rest.isEmpty()) return root.endsWith(u'/') ? root : root + u'/';
    return root.endsWith(u'/') ? root + rest : root + u'/' + rest;
}

bool underRoot(const QString& path, const QString& root, QString* rest) {
    if (root == QLatin1String("/")) {
        *rest = path.mid(1);
        return path.startsWith(u'/');
    }
    QString r = root;
    while (r.size() > 1 && r.endsWith(u'/')) r.chop(1);
    if (path == r) {
        rest->clear();
        return true;
    }
    if (path.startsWith(r + u'/')) {
        *rest = path.mid(r.size() + 1);
        return true;
    }
    return false;
}

QString maskToRegex(const QString& mask) {
    QString m = mask;
    if (m == QLatin1String("*.*")) m = QStringLiteral("*");
    // As on Windows, "*." is the names without an extension.
    if (m == QLatin1String("*.")) return QRegularExpression::anchoredPattern(QStringLiteral("[^.]*"));
    QString rx;
    for (QChar c : m) {
        if (c == u'*') rx += QLatin1String(".*");
        else if (c == u'?') rx += u'.';
        else rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression::anchoredPattern(rx);
}

}  // namespace

QString driveTableFile() {
    return loaded().file;
}

void setDriveTableFile(const QString& nativeFile) {
    Table& t = table();
    t.file = nativeFile;
    load(t);
}

QList<Drive> drives() { return loaded().drives.values(); }

void setDrive(QChar letter, const QString& target, const QString& label) {
    const QChar l = letter.toUpper();
    loaded().drives.insert(l, Drive{l, target, label});
}

void removeDrive(QChar letter) { loaded().drives.remove(letter.toUpper()); }

void resetDriveTable() {
    Table& t = loaded();
    setDefaults(t);
}

bool saveDriveTable(QString* error) {
    Table& t = loaded();
    QStringList lines;
    for (const Drive& d : std::as_const(t.drives)) {
        QString line = QString(d.letter) + QStringLiteral(":=") + d.target;
        if (!d.label.isEmpty()) line += u';' + d.label;
        lines << line;
    }
    if (t.uncRoot != QLatin1String("/net")) lines << QStringLiteral("\\\\=") + t.uncRoot;
    QDir().mkpath(QFileInfo(t.file).absolutePath());
    return TextFile::writeLinesLossless(t.file, lines, error);
}

QString mountPoint(QChar letter) {
    const Table& t = loaded();
    auto it = t.drives.constFind(letter.toUpper());
    if (it == t.drives.constEnd()) return {};
    const QString& target = it->target;
    if (!target.startsWith(QLatin1String("/dev/"))) return target;
    const QString device = QFileInfo(target).canonicalFilePath();
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QString dev = QString::fromLocal8Bit(v.device());
        if (dev == target || (!device.isEmpty() && QFileInfo(dev).canonicalFilePath() == device))
            return v.rootPath();
    }
    return {};
}

QString declaredLabel(QChar letter) {
    const Table& t = loaded();
    auto it = t.drives.constFind(letter.toUpper());
    return it == t.drives.constEnd() ? QString() : it->label;
}

bool isNativePath(const QString& path) { return path.startsWith(u'/'); }

QString resolveDots(const QString& windowsPath) {
    QString p = windowsPath;
    p.replace(u'/', u'\\');
    // The root that ".." cannot climb above, with its "\".
    QString root;
    qsizetype from = 0;
    if (p.startsWith(QLatin1String("\\\\"))) {
        const qsizetype server = p.indexOf(u'\\', 2);
        const qsizetype share = server < 0 ? -1 : p.indexOf(u'\\', server + 1);
        from = share < 0 ? p.size() : share + 1;
        root = p.left(from);
        if (share < 0) return p;
    } else if (p.size() >= 2 && p[1] == u':' && p[0].isLetter()) {
        root = p.left(2) + u'\\';
        from = 2;
    } else if (p.startsWith(u'\\')) {
        root = QStringLiteral("\\");
    }
    const bool rooted = !root.isEmpty();
    const QStringList parts = p.mid(from).split(u'\\', Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString& part : parts) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty() && kept.last() != QLatin1String("..")) kept.removeLast();
            else if (!rooted) kept << part;
            continue;
        }
        kept << part;
    }
    // A drive given as "E:" alone, with nothing after it, stays so.
    if (rooted && p.size() == 2 && from == 2) return p;
    QString out = root + kept.join(u'\\');
    const bool dirForm = p.endsWith(u'\\') || (!parts.isEmpty() && (parts.last() == QLatin1String(".") || parts.last() == QLatin1String("..")));
    if (dirForm && !kept.isEmpty() && !out.endsWith(u'\\')) out += u'\\';
    if (!rooted && out.isEmpty() && !p.isEmpty()) out = QStringLiteral(".");
    return out;
}

QString toNative(const QString& path) {
    if (path.isEmpty()) return {};
    if (isNativePath(path)) return resolveCase(path);
    QString p = resolveDots(path);
    if (p.startsWith(QLatin1String("\\\\"))) return resolveCase(joinNative(loaded().uncRoot, p.mid(2)));
    if (p.size() >= 2 && p[1] == u':' && p[0].isLetter()) {
        const QString root = mountPoint(p[0]);
        if (root.isEmpty()) return {};
        return resolveCase(joinNative(root, p.mid(2)));
    }
    if (p.startsWith(u'\\')) {
        const QString root = mountPoint(u'Z');
        return root.isEmpty() ? QString() : resolveCase(joinNative(root, p));
    }
    p.replace(u'\\', u'/');
    return resolveCase(p);
}

QString fromNative(const QString& nativePath) {
    if (!isNativePath(nativePath)) {
        QString p = nativePath;
        return p.replace(u'/', u'\\');
    }
    const Table& t = loaded();
    QString best;
    QString bestRest;
    qsizetype bestLen = -1;
    auto consider = [&](const QString& prefix, const QString& root) {
        QString rest;
        if (root.isEmpty() || !underRoot(nativePath, root, &rest)) return;
        if (root.size() > bestLen) {
            bestLen = root.size();
            best = prefix;
            bestRest = rest;
        }
    };
    for (const Drive& d : t.drives) consider(QString(d.letter) + u':', mountPoint(d.letter));
    consider(QStringLiteral("\\"), t.uncRoot);
    if (bestLen < 0) return nativePath;
    bestRest.replace(u'/', u'\\');
    if (best == QLatin1String("\\")) return QStringLiteral("\\\\") + bestRest;
    return best + u'\\' + bestRest;
}

bool fileExists(const QString& path) {
    const QFileInfo fi(toNative(path));
    return fi.exists() && !fi.isDir();
}

bool directoryExists(const QString& path) {
    const QString n = toNative(path);
    return !n.isEmpty() && QFileInfo(n).isDir();
}

QString findExisting(const QString& path) {
    const QString n = toNative(path);
    if (n.isEmpty() || !QFileInfo::exists(n)) return {};
    if (isNativePath(path)) return n;
    // A directory asked for with its "\" comes back with one "\".
    QString absolute = QFileInfo(n).absoluteFilePath();
    if (n.endsWith(u'/') && !absolute.endsWith(u'/')) absolute += u'/';
    return fromNative(absolute);
}

bool matchesMask(const QString& name, const QString& mask) {
    // Callers test many names against one mask: its pattern is compiled once.
    thread_local QString lastMask;
    thread_local QRegularExpression rx;
    thread_local bool compiled = false;
    if (!compiled || mask != lastMask) {
        rx = QRegularExpression(maskToRegex(mask), QRegularExpression::CaseInsensitiveOption);
        rx.optimize();
        lastMask = mask;
        compiled = true;
    }
    return rx.match(name).hasMatch();
}

bool isAddressableName(const QString& name) { return !name.contains(u'\\') && !name.contains(u':'); }

QStringList listDirectory(const QString& dir, const QString& mask, ListKind kind, int* leftOut) {
    if (leftOut) *leftOut = 0;
    const QString n = toNative(dir);
    if (n.isEmpty()) return {};
    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (kind & Files) filters |= QDir::Files;
    if (kind & Directories) filters |= QDir::Dirs;
    const QRegularExpression rx(maskToRegex(mask.isEmpty() ? QStringLiteral("*") : mask),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& e : QDir(n).entryList(filters, QDir::Name | QDir::IgnoreCase)) {
        if (!rx.match(e).hasMatch()) continue;
        if (isAddressableName(e))
            out << e;
        else if (leftOut)
            ++*leftOut;
    }
    return out;
}

bool createDir(const QString& path) {
    const QString n = toNative(path);
    return !n.isEmpty() && QDir().mkdir(n);
}

bool forceDirectories(const QString& path) {
    const QString n = toNative(path);
    return !n.isEmpty() && QDir().mkpath(n);
}

bool deleteFile(const QString& path) {
    const QString n = toNative(path);
    return !n.isEmpty() && QFileInfo(n).isFile() && QFile::remove(n);
}

bool renameFile(const QString& from, const QString& to, QString* error) {
    const QString src = toNative(from);
    const QString dst = toNative(to);
    if (src.isEmpty() || dst.isEmpty()) {
        if (error) *error = QStringLiteral("The drive is not available");
        return false;
    }
    // A target that differs only in case is the same file on Windows: it is
    // taken as existing unless it is the source itself, which is then given
    // the new spelling.
    QString target = dst;
    if (QFileInfo::exists(dst)) {
        if (QFileInfo(dst).canonicalFilePath() != QFileInfo(src).canonicalFilePath()) {
            if (error) *error = QStringLiteral("Cannot create a file when that file already exists");
            return false;
        }
        QString name = to;
        name.replace(u'\\', u'/');
        while (name.endsWith(u'/')) name.chop(1);
        QString existing = dst;
        while (existing.size() > 1 && existing.endsWith(u'/')) existing.chop(1);
        target = QFileInfo(existing).path() + u'/' + name.section(u'/', -1);
    }
    QFile f(src);
    if (!f.rename(target)) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

namespace {

QString SysError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// rename(2) that never replaces: 0 or the error number. A file system
// without the no-replace flag gets a test first.
int RenameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

}  // namespace

RenameResult renameNoCopy(const QString& from, const QString& to, QString* error) {
    const QString src = toNative(from);
    const QString dst = toNative(to);
    if (src.isEmpty() || dst.isEmpty()) {
        if (error) *error = QStringLiteral("The drive is not available");
        return RenameResult::Failed;
    }
    const int err = RenameNoReplace(QFile::encodeName(src), QFile::encodeName(dst));
    if (err == 0) return RenameResult::Done;
    if (err == EXDEV) return RenameResult::OtherFileSystem;
    if (error) *error = err == EEXIST ? QStringLiteral("Cannot create a file when that file already exists") : SysError(err);
    return RenameResult::Failed;
}

bool copyFileNoReplace(const QString& from, const QString& to, QString* error) {
    const QString src = toNative(from);
    const QString dst = toNative(to);
    auto fail = [error](const QString& e) {
        if (error) *error = e;
        return false;
    };
    if (src.isEmpty() || dst.isEmpty()) return fail(QStringLiteral("The drive is not available"));
    if (QFileInfo::exists(dst)) return fail(QStringLiteral("Cannot create a file when that file already exists"));
    const QString temp = unusedName(QFileInfo(dst).path(), QStringLiteral(".lv-copy-"));
    const int in = ::open(QFile::encodeName(src).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(SysError(errno));
    struct stat st {};
    ::fstat(in, &st);
    const int out = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return fail(SysError(err));
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), static_cast<size_t>(buffer.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.constData() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            done += w;
        }
        if (err) break;
    }
    if (!err && ::fsync(out) != 0) err = errno;
    if (::close(out) != 0 && !err) err = errno;
    ::close(in);
    if (!err) {
        // The copy is whole: it takes the target's name, unless a file
        // appeared there meanwhile.
        err = RenameNoReplace(QFile::encodeName(temp), QFile::encodeName(dst));
        if (err == 0) return true;
    }
    ::unlink(QFile::encodeName(temp).constData());
    return fail(err == EEXIST ? QStringLiteral("Cannot create a file when that file already exists") : SysError(err));
}

bool replaceFile(const QString& from, const QString& to, QString* error) {
    const QString src = toNative(from);
    const QString dst = toNative(to);
    if (src.isEmpty() || dst.isEmpty()) {
        if (error) *error = QStringLiteral("The drive is not available");
        return false;
    }
    if (::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) == 0) return true;
    if (error) *error = SysError(errno);
    return false;
}

bool sameFile(const QString& a, const QString& b) {
    const QString na = toNative(a), nb = toNative(b);
    if (na.isEmpty() || nb.isEmpty()) return false;
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(na).constData(), &sa) != 0 || ::stat(QFile::encodeName(nb).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString unusedName(const QString& dir, const QString& prefix) {
    QString base = isNativePath(dir) ? dir : toNative(dir);
    while (base.size() > 1 && base.endsWith(u'/')) base.chop(1);
    for (quint32 n = static_cast<quint32>(::getpid()) * 7919u;; ++n) {
        const QString name = base + u'/' + prefix + QString::number(n, 36);
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) return name;
    }
}

}  // namespace PathUnit
