/*
 * Rebuilds two stored tables from the named statements of "selects.sql": the rows of SimilarityTo
 * for one document, and the global word list with each word's document count and weight. The
 * helpers in the anonymous namespace prepare a statement, run it, run it again with new bound
 * values, or check a read that has ended. On failure each one shows the engine's message in an
 * error prompt and returns false or null. Each public function fetches its statement texts first
 * and then does all of its writing inside one TTransaction. Every early return leaves that
 * transaction uncommitted.
 */
#include "WordList.h"

#include <memory>
#include <utility>
#include <vector>

#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "CreateTab.h"
#include "Prompt.h"
#include "SectionStrings.h"
#include "Similarity.h"
#include "SqlDatabase.h"
#include "SqliteStatement.h"
#include "Transaction.h"

namespace {

// Report always returns false, so callers can write "return Report(...)" or "ok || Report(...)".
bool Report(const QString& message) {
    Prompt::MessageBox(message, Prompt::DlgType::Error, Prompt::Buttons::OK);
    return false;
}

// A statement of the catalogue's connection, prepared or reported.
std::unique_ptr<TSqliteStatement> Prepare(TDatabase* db, const QString& sql) {
    // Empty text gives null with no message here, because NamedStatement has already shown one for
    // a missing statement.
    if (sql.trimmed().isEmpty()) return nullptr;
    auto s = std::make_unique<TSqliteStatement>();
    if (!s->Prepare(db->Handle(), sql)) {
        Report(s->errorText());
        return nullptr;
    }
    return s;
}

// When exec fails, the message is shown and Report's false becomes the result.
bool Run(TSqliteStatement& s) { return s.exec() || Report(s.errorText()); }

// A statement run again with new values: it is reset before they are bound.
bool RunWith(TSqliteStatement& s, const QVariantList& values) {
    // The first finish clears the previous run before the new values are bound. The second finish
    // releases the run, so the next call starts clean. On failure the caller reads errorText.
    s.finish();
    for (int i = 0; i < values.size(); ++i) s.bindValue(i, values[i]);
    const bool ok = s.exec();
    s.finish();
    return ok;
}

// A read to its end; false (reported) when a step failed.
bool Done(TSqliteStatement& s) {
    // failed() is checked before finish, while the failed step's error is still present.
    if (s.failed()) return Report(s.errorText());
    s.finish();
    return true;
}

}  // namespace

namespace WordList {

QString NamedStatement(const TSectionStrings& named, const QString& name) {
    QStringList lines;
    named.GetSection(name, lines);
    const QString sql = lines.join(u'\n');
    // The text is still returned after the report, and callers decide by testing it for emptiness.
    if (sql.trimmed().isEmpty())
        Report(QStringLiteral("The statement %1 is missing in selects.sql; there is nothing to run.").arg(name));
    return sql;
}

int StoreSimilar(TDatabase* db, const TSectionStrings& named, int id03, const QString& scriptFile,
                 const QString& tablesDir) {
    // A null database or a failed open gives -1 with no message from this code.
    if (!db || (!db->Connected() && !db->Open())) return -1;
    auto similar = Prepare(db, NamedStatement(named, QStringLiteral("SimilarityTo")));
    if (!similar) return -1;
    similar->bindValue(0, id03);
    if (!Run(*similar)) return -1;
    std::vector<std::pair<qint64, qint64>> rows;
    // Reading stops after 100 rows or after the first row with fewer than 3 shared words, and that
    // row is kept. For counts 10, 5, 3, 2, 7, the rows 10, 5, 3 and 2 are stored.
    while (rows.size() < 100 && similar->next()) {
        rows.emplace_back(similar->value(0).toLongLong(), similar->value(1).toLongLong());
        if (rows.back().second < 3) break;
    }
    if (!Done(*similar)) return -1;
    // The read is released before the transaction begins.
    similar.reset();

    // The new table and its rows together: a refusal or an error keeps
    // the old table with its rows.
    TTransaction tr(db);
    if (!tr.Begun()) return -1;
    auto creator = TCreateTables::Create(db, scriptFile, nullptr);
    if (!creator || !creator->CreateTable(tablesDir, QStringLiteral("similar.db"))) return -1;
    creator.reset();
    auto insert = Prepare(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?1, ?2, ?3)")
                                  .arg(Tbl::similar, Fld::Id_03a, Fld::Id_03b, Fld::Cnt));
    if (!insert) return -1;
    for (const auto& [id, cnt] : rows) {
        // Each stored row is (id03, the other document, its count), in SimilarityTo's order.
        if (!RunWith(*insert, {id03, id, cnt})) {
            Report(insert->errorText());
            return -1;
        }
    }
    insert.reset();
    // The row count is returned only when the commit succeeds.
    return tr.Commit() ? static_cast<int>(rows.size()) : -1;
}

