/*
 * Answers questions about the catalogue's SQLite store: whether two directories resolve to one,
 * whether a table exists for a path, which drives the disk table records, and whether a tables
 * directory holds a usable catalogue. The probe uses its own read-only connection, which is
 * removed before it returns, so the shared "kw_database" connection is never touched.
 * FindFieldOrCreate alternates between looking a field up and, when the user gives a column type,
 * altering and reopening the table.
 */
#include "CatalogueDB.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "CatalogueFields.h"
#include "DriveMapping.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "SqlDataSet.h"

namespace CatalogueDB {

bool SameDirectory(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    // canonicalFilePath is empty for a path that does not exist, so two missing directories are
    // never reported as the same one.
    const QString na = QFileInfo(PathUnit::toNative(a)).canonicalFilePath();
    const QString nb = QFileInfo(PathUnit::toNative(b)).canonicalFilePath();
    return !na.isEmpty() && na == nb;
}

bool TableFileExists(TDatabase* database, const QString& path) {
    // The later of either separator splits the path: "E:\tab\t03_files.db" gives slash 6, dir
    // "E:\tab\" and file "t03_files.db". A trailing separator leaves the file empty, so the answer
    // is false.
    const int slash = static_cast<int>(qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')));
    const QString dir = slash >= 0 ? path.left(slash + 1) : QString();
    const QString file = path.mid(slash + 1);
    if (file.isEmpty()) return false;
    // A bare name, or the open database's own directory, is answered by the connection. Any other
    // directory is examined on disk.
    if (database && database->Connected() && (dir.isEmpty() || SameDirectory(dir, database->Path())))
        return database->TableExists(file);
    if (dir.isEmpty()) return false;
    return TDatabase::DirectoryHasTable(dir, file);
}

bool RecordedDrives(QStringList* drives, QString* error) {
    // The false argument keeps a closed connection closed, so the reader never opens the database
    // itself.
    QSqlDatabase db = QSqlDatabase::database(DatabaseName, false);
    if (!db.isOpen()) {
        *error = QStringLiteral("The database is not open.");
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // %1 appears twice, so the drive field is both selected and ordered by.
    if (!q.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 ORDER BY %1").arg(Fld::Driver_02, Tbl::t02_disk))) {
        *error = q.lastError().text();
        return false;
    }
    // The list is cleared only after the query succeeds, so on failure the caller's list keeps its
    // contents.
    drives->clear();
    while (q.next()) drives->append(q.value(0).toString());
    return true;
}

void ServeDriveMap() { SetRecordedDrivesReader(RecordedDrives); }

int ProbeBusyTimeout = 5000;

CatalogueState ProbeCatalogue(const QString& tablesDir, QString* reason) {
    const QString file = TDatabase::DatabaseFileOf(tablesDir);
    if (file.isEmpty() || !QFileInfo::exists(file)) return CatalogueState::Missing;
    // Each probe gets a new connection name, so it cannot replace a registered connection or an
    // earlier probe.
    static int serial = 0;
    const QString name = QStringLiteral("lv-probe-%1").arg(++serial);
    CatalogueState state = CatalogueState::Unavailable;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(ProbeBusyTimeout));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            // Reading the schema is what fails on a locked, damaged or
            // foreign file: opening alone does not touch it.
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
                why = q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
            } else {
                // A readable schema starts as Missing and becomes Present if either the set or the
                // file table appears, in any case.
                state = CatalogueState::Missing;
                const QString set = TDatabase::SqlTableName(SetTable);
                const QString files = TDatabase::SqlTableName(FileTable);
                while (q.next()) {
                    const QString table = q.value(0).toString();
                    if (table.compare(set, Qt::CaseInsensitive) == 0 || table.compare(files, Qt::CaseInsensitive) == 0)
                        state = CatalogueState::Present;
                }
            }
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // reason is written only for Unavailable. Missing and Present leave it as the caller passed
    // it.
    if (state == CatalogueState::Unavailable && reason)
        *reason = QDir::toNativeSeparators(file) + QStringLiteral(": ") + why;
    return state;
}

bool HasField(TDatabase* database, const QString& sqlTable, const QString& field) {
    if (!database) return false;
    for (const TDatabase::ColumnInfo& c : database->TableColumns(sqlTable))
        if (c.name.compare(field, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool PrepareStatement(TDatabase* database, std::unique_ptr<QSqlQuery>& query, const QString& sql, QString& error) {
    // Any statement already held in query is destroyed and replaced by this one.
    query = std::make_unique<QSqlQuery>(database->Connection());
    query->setForwardOnly(true);
    if (query->prepare(sql)) return true;
    error = TDatabase::ErrorText(*query);
    return false;
}

}  // namespace CatalogueDB

TField* FindFieldOrCreate(TDataSet* table, const QString& fieldName) {
    if (!table) return nullptr;
    auto* sqlTable = qobject_cast<TSqlTable*>(table);
    const QString tableName = sqlTable ? sqlTable->TableName() : table->objectName();
    if (!table->Active()) {
        // A closed table has no fields to miss: nothing is offered.
        Prompt::MessageBox(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(tableName),
                           Prompt::DlgType::Error, Prompt::Buttons::OK);
        return nullptr;
    }
    // Each pass looks the field up again, so if the ALTER did not add it, the user is asked once
    // more.
    for (;;) {
        if (TField* f = table->FindField(fieldName)) return f;
        const QString spec = Prompt::InputBox(QStringLiteral("Table field is missing! Create it?"),
                                              QStringLiteral("Table ") + tableName + QStringLiteral(" Field ") +
                                                  fieldName + QStringLiteral(": SQL specification"),
                                              QString());
        // An empty answer, a table that is not an SQL table, or one without a database ends the
        // offer with the "not found" message.
        if (spec.trimmed().isEmpty() || !sqlTable || !sqlTable->Database()) break;
        // The table is reopened on the new layout: what was typed is stored
        // first and the cursor comes back to the same record.
        if (table->IsEditing() && !table->Post()) return nullptr;
        // The bookmark is taken before Close, which gives up the cursor's position.
        const QVariant mark = table->Bookmark();
        table->Close();
        TSqlQuery alter;
        alter.setObjectName(QStringLiteral("AlterQuery"));
        alter.SetDatabase(sqlTable->Database());
        alter.SQL() << QStringLiteral("alter table ") + TDatabase::QuoteName(sqlTable->SqlName()) + QStringLiteral(" add ") +
                           TDatabase::QuoteName(fieldName) + u' ' + spec.trimmed();
        alter.ExecSQL();
        if (!table->Open()) return nullptr;
        if (mark.isValid()) table->GotoBookmark(mark);
    }
    Prompt::MessageBox(QStringLiteral("%1: Field '%2' not found").arg(tableName, fieldName), Prompt::DlgType::Error,
                       Prompt::Buttons::OK);
    return nullptr;
}
