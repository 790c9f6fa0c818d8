// The catalogue store: the database "kw_database" (one SQLite file in the
// tables directory), the file names of its tables, the test whether a
// table file exists in a directory, and the offer to add a field that a
// table lacks.
#pragma once
#include <QString>
#include <QStringList>
#include <memory>

#include "UAddress.h"

class TDataSet;
class TDatabase;
class TField;
class QSqlQuery;

namespace CatalogueDB {

inline const QString DatabaseName = QStringLiteral("kw_database");

inline const QString SetTable = QStringLiteral("t01_set.db");
inline const QString DiskTable = QStringLiteral("t02_disk.db");
inline const QString FileTable = QStringLiteral("t03_files.db");
inline const QString KeywordTable = QStringLiteral("t04_keywords.db");
inline const QString PhraseTable = QStringLiteral("t05_phrases.db");
inline const QString AuthorTable = QStringLiteral("t06_author.db");
inline const QString WordTable = QStringLiteral("t07_wrds.db");
inline const QString SelectionTable = QStringLiteral("sel.db");
inline const QString WordListTable = QStringLiteral("wrds.db");
// Made by its own statement when first activated, not by the table script.
inline const QString PeriodicalTable = QStringLiteral("periodicals.db");
inline const QString ScriptFileName = QStringLiteral("tables.sql");

// Whether two directories (stored or native form) are the same one.
bool SameDirectory(const QString& a, const QString& b);

// "A table file exists": path is a directory and a table file name
// ("E:\tab\t03_files.db"); true when that directory's database holds the
// table. A path without a directory asks the database itself. The open
// database answers for its own directory.
bool TableFileExists(TDatabase* database, const QString& path);

// Whether a table of the open database has the field (an optional field
// such as VlIsPp_03 that the user may have added); names ignore case.
bool HasField(TDatabase* database, const QString& sqlTable, const QString& field);

// Prepares a forward-only statement of the database into query, for
// repeated use; false with the engine's message in error when it cannot.
bool PrepareStatement(TDatabase* database, std::unique_ptr<QSqlQuery>& query, const QString& sql, QString& error);

// The distinct recorded drives of the disk table, in order; false with the
// engine's message in *error when the table cannot be read.
bool RecordedDrives(QStringList* drives, QString* error);
// Makes RecordedDrives the drive map's reader of recorded drives.
void ServeDriveMap();

// Whether a tables directory holds a catalogue: none there (no database, or
// one with neither the set nor the file table), one that can be used, or
// one that cannot be opened now (locked by another program's long write,
// unreadable, damaged or not a database), with the engine's message in
// *reason. Only the first may be offered a new table system.
enum class CatalogueState { Missing, Present, Unavailable };
CatalogueState ProbeCatalogue(const QString& tablesDir, QString* reason = nullptr);
// How long the probe waits for another program's lock, in milliseconds.
extern int ProbeBusyTimeout;

}  // namespace CatalogueDB

// The field of an open table; when the table lacks it, the user is asked
// for its SQL type and the field is added (ALTER TABLE) and looked up
// again. An empty answer gives null after the error "Field ... not found",
// so the caller only stops. The table keeps its pending edits (posted
// before the change) and its current record.
TField* FindFieldOrCreate(TDataSet* table, const QString& fieldName);
