#include "PathUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Log.h"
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

// ---- batches

QByteArray Encoded(const QString& native) { return QFile::encodeName(native); }

bool StatDir(const QString& dir, struct stat* st) {
    return ::stat(Encoded(dir).constData(), st) == 0 && S_ISDIR(st->st_mode);
}

bool Unchanged(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

struct Listing {
    QHash<QString, QStringList> spellings;  // the names of the directory by their case-folded form
    QHash<QString, char> kinds;             // by name where the listing told it: 'd'irectory, 'f'ile, 'o'ther
    struct stat dir {};                     // the directory as listed, or as our last change left it
    bool swept = false;                     // what killed runs left here is gone
};

// What a probe told of two folders.
struct FolderProbe {
    Entries folders = Entries::NotKnown;
    int caseBlind = -1;  // whether the one folder takes names in another case for its own; -1 not known
};

struct BatchState {
    int depth = 0;
    QHash<QString, Listing> listings;     // by absolute directory without a trailing "/"
    QHash<dev_t, QString> unsynced;       // one directory on each file system written since the last sync
    QString lastUnsynced;                 // the directory noted last
    QHash<QString, FolderProbe> probes;  // by the two folders' paths
};

thread_local BatchState batchState;

const QLatin1String kHeldMark(".lv-");

struct DirectoryReads {
    QMutex lock;
    int total = 0;
    QHash<QString, int> byDirectory;
};

DirectoryReads& directoryReadCount() {
    static DirectoryReads reads;
    return reads;
}

void CountRead(const QString& dir) {
    DirectoryReads& reads = directoryReadCount();
    const QMutexLocker hold(&reads.lock);
    ++reads.total;
    ++reads.byDirectory[QDir::cleanPath(dir)];
}

// The entries of a directory, as a listing or a look-up in another case
// reads them: counted, so that tests can tell how often a command does it.
QStringList ReadDirectory(const QString& dir, QDir::Filters filters, QDir::SortFlags sort = QDir::Unsorted) {
    CountRead(dir);
    return QDir(dir).entryList(filters, sort);
}

// A batch's listing: every name, and its kind where the entry tells it (a
// link, or an entry of a file system that does not say, is looked at when
// a listing by kind asks).
void ReadListing(const QString& dir, Listing& into) {
    CountRead(dir);
    DIR* d = ::opendir(Encoded(dir).constData());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const QString name = QFile::decodeName(e->d_name);
        into.spellings[name.toCaseFolded()].append(name);
        if (e->d_type == DT_DIR)
            into.kinds.insert(name, 'd');
        else if (e->d_type == DT_REG)
            into.kinds.insert(name, 'f');
        else if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
            into.kinds.insert(name, 'o');
    }
    ::closedir(d);
}

// The key of an absolute directory; empty for one that the listings do not
// keep (relative, or with "." or ".." in it).
QString DirKey(const QString& dir) {
    if (!dir.startsWith(u'/')) return {};
    const QStringList parts = dir.split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : parts)
        if (p == QLatin1String(".") || p == QLatin1String("..")) return {};
    return u'/' + parts.join(u'/');
}

// The directory and the name of a native path, without a trailing "/".
std::pair<QString, QString> SplitPath(QString native) {
    while (native.size() > 1 && native.endsWith(u'/')) native.chop(1);
    const qsizetype slash = native.lastIndexOf(u'/');
    if (slash < 0) return {QString(), native};
    return {slash == 0 ? QStringLiteral("/") : native.left(slash), native.mid(slash + 1)};
}

// The batch's listing of a directory, read again when the directory
// changed since it was read; null for a directory that is not there.
Listing* ListingOf(const QString& key) {
    struct stat st {};
    if (key.isEmpty()) return nullptr;
    if (!StatDir(key, &st)) {
        batchState.listings.remove(key);
        return nullptr;
    }
    auto it = batchState.listings.find(key);
    if (it != batchState.listings.end() && Unchanged(it->dir, st)) return &*it;
    Listing fresh;
    fresh.dir = st;
    ReadListing(key, fresh);
    return &(batchState.listings[key] = std::move(fresh));
}

