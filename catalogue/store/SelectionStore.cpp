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
        if (exists && !creator->DropTable(CatalogueDB::SelectionTable)) return false;
        if (!creator->CreateTable(tablesDir, CatalogueDB::SelectionTable)) return false;
    }
    // Rows go in blocks of one statement each, which the engine takes far
    // quicker than one statement per row (900 values stay below every
    // SQLite version's limit of bound values).
    constexpr int kBlock = 300;
    QVector<int> ids;
    ids.reserve(keys.size() * 3);
    for (const QString& key : keys) {
        int a, b, c;
        if (!SplitFSKey(key, a, b, c)) return Fail(QStringLiteral("'%1' is not a valid document key").arg(key));
        ids << a << b << c;
    }
    auto statement = [](int rows) {
        QString sql = QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES ").arg(Tbl::sel, Fld::Id_01, Fld::Id_02, Fld::Id_03);
        for (int r = 0; r < rows; ++r) sql += r ? QStringLiteral(",(?,?,?)") : QStringLiteral("(?,?,?)");
        return sql;
    };
    QSqlQuery block(db->Connection());
    int prepared = 0;
    for (qsizetype first = 0; first < keys.size(); first += kBlock) {
        const int rows = static_cast<int>(qMin<qsizetype>(kBlock, keys.size() - first));
        if (rows != prepared) {
            if (!block.prepare(statement(rows))) return Fail(TDatabase::ErrorText(block));
            prepared = rows;
        }
        for (int i = 0; i < rows * 3; ++i) block.bindValue(i, ids[first * 3 + i]);
        if (!block.exec()) return Fail(TDatabase::ErrorText(block));
    }
    block.finish();
    return tr.Commit();  // a failed commit is shown by the database
}

}  // namespace SelectionStore
