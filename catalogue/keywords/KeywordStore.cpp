/*
 * Reads the four dictionary tables straight through the SQLite handle behind the Qt connection
 * into one shared TDictionaries, and keeps it in a single file-wide cache. Dictionaries reuses the
 * cache only when the connection, its path, a fingerprint (data_version plus each table's row
 * count and highest rowid) and a write counter all match what they were at read time. An update
 * hook on the connection raises that counter for every row written to a dictionary table.
 * RunDictionaries does a cheaper check that compares only data_version and the counter.
 * StoreReview and SaveResults write through prepared statements inside one TTransaction each, and
 * StoreReview drops the cache before writing.
 */
#include "KeywordStore.h"

#include <QSqlDriver>
#include <sqlite3.h>

#include "CatalogueFields.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "Transaction.h"

namespace KeywordStore {

namespace {

// Opens the connection first if it is closed. Null means there is no database, it will not open,
// or the driver's handle is not a "sqlite3*" (another SQL driver), so every caller can read null
// as "SQLite cannot be reached".
sqlite3* HandleOf(TDatabase* db) {
    if (!db || (!db->Connected() && !db->Open())) return nullptr;
    const QVariant handle = db->Connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    // The QVariant holds the sqlite3* by value, so its data is a pointer to that pointer.
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString QuotedName(const QString& name) { return TDatabase::QuoteName(name); }

// One prepared statement, finalised when it goes.
class TStatement {
public:
    // On a failed prepare stmt_ stays null. Ok() reports this to callers, and Error() then reads
    // the connection's latest message.
    TStatement(sqlite3* db, const QString& sql) : db_(db) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    // sqlite3_finalize accepts a null statement, so a failed prepare needs no special case here.
    ~TStatement() { sqlite3_finalize(stmt_); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    bool Ok() const { return stmt_ != nullptr; }
    QString Error() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }
    // A row (true) or the end (false); *failed tells the end from an error.
    bool Next(bool* failed) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) *failed = true;
        return false;
    }
    // column_bytes16 counts bytes, so it is halved to get QChars: 10 bytes give 5 characters. It
    // is called after column_text16, as SQLite requires. A NULL column gives a null QString.
    QString Text(int col) const {
        const void* p = sqlite3_column_text16(stmt_, col);
        return p ? QString(static_cast<const QChar*>(p), sqlite3_column_bytes16(stmt_, col) / 2) : QString();
    }
    qint64 Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    // Binds and runs a writing statement; the number of rows changed, -1
    // on an error.
    int Run(qint64 id, const QString* text) {
        // Resetting before binding lets the same prepared statement run again for the next item.
        // Resetting after the step leaves it inactive between calls. With SQLITE_STATIC SQLite
        // reads the QString's buffer in place, and that buffer lives through the step in this
        // call.
        sqlite3_reset(stmt_);
        sqlite3_bind_int64(stmt_, 1, id);
        if (text) sqlite3_bind_text16(stmt_, 2, text->utf16(), static_cast<int>(text->size() * 2), SQLITE_STATIC);
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        // sqlite3_changes counts the rows this step changed. An INSERT OR IGNORE that met an
        // existing row gives 0, a new row gives 1, and SaveResults relies on exactly that.
        return rc == SQLITE_DONE ? sqlite3_changes(db_) : -1;
    }
    // Same as Run, for statements whose first parameter is text. The omit insert binds only a; the
    // replacement insert also binds b.
    int RunTexts(const QString& a, const QString* b) {
        sqlite3_reset(stmt_);
        sqlite3_bind_text16(stmt_, 1, a.utf16(), static_cast<int>(a.size() * 2), SQLITE_STATIC);
        if (b) sqlite3_bind_text16(stmt_, 2, b->utf16(), static_cast<int>(b->size() * 2), SQLITE_STATIC);
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        return rc == SQLITE_DONE ? sqlite3_changes(db_) : -1;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void ShowStoreError(const QString& text) { Prompt::MessageBox(text, Prompt::DlgType::Error, Prompt::Buttons::OK); }

// The one dictionary cache, with everything it was read under. A shared_ptr lets a caller keep an
// old dictionary after the cache is replaced or cleared.
struct TCache {
    const TDatabase* db = nullptr;
    sqlite3* handle = nullptr;
    QString path;
    QString fingerprint;
    quint64 writes = 0;
    std::shared_ptr<const KeywordEngine::TDictionaries> dict;
} cache;

// Rows of a dictionary written on the catalogue's own connection: an edit
// in place changes neither the row count nor the highest id, and
// data_version only tells of other connections' commits.
quint64 dictionaryWrites = 0;
// Only its address is used. It is the hook's user argument, and seeing it come back tells that
// this file's hook was the one installed.
char hookMark;

// SQLite calls this for each row inserted, updated or deleted on the connection, giving the table
// name. Names are compared without case against the four dictionary tables. The static array is
// built on the first call.
void CountDictionaryWrite(void*, int, const char*, const char* table, sqlite3_int64) {
    // Called for every row written on the connection: plain byte compares.
    static const QByteArray names[] = {Tbl::keyword.toLatin1(), Tbl::phrases.toLatin1(), Tbl::kw_replace.toLatin1(),
                                       Tbl::ommit.toLatin1()};
    for (const QByteArray& t : names)
        if (qstricmp(table, t.constData()) == 0) {
            ++dictionaryWrites;
            return;
        }
}

// Watches the connection's writes; false when the watch was not in place
// (a new connection, or another hook had taken its place), so nothing
// read before can be trusted.
bool Watch(sqlite3* h) {
    // sqlite3_update_hook installs this hook and returns the previous hook's argument. Only when
    // that was &hookMark was every earlier write counted. On a fresh connection, or after another
    // hook replaced this one, the install takes effect but the result is false.
    return sqlite3_update_hook(h, CountDictionaryWrite, &hookMark) == &hookMark;
}

// Another connection's commits since the connection opened ("" when it
// cannot be told).
QString DataVersion(sqlite3* h) {
    TStatement v(h, QStringLiteral("PRAGMA data_version"));
    bool failed = false;
    return v.Ok() && v.Next(&failed) ? QString::number(v.Int(0)) : QString();
}

// What changes when a dictionary changes: another connection's commit
// (data_version), and rows added or removed by anyone (a DELETE of all rows
// reaches no hook).
QString Fingerprint(sqlite3* h) {
    // One query gives a leading 0 in column 0 and then, for each table in turn, its count and its
    // max rowid (columns 1 to 8). An empty table's max rowid is NULL and reads as 0. For example
    // data_version 7, with 120 keywords whose highest rowid is 140, begins "7 120 140 ...".
    QString sql = QStringLiteral("SELECT 0");
    for (const QString& t : {Tbl::keyword, Tbl::phrases, Tbl::kw_replace, Tbl::ommit})
        sql += QStringLiteral(", (SELECT count(*) FROM %1), (SELECT max(rowid) FROM %1)").arg(QuotedName(t));
    QString out = DataVersion(h);
    TStatement s(h, sql);
    bool failed = false;
    // A failed query gives an empty fingerprint, and Dictionaries then never reuses the cache,
    // because it requires a non-empty print.
    if (!s.Ok() || !s.Next(&failed)) return QString();
    for (int i = 1; i <= 8; ++i) out += u' ' + QString::number(s.Int(i));
    return out;
}

}  // namespace

// Holders of the shared_ptr handed out earlier keep their copy. Only the next read is forced.
void Invalidate() { cache = TCache(); }

std::shared_ptr<const KeywordEngine::TDictionaries> Dictionaries(TDatabase* db) {
    sqlite3* h = HandleOf(db);
    if (!h) {
        ShowStoreError(db ? db->LastError() : QStringLiteral("The database is not open."));
        return nullptr;
    }
    // Watch runs before the comparison: when it is false, writes may have gone uncounted, so the
    // cache is not reused even if everything else matches. The fingerprint is taken before the
    // reads and stored with their result.
    const bool watched = Watch(h);
    const QString print = Fingerprint(h);
    if (watched && cache.dict && cache.db == db && cache.handle == h && cache.path == db->Path() &&
        !print.isEmpty() && print == cache.fingerprint && cache.writes == dictionaryWrites)
        return cache.dict;

    auto dict = std::make_shared<KeywordEngine::TDictionaries>();
    // Runs one query, hands each row to row, and on a prepare or step failure shows the engine's
    // message and returns false. The comma expression shows the message and returns false in one
    // statement.
    auto read = [&](const QString& sql, auto&& row) {
        TStatement s(h, sql);
        if (!s.Ok()) return (ShowStoreError(s.Error()), false);
        bool failed = false;
        while (s.Next(&failed)) row(s);
        if (failed) ShowStoreError(s.Error());
        return !failed;
    };
    // The && chain stops at the first failing table, so later tables are not read. Each ORDER BY
    // gives the table order that TDictionaries documents.
    const bool ok =
        read(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(QuotedName(Fld::Kw), QuotedName(Tbl::keyword)),
             [&](TStatement& s) { dict->AddKeyword(s.Text(0)); }) &&
        read(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1, %2").arg(QuotedName(Fld::Word), QuotedName(Fld::Phrase), QuotedName(Tbl::phrases)),
             [&](TStatement& s) { dict->AddPhrase(s.Text(0), s.Text(1)); }) &&
        read(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(QuotedName(Fld::Word), QuotedName(Fld::Kw), QuotedName(Tbl::kw_replace)),
             [&](TStatement& s) { dict->AddReplace(s.Text(0), s.Text(1)); }) &&
        read(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(QuotedName(Fld::Word), QuotedName(Tbl::ommit)),
             [&](TStatement& s) { dict->omit.append(s.Text(0)); });
    // A partly read dictionary is dropped and the cache cleared, so the next call reads everything
    // again.
    if (!ok) {
        Invalidate();
        return nullptr;
    }
    cache.db = db;
    cache.handle = h;
    // The counter is taken after the reads. Reading writes no rows, so it matches the value the
    // next call compares against.
    cache.writes = dictionaryWrites;
    cache.path = db->Path();
    cache.fingerprint = print;
    cache.dict = dict;
    return dict;
}

// Skips the count and rowid query. A write on this connection moves dictionaryWrites and sends the
// call down the full path; another connection's commit changes data_version. Removals that reach
// no hook are not seen here, which is why the header asks that the connection remove no rows.
std::shared_ptr<const KeywordEngine::TDictionaries> RunDictionaries(TDatabase* db) {
    sqlite3* h = HandleOf(db);
    if (h && cache.dict && cache.db == db && cache.handle == h && cache.path == db->Path() &&
        cache.writes == dictionaryWrites) {
        // Writes made while the watch was not in place went uncounted.
        if (!Watch(h)) {
            Invalidate();
            return Dictionaries(db);
        }
        const QString version = DataVersion(h);
        // The fingerprint's first blank-separated field is the data_version read with it. A
        // fingerprint "7 120 140 ..." and a current version "7" keep the cache.
        if (!version.isEmpty() && cache.fingerprint.section(u' ', 0, 0) == version) return cache.dict;
    }
    return Dictionaries(db);
}

bool StoreReview(TDatabase* db, const QStringList& omit, const QStringList& replaceLines) {
    // Nothing to store leaves the cache as it is.
    if (omit.isEmpty() && replaceLines.isEmpty()) return true;
    // The next read sees the rows written here, even if the counter and fingerprint were to miss
    // them.
    Invalidate();
    sqlite3* h = HandleOf(db);
    if (!h) return (ShowStoreError(db ? db->LastError() : QString()), false);
    TTransaction tr(db);
    if (!tr.Begun()) return false;
    TStatement addOmit(h, QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (?)").arg(QuotedName(Tbl::ommit), QuotedName(Fld::Word)));
    TStatement addReplace(h, QStringLiteral("INSERT OR IGNORE INTO %1 (%2, %3) VALUES (?, ?)")
                                 .arg(QuotedName(Tbl::kw_replace), QuotedName(Fld::Word), QuotedName(Fld::Kw)));
    // Shows the message of whichever statement failed to prepare.
    if (!addOmit.Ok() || !addReplace.Ok()) return (ShowStoreError(addOmit.Ok() ? addReplace.Error() : addOmit.Error()), false);
    // INSERT OR IGNORE: a row the table's constraints refuse is skipped with 0 changes, not
    // reported as an error.
    for (const QString& word : omit)
        if (addOmit.RunTexts(word, nullptr) < 0) return (ShowStoreError(addOmit.Error()), false);
    for (const QString& line : replaceLines) {
        // Splits at the first ';': "car;automobile" gives word "car" and replacement "automobile",
        // "a;b;c" gives "a" and "b;c". A line with no ';' is skipped.
        const qsizetype semi = line.indexOf(u';');
        if (semi < 0) continue;
        const QString word = line.left(semi), kw = line.mid(semi + 1);
        if (addReplace.RunTexts(word, &kw) < 0) return (ShowStoreError(addReplace.Error()), false);
    }
    return tr.Commit();
}

// On every early exit out stays default: committed false and no rows listed.
TSaved SaveResults(TDatabase* db, int id03, const QStringList& keywords, const QStringList& phrases,
                   const QStringList& words, bool deleteOldWords, bool saveWords) {
    TSaved out;
    sqlite3* h = HandleOf(db);
    if (!h) return (ShowStoreError(db ? db->LastError() : QString()), out);
    TTransaction tr(db);
    if (!tr.Begun()) return out;
    // Used only in the save-error message.
    const QString id = QString::number(id03);
    // Each item alone: a failing one is reported and the rest go on, as
    // long as the transaction itself stands.
    auto store = [&](const QString& table, const QString& field, const QStringList& items, const QString& what,
                     QStringList& added) {
        // Prepared once per table, then run per item with id03 as the first parameter and the item
        // as the second.
        TStatement s(h, QStringLiteral("INSERT OR IGNORE INTO %1 (%2, %3) VALUES (?, ?)")
                            .arg(QuotedName(table), QuotedName(Fld::Id_03), QuotedName(field)));
        if (!s.Ok()) return (ShowStoreError(s.Error()), false);
        for (const QString& item : items) {
            const int changed = s.Run(id03, &item);
            // 1 is a new row and is listed as added. 0 means the row was there already. Neither is
            // an error.
            if (changed == 1) added << item;
            if (changed >= 0) continue;
            const QString engine = s.Error();
            ShowStoreError(what + QStringLiteral(" save error! [ID_03=") + id + QStringLiteral("] ") + item);
            // A non-zero autocommit means no transaction is open any more: the engine ended it on
            // this error. While one is still open, the failing item is only reported and the loop
            // goes on.
            if (sqlite3_get_autocommit(h)) {
                // The engine gave up the whole transaction: its message
                // says why, and nothing of this save is kept.
                ShowStoreError(engine);
                // Error reporting is turned off around the rollback of a transaction the engine
                // has already ended, then restored to what it was.
                const bool report = db->ReportErrors();
                db->SetReportErrors(false);
                tr.Rollback();
                db->SetReportErrors(report);
                return false;
            }
        }
        return true;
    };
    // Keywords first, then phrases. A store that gave up returns an empty TSaved, so the result
    // claims nothing as added or committed.
    if (!store(Tbl::t04_keywords, Fld::Keyword_04, keywords, QStringLiteral("Keyword"), out.keywords) ||
        !store(Tbl::t05_phrases, Fld::Phrase_05, phrases, QStringLiteral("Phrase"), out.phrases))
        return TSaved();
    if (deleteOldWords) {
        // With only the id bound, this deletes every stored word of the document. It runs before
        // the insert, so the new list replaces the old.
        TStatement del(h, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QuotedName(Tbl::t07_wrds), QuotedName(Fld::Id_03)));
        if (!del.Ok() || del.Run(id03, nullptr) < 0) return (ShowStoreError(del.Error()), TSaved());
    }
    // Without saveWords no words are added. Together with deleteOldWords, that leaves the document
    // with no stored words.
    if (saveWords && !store(Tbl::t07_wrds, Fld::Wrd_07, words, QStringLiteral("Words"), out.words)) return TSaved();
    // Only a commit that succeeded sets committed and keeps the added lists.
    if (!tr.Commit()) return TSaved();
    out.committed = true;
    return out;
}

}  // namespace KeywordStore