// Of several spellings the first by name is taken.
QString FirstSpelling(const QStringList& names) {
    QString match;
    for (const QString& e : names)
        if (match.isEmpty() || e < match) match = e;
    return match;
}

// A name this unit adds to or removes from a directory: the batch's listing
// of it is checked before the change and follows it after, so that a
// change by another program in between is not taken for ours.
class DirChange {
public:
    explicit DirChange(const QString& native) {
        if (batchState.depth == 0) return;
        const auto [dir, name] = SplitPath(native);
        key_ = DirKey(dir);
        name_ = name;
        if (key_.isEmpty()) return;
        auto it = batchState.listings.find(key_);
        struct stat st {};
        if (it != batchState.listings.end() && (!StatDir(key_, &st) || !Unchanged(it->dir, st)))
            batchState.listings.erase(it);
    }
    void Done(bool added) {
        if (batchState.depth == 0) return;
        // A directory the listings cannot name may be any of them.
        if (key_.isEmpty()) {
            batchState.listings.clear();
            return;
        }
        auto it = batchState.listings.find(key_);
        if (it == batchState.listings.end()) return;
        QStringList& names = it->spellings[name_.toCaseFolded()];
        if (added && !names.contains(name_)) names.append(name_);
        if (!added) names.removeAll(name_);
        it->kinds.remove(name_);
        if (!StatDir(key_, &it->dir)) batchState.listings.erase(it);
    }

private:
    QString key_, name_;
};

