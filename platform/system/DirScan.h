// Reading a directory once, entry by entry with the kind its listing gives,
// and the facts of one entry that a file search keeps as Windows would: the
// packed DOS time, the 64-bit size and the attribute bits. Directories are
// told apart by device and inode, so that a link back up a tree is seen
// for what it is.
#pragma once
#include <QString>
#include <QtGlobal>
#include <memory>

namespace DirScan {

// Windows attribute bits.
enum Attr : int { ReadOnly = 1, Hidden = 2, SysFile = 4, VolumeId = 8, Directory = 16, Archive = 32 };

enum class Kind { File, Dir, Other, Unknown };  // Unknown: a link or a file system that does not say

struct Info {
    bool ok = false;  // false: the entry is gone or cannot be read
    bool isDir = false, isFile = false;
    quint64 device = 0, inode = 0;
    qint64 size = 0;
    qint32 time = 0;  // the local last-write time, packed as DOS dates are
    int attr = 0;
};

class DirReader {
public:
    explicit DirReader(const QString& nativeDir);
    ~DirReader();
    DirReader(const DirReader&) = delete;
    DirReader& operator=(const DirReader&) = delete;

    bool IsOpen() const;
    // The next entry other than "." and ".."; false at the end.
    bool Next(QString& name, Kind& kind);
    // The same with the name left undecoded until it is asked for: a walk
    // that passes over most entries decodes none of them. Name, IsDotName
    // and StatEntry are of the entry it gave, until the next call.
    bool NextKind(Kind& kind);
    QString Name() const;
    bool IsDotName() const;
    Info StatEntry() const;
    // The facts of an entry, links followed.
    Info Stat(const QString& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The facts of a path, links followed.
Info StatPath(const QString& nativePath);

// Local time as the packed DOS date and time (2-second steps, years from
// 1980); the date in the high word.
qint32 PackDosTime(qint64 secondsSinceEpoch);

}  // namespace DirScan
