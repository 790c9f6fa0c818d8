#include "FileSearch.h"

#include <QDateTime>
#include <algorithm>
#include <QSet>

#include "DirScan.h"
#include "PathUnit.h"
#include "Prompt.h"

namespace {

struct DirId {
    quint64 device, inode;
    bool operator==(const DirId& o) const { return device == o.device && inode == o.inode; }
};
size_t qHash(const DirId& id, size_t seed = 0) { return qHashMulti(seed, id.device, id.inode); }

// The native form of a listed directory, with its trailing "/".
QString NativeDir(const QString& dir) {
    QString native = PathUnit::toNative(dir);
    if (!native.isEmpty() && !native.endsWith(u'/')) native += u'/';
    return native;
}

// In the order a Windows volume lists them.
bool NameBefore(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// The mask rule of the path unit, with the masks users type most ("*.jpg",
// "*.*") answered without its regular expression for plain names: no
// control or line-separating character (which the rule's "*" does not
// cross) and an ASCII end (which no other letter folds to).
class TMask {
public:
    explicit TMask(const QString& mask) : mask_(mask) {
        if (mask == QLatin1String("*") || mask == QLatin1String("*.*")) {
            all_ = true;
            return;
        }
        if (mask.size() < 3 || !mask.startsWith(QLatin1String("*."))) return;
        for (const QChar c : mask.mid(1)) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u >= 0x7F || u == u'*' || u == u'?') return;
        }
        suffix_ = mask.mid(1).toLower();
    }
    bool Matches(const QString& name) const {
        if ((all_ || !suffix_.isEmpty()) && Plain(name)) {
            if (all_) return true;
            if (name.size() < suffix_.size()) return false;
            const QChar* tail = name.constData() + (name.size() - suffix_.size());
            bool ascii = true;
            for (qsizetype i = 0; i < suffix_.size() && ascii; ++i) ascii = tail[i].unicode() < 0x80;
            if (ascii) {
                for (qsizetype i = 0; i < suffix_.size(); ++i) {
                    char16_t u = tail[i].unicode();
                    if (u >= u'A' && u <= u'Z') u += 32;
                    if (u != suffix_[i].unicode()) return false;
                }
                return true;
            }
        }
        return PathUnit::matchesMask(name, mask_);
    }

private:
    static bool Plain(const QString& name) {
        for (const QChar c : name) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029) return false;
        }
        return true;
    }
    QString mask_, suffix_;
    bool all_ = false;
};

}  // namespace

void EnsureBackslash(QString& s) {
    if (!s.isEmpty() && !s.endsWith(u'\\')) s += u'\\';
}

bool GetDirectoryTree(const QString& root, QStringList& dirs, const TKeepGoing& keepGoing, int* leftOut) {
    const QString rootNative = NativeDir(root);
    const DirScan::Info rootInfo = DirScan::StatPath(rootNative);
    if (rootNative.isEmpty() || !rootInfo.ok || !rootInfo.isDir) return false;
    QStringList found{root};
    // Directories are known by device and inode: names that differ only in
    // case are two directories, a link back up the tree leads nowhere new.
    QSet<DirId> seen{{rootInfo.device, rootInfo.inode}};
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (keepGoing && !keepGoing()) return false;
        QString dir = found[i];
        EnsureBackslash(dir);
        DirScan::DirReader listing(NativeDir(dir));
        DirScan::Kind kind;
        QStringList subs;
        // Names are decoded only for directories: most entries are files.
        while (listing.NextKind(kind)) {
            if (listing.IsDotName() || kind == DirScan::Kind::File || kind == DirScan::Kind::Other) continue;
            const DirScan::Info info = listing.StatEntry();
            if (!info.ok || !info.isDir) continue;
            if (seen.contains({info.device, info.inode})) continue;
            const QString name = listing.Name();
            // Not marked as seen: the same directory may still be reached
            // under a name that a path can carry.
            if (!PathUnit::isAddressableName(name)) {
                if (leftOut) ++*leftOut;
                continue;
            }
            seen.insert({info.device, info.inode});
            subs << name;
        }
        std::sort(subs.begin(), subs.end(), NameBefore);
        for (const QString& sub : subs) found << dir + sub + u'\\';
    }
    dirs << found;
    return true;
}

bool FindFilesInDirs(const QString& mask, int attr, const QStringList* dirs, TFileList& files,
                     const TKeepGoing& keepGoing, int* leftOut) {
    if (!dirs) {
        Prompt::MessageBox(QStringLiteral("List of search directories does not exist"), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
        return false;
    }
    if (attr == 0) return true;
    const TMask matcher(mask);
    struct Match {
        QString name;
        DirScan::Info info;
    };
    QList<Match> matches;
    for (QString dir : *dirs) {
        if (keepGoing && !keepGoing()) return false;
        EnsureBackslash(dir);
        DirScan::DirReader listing(NativeDir(dir));
        DirScan::Kind kind;
        matches.clear();
        while (listing.NextKind(kind)) {
            if (kind == DirScan::Kind::Dir || kind == DirScan::Kind::Other) continue;
            QString name = listing.Name();
            if (!matcher.Matches(name)) continue;
            // Only a match is looked at; a file gone since the listing is passed over.
            const DirScan::Info info = listing.StatEntry();
            if (!info.ok || !info.isFile) continue;
            if (attr != 63 && (info.attr & attr) == 0) continue;
            if (!PathUnit::isAddressableName(name)) {
                if (leftOut) ++*leftOut;
                continue;
            }
            matches.append({std::move(name), info});
        }
        std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return NameBefore(a.name, b.name); });
        for (const Match& m : matches) files.append({dir + m.name, TFilePar{m.info.time, m.info.size, m.info.attr}});
    }
    return true;
}

void FreeFileList(TFileList& files) {
    files.clear();
    files.squeeze();
}

QDateTime FileParDateTime(qint32 time) {
    const quint32 t = static_cast<quint32>(time);
    const quint32 date = t >> 16, clock = t & 0xFFFF;
    return QDateTime(QDate(1980 + int(date >> 9), int(date >> 5 & 15), int(date & 31)),
                     QTime(int(clock >> 11), int(clock >> 5 & 63), int(clock & 31) * 2));
}
