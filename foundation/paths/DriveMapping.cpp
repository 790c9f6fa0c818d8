/*
 * Translates the drive letters of stored paths between the drives recorded with the data and those
 * in current use. Each row pairs an original letter with the current one. Rows come from the
 * recorded-drives reader or a "original;current" map file. MapDrive converts recorded letters to
 * current ones, and UnmapDrive reverses them.
 */
#include "DriveMapping.h"

#include "ProcessState.h"
#include "TextFile.h"

bool DiskMappingUsed = false;
TDriveMap DriveMap;
static const ProcessState::Resetter resetDriveMap([] {
    DiskMappingUsed = false;
    DriveMap.Rows.clear();
});

namespace {

RecordedDrivesReader& recordedDrives() {
    static RecordedDrivesReader reader;
    return reader;
}

// Stored paths that are relative, macros or "@" texts have no drive to
// replace; touching their first character would corrupt them.
bool hasDriveLetter(const QString& path) {
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128;
}

}  // namespace

// Paths without a leading ASCII letter and colon pass through unchanged in both directions.
QString TDriveMap::MapDrive(const QString& path) const {
    if (!hasDriveLetter(path)) return path;
    const QString letter = path.left(1);
    for (const TDriveMapRow& r : Rows) {
        if (r.Original.compare(letter, Qt::CaseInsensitive) != 0) continue;
        // With row "D;E", "D:\Data" becomes "E:\Data". A row without a current letter, or no row
        // at all, gives "?:\Data", so unmapped paths cannot resolve.
        return (r.Current.isEmpty() ? QStringLiteral("?") : r.Current.left(1)) + path.mid(1);
    }
    return u'?' + path.mid(1);
}

// Unknown current letters are returned unchanged instead of being marked with "?".
QString TDriveMap::UnmapDrive(const QString& path) const {
    if (!hasDriveLetter(path)) return path;
    const QString letter = path.left(1);
    for (const TDriveMapRow& r : Rows) {
        // A row without a recorded letter has nothing to give back.
        if (r.Original.isEmpty() || r.Current.compare(letter, Qt::CaseInsensitive) != 0) continue;
        return r.Original.left(1) + path.mid(1);
    }
    return path;
}

void SetRecordedDrivesReader(RecordedDrivesReader reader) { recordedDrives() = std::move(reader); }

bool TDriveMap::FillOriginalDrives(QString* error) {
    QStringList drives;
    QString why;
    const RecordedDrivesReader& read = recordedDrives();
    if (read && read(&drives, &why)) {
        QList<TDriveMapRow> rows;
        // The new rows have empty current letters, so MapDrive yields "?" until those are filled
        // in.
        for (const QString& d : drives) rows.append(TDriveMapRow{d.left(1), QString()});
        // The rows are replaced only when the reader succeeds, and otherwise stay as they were.
        Rows = rows;
        return true;
    }
    if (error) *error = why.trimmed().isEmpty() ? QStringLiteral("The database is not open.") : why;
    return false;
}

QStringList TDriveMap::MapFileLines() const {
    QStringList lines;
    for (const TDriveMapRow& r : Rows) lines << r.Original + u';' + r.Current;
    return lines;
}

void TDriveMap::SetMapFileLines(const QStringList& lines) {
    Rows.clear();
    for (const QString& line : lines) {
        const qsizetype p = line.indexOf(u';');
        // A line without ";" still adds an empty row, so the row count follows the line count.
        Rows.append(p < 0 ? TDriveMapRow{} : TDriveMapRow{line.left(p), line.mid(p + 1)});
    }
}

bool TDriveMap::SaveMapFile(const QString& fileName, QString* error) const {
    return TextFile::writeLines(fileName, MapFileLines(), error);
}

void TDriveMap::LoadMapFile(const QString& fileName) {
    // The rows are replaced by whatever lines the read returns.
    SetMapFileLines(TextFile::read(fileName).lines);
}
