// The drive map: which letter each registered disk has now. Directories
// are stored with the letter a disk had when it was registered; while the
// map is in use, expansion turns a recorded letter into the current one and
// storing turns it back. The map is edited in the drive-mapping window and
// kept in the map file "Lumivardex.map" (lines "recorded;current").
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The map is applied only while this is set.
extern bool DiskMappingUsed;

struct TDriveMapRow {
    QString Original;  // the letter recorded with a disk
    QString Current;   // the letter where that disk is now
};

class TDriveMap {
public:
    // One entry per data row of the window's grid, in order. Only the first
    // character of a cell counts.
    QList<TDriveMapRow> Rows;

    // The path with its drive letter replaced by the current one; "?" for a
    // recorded letter without a current one. Only a real drive letter (a
    // letter followed by ":") is replaced: any other path stays unchanged.
    QString MapDrive(const QString& path) const;
    // The reverse: a current letter becomes the recorded one; a letter
    // without a pair stays.
    QString UnmapDrive(const QString& path) const;

    // One row per distinct recorded drive of the catalogue, the current
    // letters empty, read through the catalogue's reader (below). False
    // with the reader's message in *error when the drives cannot be read or
    // no catalogue serves them; the rows are then unchanged.
    bool FillOriginalDrives(QString* error = nullptr);

    // The lines of the map file, one per row.
    QStringList MapFileLines() const;
    void SetMapFileLines(const QStringList& lines);
    bool SaveMapFile(const QString& fileName, QString* error = nullptr) const;
    // A missing or unreadable file gives an empty map.
    void LoadMapFile(const QString& fileName);
};

// The map that the lookups read.
extern TDriveMap DriveMap;

// The catalogue's recorded drives (each as stored, distinct, in order);
// false with the database's message in *error. The catalogue layer, which
// owns its tables and their SQL, sets the reader; until then the map has
// no drives to read.
using RecordedDrivesReader = std::function<bool(QStringList* drives, QString* error)>;
void SetRecordedDrivesReader(RecordedDrivesReader reader);
