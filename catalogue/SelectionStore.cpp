/*
 * Writes a list of document keys into the selection table inside one transaction, first dropping
 * and re-creating the table from the table script when asked to replace it.
 */
#include "SelectionStore.h"

#include <QSqlQuery>

#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "CreateTab.h"
#include "FSKey.h"
#include "Prompt.h"
#include "Transaction.h"

namespace SelectionStore {

namespace {

bool Fail(const QString& text) {
    Prompt::MessageBox(text, Prompt::DlgType::Error, Prompt::Buttons::OK);
    return false;
}

}  // namespace

bool Store(TDatabase* db, const QString& scriptFile, const QString& tablesDir, const QStringList& keys, bool replace,
           bool exists, QObject* owner) {
    TTransaction tr(db);
    // A refused begin was shown by the database.
    if (!tr.Begun()) return db->InTransaction() ? Fail(QStringLiteral("Another write to the catalogue is running.")) : false;
    if (replace) {
        auto creator = TCreateTables::Create(db, scriptFile, owner);
        if (!creator) return false;
        // The drop is tried only when the caller says the table exists, so a first run does not
        // fail on a missing table.
        if (exists && !creator->DropTable(CatalogueDB::SelectionTable)) return false;
        if (!creator->CreateTable(tablesDir, CatalogueDB::SelectionTable)) return false;
    }
    QSqlQuery insert(db->Connection());
    // One prepared statement serves every key.
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                            .arg(Tbl::sel, Fld::Id_01, Fld::Id_02, Fld::Id_03)))
        return Fail(TDatabase::ErrorText(insert));
    int ids[3];
    // The first key that does not split or insert returns false before Commit.
    for (const QString& key : keys) {
        if (!SplitFSKey(key, ids[0], ids[1], ids[2]))
            return Fail(QStringLiteral("'%1' is not a valid document key").arg(key));
        for (int i = 0; i < 3; ++i) insert.bindValue(i, ids[i]);
        if (!insert.exec()) return Fail(TDatabase::ErrorText(insert));
    }
    // Releases the statement before the commit.
    insert.finish();
    return tr.Commit();  // a failed commit is shown by the database
}

}  // namespace SelectionStore