bool Actualize(TDatabase* db, const TSectionStrings& named) {
    if (!db || (!db->Connected() && !db->Open())) return false;
    const QString initSql = NamedStatement(named, QStringLiteral("wrdsListInit"));
    // A missing statement stops the function before any transaction begins.
    if (initSql.trimmed().isEmpty()) return false;
    const QString listSql = NamedStatement(named, QStringLiteral("wrdsList"));
    if (listSql.trimmed().isEmpty()) return false;
    const QString countSql = NamedStatement(named, QStringLiteral("wrdsCntFS"));
    if (countSql.trimmed().isEmpty()) return false;

    TTransaction tr(db);
    if (!tr.Begun()) return false;
    {
        auto init = Prepare(db, initSql);
        if (!init || !Run(*init)) return false;
    }
    // The number of documents with a word list does not change while the
    // words are stored: taken first, it gives each word its weight as it
    // is stored, in one pass.
    qint64 n = 0;
    {
        auto count = Prepare(db, countSql);
        if (!count || !Run(*count)) return false;
        // A count query that gives no row leaves n at 0, so by WordWeight's rule every weight is
        // 0.
        if (count->next()) n = count->value(0).toLongLong();
        if (!Done(*count)) return false;
    }
    {
        auto list = Prepare(db, listSql);
        // Every word this upsert reaches, new or existing, gets actualized = 1. The DELETE below
        // keeps only rows whose actualized is not 0 or null.
        auto upsert = Prepare(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?1, ?2, ?3, 1) "
                                                 "ON CONFLICT (%2) DO UPDATE SET %3 = excluded.%3, %4 = excluded.%4, %5 = 1")
                                      .arg(Tbl::wrds, Fld::wrd, Fld::cnt, Fld::weight, Fld::actualized));
        if (!list || !upsert || !Run(*list)) return false;
        while (list->next()) {
            const QString word = list->value(0).toString();
            // A word without a word character is never stored here.
            if (!HasWordCharacter(word)) continue;
            const qint64 c = list->value(1).toLongLong();
            // Worked example with c = 5 and n = 20: c/n = 0.25, and the weight is -0.25*ln 0.25 =
            // 0.346574.
            if (RunWith(*upsert, {word, c, WordWeight(c, n)})) continue;
            const int answer = Prompt::MessageBox(QStringLiteral("Word save error! [") + word + u']' + u'\n' +
                                                      upsert->errorText(),
                                                  Prompt::DlgType::Error, Prompt::Buttons::OKCancel);
            // Stopping part-way would drop every word not reached yet:
            // Cancel takes the whole actualize back instead.
            if (answer != Prompt::IdOK) {
                // The list read is finished before the rollback, so no statement is still
                // stepping.
                list->finish();
                tr.Rollback();
                return false;
            }
        }
        // A step error in the list read returns before the commit.
        if (!Done(*list)) return false;
    }
    {
        // This deletes rows whose actualized is 0 or null.
        auto drop = Prepare(db, QStringLiteral("DELETE FROM %1 WHERE coalesce(%2, 0) = 0").arg(Tbl::wrds, Fld::actualized));
        if (!drop || !Run(*drop)) return false;
    }
    return tr.Commit();
}

}  // namespace WordList
