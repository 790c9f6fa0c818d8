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

void SortNames(QStringList& names) {
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) {
                  const int c = a.compare(b, Qt::CaseInsensitive);
                  return c != 0 ? c < 0 : a < b;
              });
}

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
        QString name;
        DirScan::Kind kind;
        QStringList subs;
        while (listing.Next(name, kind)) {
            if (name.startsWith(u'.') || kind == DirScan::Kind::File || kind == DirScan::Kind::Other) continue;
            const DirScan::Info info = listing.Stat(name);
            if (!info.ok || !info.isDir) continue;
            if (seen.contains({info.device, info.inode})) continue;
            // Not marked as seen: the same directory may still be reached
            // under a name that a path can carry.
            if (!PathUnit::isAddressableName(name)) {
                if (leftOut) ++*leftOut;
                continue;
            }
            seen.insert({info.device, info.inode});
            subs << name;
        }
        // In the order a Windows volume lists them.
        SortNames(subs);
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
    for (QString dir : *dirs) {
        if (keepGoing && !keepGoing()) return false;
        EnsureBackslash(dir);
        DirScan::DirReader listing(NativeDir(dir));
        QString name;
        DirScan::Kind kind;
        QStringList matches;
        while (listing.Next(name, kind))
            if (kind != DirScan::Kind::Dir && kind != DirScan::Kind::Other && PathUnit::matchesMask(name, mask))
                matches << name;
        SortNames(matches);
        for (const QString& match : matches) {
            // Only a match is looked at; a file gone since the listing is passed over.
            const DirScan::Info info = listing.Stat(match);
            if (!info.ok || !info.isFile) continue;
            if (attr != 63 && (info.attr & attr) == 0) continue;
            if (!PathUnit::isAddressableName(match)) {
                if (leftOut) ++*leftOut;
                continue;
            }
            files.append({dir + match, TFilePar{info.time, info.size, info.attr}});
        }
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