// A file written into dir that is flushed with the batch.
void Unsynced(const QString& dir) {
    // Files of a batch mostly go into one directory.
    if (batchState.lastUnsynced == dir) return;
    struct stat st {};
    if (StatDir(dir, &st) && !batchState.unsynced.contains(st.st_dev)) batchState.unsynced.insert(st.st_dev, dir);
    batchState.lastUnsynced = dir;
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
    qsizetype i = 0;
    // Most names looked up are new names in a directory spelled as it is
    // (each file of a copy): the walk starts there, at the name not found.
    const qsizetype last = parts.size() - 1;
    bool parentFound = false;
    Listing* parentListing = nullptr;
    if (last > 0 && parts[last] != QLatin1String(".") && parts[last] != QLatin1String("..")) {
        const QString parent = cur + parts.mid(0, last).join(u'/');
        if (batchState.depth > 0) parentListing = ListingOf(DirKey(parent));
        parentFound = parentListing || (batchState.depth == 0 && QFileInfo(parent).isDir());
        if (parentFound) {
            cur = parent;
            i = last;
        }
    }
    for (; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString base = cur.isEmpty() ? QStringLiteral(".") : cur;
        const QString joined = (cur.isEmpty() || cur.endsWith(u'/')) ? cur + part : cur + u'/' + part;
        if (part == QLatin1String(".") || part == QLatin1String("..") ||
            (!(parentFound && i == last) && QFileInfo::exists(joined))) {
            cur = joined;
            continue;
        }
        QString match;
        Listing* listing = parentFound && i == last ? parentListing
                                                    : batchState.depth > 0 ? ListingOf(DirKey(base)) : nullptr;
        if (listing) {
            match = FirstSpelling(listing->spellings.value(part.toCaseFolded()));
        } else {
            // Outside a batch the listing is not sorted for that, as a name
            // is looked up once.
            const QStringList entries =
                ReadDirectory(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0 && (match.isEmpty() || e < match)) match = e;
            }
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
    } else if (hasDrivePrefix(p)) {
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

bool hasDrivePrefix(const QString& path) { return path.size() >= 2 && path[1] == u':' && path[0].isLetter(); }

QString toNative(const QString& path) {
    if (path.isEmpty()) return {};
    // "/a/in\box" may be a directory's native path with an address's name
    // after it, or a name holding "\": either reading may be another file.
    if (isNativePath(path)) return isAddressablePath(path) ? resolveCase(path) : QString();
    QString p = resolveDots(path);
    if (p.startsWith(QLatin1String("\\\\"))) return resolveCase(joinNative(loaded().uncRoot, p.mid(2)));
    if (hasDrivePrefix(p)) {
        const QString root = mountPoint(p[0]);
        if (root.isEmpty()) return {};
        return resolveCase(joinNative(root, p.mid(2)));
    }
    if (p.startsWith(u'\\')) return resolveCase(joinNative(QStringLiteral("/"), p));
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
    // No drive holds it ("Z:" stands for another directory): the address
    // rooted without a drive leads to it.
    if (bestLen < 0) bestRest = nativePath.mid(1);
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

QString directoryPart(const QString& path) {
    qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    if (cut < 1 && hasDrivePrefix(path)) cut = std::max<qsizetype>(cut, 1);
    return path.left(cut + 1);
}

QString fileNamePart(const QString& path) { return path.mid(directoryPart(path).size()); }

bool isAddressableName(const QString& name) { return !name.contains(u'\\') && !hasDrivePrefix(name); }

QString leftOutNote(int count, const QString& one, const QString& many, const QString& fate) {
    const QString reason =
        count == 1 ? QStringLiteral("its name holds \"\\\" or begins with a drive (\"C:\"), so its address would "
                                    "lead to another file or folder")
                   : QStringLiteral("their names hold \"\\\" or begin with a drive (\"C:\"), so their addresses "
                                    "would lead to other files or folders");
    return QStringLiteral("%1 %2 %3 %4: %5")
        .arg(count)
        .arg(count == 1 ? one : many, count == 1 ? QStringLiteral("was") : QStringLiteral("were"), fate, reason);
}

bool isAddressablePath(const QString& nativePath) { return !nativePath.contains(u'\\'); }

QString notAddressableMessage(const QString& nativePath) {
    const qsizetype at = nativePath.indexOf(u'\\');
    const qsizetype from = nativePath.lastIndexOf(u'/', at) + 1;
    const qsizetype to = nativePath.indexOf(u'/', at);
    const QString name = nativePath.mid(from, to < 0 ? -1 : to - from);
    return QStringLiteral("%1 cannot be used: the name \"%2\" holds \"\\\", which would lead to another folder or file.")
        .arg(nativePath, name);
}

namespace {

// The names of a directory of kind, from the batch's listing of it, as a
// listing of QDir with system entries takes them: files leave out the
// directories, directories the files, and what is neither (a FIFO, a link
// that leads nowhere) goes with both; sorted by name without regard to
// case. False when the batch keeps no listing of the directory.
bool ListedByBatch(const QString& native, ListKind kind, QStringList* names) {
    if (batchState.depth == 0) return false;
    const QString key = DirKey(native);
    Listing* listing = ListingOf(key);
    if (!listing) return false;
    // Each name with its key of order: the name in small letters.
    QList<std::pair<QString, QString>> keyed;
    for (const QStringList& spellings : std::as_const(listing->spellings)) {
        for (const QString& name : spellings) {
            if (kind != FilesAndDirectories) {
                auto known = listing->kinds.constFind(name);
                char what = 'o';
                if (known != listing->kinds.cend()) {
                    what = *known;
                } else {
                    // A link by what it leads to.
                    struct stat st {};
                    if (::stat(Encoded(key + u'/' + name).constData(), &st) == 0)
                        what = S_ISDIR(st.st_mode) ? 'd' : S_ISREG(st.st_mode) ? 'f' : 'o';
                    listing->kinds.insert(name, what);
                }
                if (what == (kind == Files ? 'd' : 'f')) continue;
            }
            keyed.append({name.toLower(), name});
        }
    }
    std::sort(keyed.begin(), keyed.end());
    names->reserve(keyed.size());
    for (const auto& [key, name] : std::as_const(keyed)) names->append(name);
    return true;
}

}  // namespace

QStringList listDirectory(const QString& dir, const QString& mask, ListKind kind, int* leftOut) {
    if (leftOut) *leftOut = 0;
    const QString n = toNative(dir);
    if (n.isEmpty()) return {};
    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (kind & Files) filters |= QDir::Files;
    if (kind & Directories) filters |= QDir::Dirs;
    const QRegularExpression rx(maskToRegex(mask.isEmpty() ? QStringLiteral("*") : mask),
                                QRegularExpression::CaseInsensitiveOption);
    // A batch reads a directory once for its look-ups and its listings.
    QStringList entries;
    if (!ListedByBatch(n, kind, &entries)) entries = ReadDirectory(n, filters, QDir::Name | QDir::IgnoreCase);
    QStringList out;
    for (const QString& e : std::as_const(entries)) {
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
    if (n.isEmpty()) return false;
    DirChange change(n);
    if (!QDir().mkdir(n)) return false;
    change.Done(true);
    return true;
}

bool forceDirectories(const QString& path) {
    const QString n = toNative(path);
    if (n.isEmpty() || !QDir().mkpath(n)) return false;
    // Any level may be new.
    batchState.listings.clear();
    return true;
}

bool deleteFile(const QString& path) {
    const QString n = toNative(path);
    if (n.isEmpty() || !QFileInfo(n).isFile()) return false;
    DirChange change(n);
    if (!QFile::remove(n)) return false;
    change.Done(false);
    return true;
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
    DirChange gone(src), made(target);
    QFile f(src);
    if (!f.rename(target)) {
        if (error) *error = f.errorString();
        return false;
    }
    gone.Done(false);
    made.Done(true);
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
    DirChange gone(src), made(dst);
    const int err = RenameNoReplace(QFile::encodeName(src), QFile::encodeName(dst));
    if (err == 0) {
        gone.Done(false);
        made.Done(true);
        return RenameResult::Done;
    }
    if (err == EXDEV) return RenameResult::OtherFileSystem;
    if (error) *error = err == EEXIST ? QStringLiteral("Cannot create a file when that file already exists") : SysError(err);
    return RenameResult::Failed;
}

namespace {

const QString kExists = QStringLiteral("Cannot create a file when that file already exists");

// Copies in (of size bytes) to out: in the kernel where it can, else
// through a buffer; 0 or the error number.
int CopyData(int in, int out, off_t size) {
    bool kernel = true;
    off_t copied = 0;
    for (;;) {
        if (kernel) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
            if (n > 0) {
                copied += n;
                continue;
            }
            // Some file systems end early here, or tell no size (/proc):
            // reading tells the true end.
            if (n == 0 && copied >= size && copied > 0) return 0;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
                return errno;
            kernel = false;
        }
        thread_local QByteArray buffer(1 << 20, Qt::Uninitialized);
        const ssize_t n = ::read(in, buffer.data(), static_cast<size_t>(buffer.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.constData() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
    }
}

// Removes a HeldFile that a killed run left, and nothing else: a regular
// file of one name that no one holds locked, still under that name when
// the lock was taken. Anything else is opened by no one, so no FIFO blocks
// and no device is touched.
void RemoveIfLeft(const QString& path) {
    const QByteArray encoded = Encoded(path);
    struct stat named {}, held {}, still {};
    if (::lstat(encoded.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_nlink != 1) return;
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    if (::fstat(fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(encoded.constData(), &still) == 0 &&
        still.st_dev == held.st_dev && still.st_ino == held.st_ino && still.st_nlink == 1) {
        DirChange change(path);
        if (::unlink(encoded.constData()) == 0) {
            change.Done(false);
            qCInfo(lcFiles) << "removed what a killed run left:" << path;
        }
    }
    ::close(fd);
}

QString NativeDir(const QString& dir) {
    QString native = isNativePath(dir) ? dir : toNative(dir);
    while (native.size() > 1 && native.endsWith(u'/')) native.chop(1);
    return native;
}

}  // namespace

namespace {

// The names of HeldFile::Kind, in its order, and the probes of compareEntries.
const char* const kHeldKinds[] = {"tmp", "part", "copy", "px", "xlsx", "probe"};

}  // namespace

bool isHeldFileName(const QString& name) {
    if (!name.startsWith(kHeldMark)) return false;
    const qsizetype dash = name.indexOf(u'-', kHeldMark.size());
    if (dash < 0 || dash + 1 == name.size()) return false;
    const QStringView kind = QStringView(name).mid(kHeldMark.size(), dash - kHeldMark.size());
    const QStringView number = QStringView(name).mid(dash + 1);
    const bool known = std::any_of(std::begin(kHeldKinds), std::end(kHeldKinds),
                                   [&kind](const char* k) { return kind == QLatin1String(k); });
    return known && std::all_of(number.begin(), number.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
           });
}

void sweepLeftovers(const QString& dir) {
    const QString native = NativeDir(dir);
    if (native.isEmpty()) return;
    QStringList names;
    const QString key = batchState.depth > 0 ? DirKey(native) : QString();
    if (!key.isEmpty()) {
        if (auto known = batchState.listings.constFind(key); known != batchState.listings.cend() && known->swept) return;
        Listing* listing = ListingOf(key);
        if (!listing || listing->swept) return;
        listing->swept = true;
        for (const QStringList& spellings : std::as_const(listing->spellings))
            for (const QString& name : spellings)
                if (isHeldFileName(name)) names << name;
    } else {
        names = QDir(native).entryList({QString(kHeldMark) + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }
    const QString prefix = native == u'/' ? native : native + u'/';
    for (const QString& name : std::as_const(names))
        if (isHeldFileName(name)) RemoveIfLeft(prefix + name);
}

HeldFile::~HeldFile() { Close(); }

bool HeldFile::Create(const QString& dir, Kind kind, QString* error, unsigned mode) {
    Close();
    const QString base = NativeDir(dir);
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (base.isEmpty()) return fail(QStringLiteral("The drive is not available"));
    const QString prefix =
        (base == u'/' ? base : base + u'/') + kHeldMark + QLatin1String(kHeldKinds[int(kind)]) + u'-';
    quint32 n = static_cast<quint32>(::getpid()) * 7919u;
    for (int taken = 0;; ++n) {
        const QString name = prefix + QString::number(n, 36);
        const QByteArray encoded = Encoded(name);
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(SysError(errno));
        }
        // A sweep may have taken the new file for a killed run's between
        // its making and the lock; then it is no longer under its name. A
        // file system without locks keeps it from every sweep (theirs fail
        // too).
        struct stat held {}, named {};
        const bool locked = ::flock(fd, LOCK_EX) == 0;
        if (!locked || (::fstat(fd, &held) == 0 && ::lstat(encoded.constData(), &named) == 0 &&
                        held.st_dev == named.st_dev && held.st_ino == named.st_ino) ||
            ++taken > 3) {
            fd_ = fd;
            path_ = name;
            return true;
        }
        ::close(fd);
    }
}

void HeldFile::Remove() {
    if (fd_ < 0) return;
    const QByteArray encoded = Encoded(path_);
    struct stat held {}, named {};
    if (::fstat(fd_, &held) == 0 && ::lstat(encoded.constData(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
        DirChange change(path_);
        if (::unlink(encoded.constData()) == 0) change.Done(false);
    }
    Close();
}

int HeldFile::Close() {
    if (fd_ < 0) return 0;
    const int err = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return err;
}

bool copyFileNoReplace(const QString& from, const QString& to, QString* error) {
    const QString src = toNative(from);
    const QString dst = toNative(to);
    auto fail = [error](const QString& e) {
        if (error) *error = e;
        return false;
    };
    if (src.isEmpty() || dst.isEmpty()) return fail(QStringLiteral("The drive is not available"));
    if (QFileInfo::exists(dst)) return fail(kExists);
    const QString dir = SplitPath(dst).first;
    sweepLeftovers(dir);
    const int in = ::open(Encoded(src).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(SysError(errno));
    struct stat st {};
    ::fstat(in, &st);
    // One change of the directory for the whole copy: the temporary file
    // comes and goes, the target's name stays.
    DirChange change(dst);
    // Held until the copy has its name: a sweep of the directory leaves it.
    HeldFile temp;
    QString why;
    if (!temp.Create(dir, HeldFile::Kind::Copy, &why, st.st_mode & 0777)) {
        ::close(in);
        return fail(why);
    }
    const QByteArray tempName = Encoded(temp.Path()), dstName = Encoded(dst);
    int err = CopyData(in, temp.Handle(), st.st_size);
    ::close(in);
    // A batch flushes all its copies at once.
    if (!err && batchState.depth == 0 && ::fsync(temp.Handle()) != 0) err = errno;
    bool named = false;
    if (!err) {
        // The copy is whole: it takes the target's name, unless a file
        // appeared there meanwhile.
        err = RenameNoReplace(tempName, dstName);
        named = err == 0;
    }
    if (!named) temp.Remove();
    if (const int closed = temp.Close(); closed != 0 && !err) {
        // The file system says now that the data did not all arrive.
        err = closed;
        if (::unlink(dstName.constData()) == 0) named = false;
    }
    if (named && !err) {
        change.Done(true);
        if (batchState.depth > 0) Unsynced(dir);
        return true;
    }
    change.Done(named);
    return fail(err == EEXIST ? kExists : SysError(err));
}

RenameResult linkNoReplace(const QString& from, const QString& to, QString* error) {
    const QString src = toNative(from);
    const QString dst = toNative(to);
    if (src.isEmpty() || dst.isEmpty()) {
        if (error) *error = QStringLiteral("The drive is not available");
        return RenameResult::Failed;
    }
    const QString dir = SplitPath(dst).first;
    DirChange change(dst);
    if (::link(Encoded(src).constData(), Encoded(dst).constData()) == 0) {
        change.Done(true);
        if (batchState.depth > 0) {
            Unsynced(dir);
        } else {
            const int fd = ::open(Encoded(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
        return RenameResult::Done;
    }
    const int err = errno;
    // No link here: another file system (or mount), a file system without
    // links, or a file the kernel does not let us link.
    if (err == EXDEV || err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS)
        return RenameResult::OtherFileSystem;
    if (error) *error = err == EEXIST ? kExists : SysError(err);
    return RenameResult::Failed;
}

bool twoNamesOfOneFile(const QString& a, const QString& b) {
    const QString na = toNative(a), nb = toNative(b);
    if (na.isEmpty() || nb.isEmpty()) return false;
    struct stat sa {}, sb {};
    if (::lstat(Encoded(na).constData(), &sa) != 0 || ::lstat(Encoded(nb).constData(), &sb) != 0 ||
        sa.st_dev != sb.st_dev || sa.st_ino != sb.st_ino)
        return false;
    // One name in one directory reached by two paths is one entry.
    return compareEntries(na, nb) == Entries::Two;
}

bool replaceFile(const QString& from, const QString& to, QString* error) {
    const QString src = toNative(from);
    const QString dst = toNative(to);
    if (src.isEmpty() || dst.isEmpty()) {
        if (error) *error = QStringLiteral("The drive is not available");
        return false;
    }
    DirChange gone(src), made(dst);
    if (::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) == 0) {
        gone.Done(false);
        made.Done(true);
        return true;
    }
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

namespace {

// Whether the probe named so in the folder is still the file fd holds,
// a regular file.
bool StillProbe(int folder, const QByteArray& name, int fd) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(named.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Whether an entry named so is in dir: 1 yes, 0 no, -1 not known.
int ProbeSeen(const QString& dir, const QString& name) {
    struct stat st {};
    if (::lstat(Encoded(dir + u'/' + name).constData(), &st) == 0) return 1;
    return errno == ENOENT ? 0 : -1;
}

enum class ProbeOutcome { NotMade, Told, Left };

// Makes a probe file in the folder `in`, looks for it through the folder
// `through` (and for its name in capitals there), and removes it. The
// probe bears a HeldFile's name ("probe" its kind) and is made, looked at
// and removed through the folder opened by the spelling it was made with:
// made exclusively and held locked while it lives, so that no sweep takes
// it; what a killed probe left goes with the next sweep of the folder.
// Left when it could not be removed: what it told is not taken.
ProbeOutcome ProbeFolders(const QString& in, const QString& through, FolderProbe* result) {
    sweepLeftovers(in);
    const int folder = ::open(Encoded(in).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return ProbeOutcome::NotMade;
    static std::atomic<quint32> made{0};
    const quint32 base = static_cast<quint32>(::getpid()) * 7919u;
    QString name;
    QByteArray encoded;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        name = QStringLiteral(".lv-probe-") + QString::number(base + made++, 36);
        encoded = QFile::encodeName(name);
        DirChange change(in + u'/' + name);
        fd = ::openat(folder, encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) change.Done(true);
        else if (errno != EEXIST) break;
    }
    if (fd < 0) {
        ::close(folder);
        return ProbeOutcome::NotMade;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    const int seen = ProbeSeen(through, name);
    const int otherCase = seen == 1 ? ProbeSeen(through, name.toUpper()) : -1;
    bool removed = false;
    if (StillProbe(folder, encoded, fd)) {
        DirChange change(in + u'/' + name);
        // Once more after a passing fault.
        removed = ::unlinkat(folder, encoded.constData(), 0) == 0 ||
                  (errno != ENOENT && ::unlinkat(folder, encoded.constData(), 0) == 0);
        if (removed) change.Done(false);
    }
    ::close(fd);
    ::close(folder);
    if (!removed) {
        qCWarning(lcFiles) << "a probe was not removed:" << in + u'/' + name;
        return ProbeOutcome::Left;
    }
    if (seen < 0) return ProbeOutcome::NotMade;
    result->folders = seen == 1 ? Entries::One : Entries::Two;
    result->caseBlind = otherCase;
    return ProbeOutcome::Told;
}

// How two native folders stand to each other; the probe's answer on
// whether names in another case are taken for the folder's own is asked
// for when needed.
FolderProbe RelateFolders(const QString& dirA, const QString& dirB, bool needCase) {
    // Two folders are one or two whichever is named first.
    const QString key = dirA < dirB ? dirA + u'\n' + dirB : dirB + u'\n' + dirA;
    if (batchState.depth > 0) {
        const auto known = batchState.probes.constFind(key);
        if (known != batchState.probes.cend() && (!needCase || known->folders != Entries::One || known->caseBlind >= 0))
            return *known;
    }
    FolderProbe result;
    struct stat a {}, b {};
    if (!StatDir(dirA, &a) || !StatDir(dirB, &b)) return result;
    const bool sameNumbers = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (sameNumbers && !needCase) {
        result.folders = Entries::One;
    } else {
        // Made where it can be: a folder copied from may be read-only.
        ProbeOutcome probed = ProbeFolders(dirA, dirB, &result);
        if (probed == ProbeOutcome::NotMade) probed = ProbeFolders(dirB, dirA, &result);
        // One folder by its numbers and two by the probe: nothing is proved.
        if (probed != ProbeOutcome::Told || (sameNumbers && result.folders != Entries::One)) result = FolderProbe{};
    }
    if (batchState.depth > 0 && result.folders != Entries::NotKnown) batchState.probes.insert(key, result);
    return result;
}

}  // namespace

Entries compareDirectories(const QString& a, const QString& b) {
    QString na = toNative(a), nb = toNative(b);
    if (na.isEmpty() || nb.isEmpty()) return Entries::NotKnown;
    while (na.size() > 1 && na.endsWith(u'/')) na.chop(1);
    while (nb.size() > 1 && nb.endsWith(u'/')) nb.chop(1);
    return RelateFolders(na, nb, false).folders;
}

Entries compareEntries(const QString& a, const QString& b) {
    const QString na = toNative(a), nb = toNative(b);
    if (na.isEmpty() || nb.isEmpty()) return Entries::NotKnown;
    struct stat sa {}, sb {};
    if (::lstat(Encoded(na).constData(), &sa) != 0 || ::lstat(Encoded(nb).constData(), &sb) != 0)
        return Entries::NotKnown;
    const auto [dirA, nameA] = SplitPath(na);
    const auto [dirB, nameB] = SplitPath(nb);
    if (dirA.isEmpty() || dirB.isEmpty() || nameA.isEmpty() || nameB.isEmpty()) return Entries::NotKnown;
    const FolderProbe folders = RelateFolders(dirA, dirB, nameA != nameB);
    if (folders.folders != Entries::One) return folders.folders;
    if (nameA == nameB) return Entries::One;
    // Two names in one folder: two entries only where the folder tells
    // names apart by case (elsewhere "P1.JPG" or a short name "PAGE~1.JPG"
    // may be the same entry).
    return folders.caseBlind == 0 ? Entries::Two : Entries::NotKnown;
}

QString fileIdentity(const QString& path) {
    const QString n = toNative(path);
    struct stat st {};
    if (n.isEmpty() || ::lstat(Encoded(n).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return QStringLiteral("%1-%2-%3.%4")
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec));
}

QString unusedName(const QString& dir, const QString& prefix, QString* error) {
    const QString base = NativeDir(dir);
    if (base.isEmpty()) {
        if (error) *error = QStringLiteral("The drive is not available");
        return {};
    }
    for (quint32 n = static_cast<quint32>(::getpid()) * 7919u;; ++n) {
        const QString name = (base == u'/' ? base : base + u'/') + prefix + QString::number(n, 36);
        struct stat st {};
        // Not even a link that leads nowhere.
        if (::lstat(QFile::encodeName(name).constData(), &st) == 0) continue;
        if (errno == ENOENT) return name;
        // No other name there would fare better.
        if (error) *error = SysError(errno);
        return {};
    }
}

int directoryReads(const QString& nativeDir) {
    DirectoryReads& reads = directoryReadCount();
    const QMutexLocker hold(&reads.lock);
    return nativeDir.isEmpty() ? reads.total : reads.byDirectory.value(QDir::cleanPath(nativeDir));
}

Batch::Batch() { ++batchState.depth; }

Batch::~Batch() {
    if (batchState.depth == 1) {
        QString error;
        if (!batchState.unsynced.isEmpty() && !Sync(&error)) qCWarning(lcFiles) << error;
        batchState.listings.clear();
        batchState.probes.clear();
    }
    --batchState.depth;
}

bool Batch::Sync(QString* error) {
    bool ok = true;
    for (const QString& dir : std::as_const(batchState.unsynced)) {
        const int fd = ::open(Encoded(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int err = fd < 0 ? errno : 0;
        if (fd >= 0 && ::syncfs(fd) != 0) err = errno;
        if (fd >= 0) ::close(fd);
        if (err) {
            ok = false;
            if (error) *error += (error->isEmpty() ? QString() : QStringLiteral("\n")) +
                                 QStringLiteral("The files written to %1 could not be flushed to disk: %2").arg(dir, SysError(err));
        }
    }
    batchState.unsynced.clear();
    batchState.lastUnsynced.clear();
    return ok;
}

}  // namespace PathUnit
