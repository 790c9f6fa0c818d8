// The condition search and the selection on the catalogue of 100,000
// documents, each beside the plain work it stands for: a six-row search
// beside the same search as one SQLite statement (UNION, INTERSECT,
// EXCEPT), and a selection of 100,000 keys saved, loaded, tested and
// stored beside plain QFile lines and prepared INSERTs in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include "CatalogueData.h"
#include "CondSearch.h"
#include "FMain.h"
#include "FSKey.h"
#include "PathUnit.h"
#include "SelectionFile.h"
#include "SelectionStore.h"
#include "SqlDataSet.h"

using namespace BenchData;

namespace {

// Six condition rows, each a joining word, a field and a value, applied in order; the plain
// statement spells out the same rows.
const QList<CondSearch::Condition>& SixRows() {
    using namespace CondSearch;
    static const QList<Condition> rows = {
        {QStringLiteral("OR"), Keyword, QStringLiteral("keyword7")},
        {QStringLiteral("OR"), Author, QStringLiteral("Surname42, F.")},
        {QStringLiteral("AND"), Year, QStringLiteral("19")},
        {QStringLiteral("NOT"), Keyword, QStringLiteral("keyword807")},
        {QStringLiteral("AND"), Title, QStringLiteral("number 1")},
        {QStringLiteral("OR"), Publisher, QStringLiteral("publ")},
    };
    return rows;
}

// The same six rows as one statement; compound selects apply left to right.
const char* kPlainSearch =
    "SELECT t.Id_01, t.Id_02, t.Id_03 FROM t03_files t JOIN t04_keywords k ON k.Id_03 = t.Id_03 "
    "WHERE k.Keyword_04 = 'keyword7' "
    "UNION SELECT t.Id_01, t.Id_02, t.Id_03 FROM t03_files t JOIN t06_author a ON a.Id_03 = t.Id_03 "
    "WHERE a.Author_06 = 'Surname42, F.' "
    "INTERSECT SELECT Id_01, Id_02, Id_03 FROM t03_files WHERE instr(upper(Year_03), '19') > 0 "
    "EXCEPT SELECT t.Id_01, t.Id_02, t.Id_03 FROM t03_files t JOIN t04_keywords k ON k.Id_03 = t.Id_03 "
    "WHERE k.Keyword_04 = 'keyword807' "
    "INTERSECT SELECT Id_01, Id_02, Id_03 FROM t03_files "
    "WHERE instr(upper(replace(replace(Title_03, char(13), ''), char(10), '')), 'NUMBER 1') > 0 "
    "UNION SELECT Id_01, Id_02, Id_03 FROM t03_files WHERE instr(upper(Publisher_03), 'PUBL') > 0";

// The statement is prepared on every call, so the plain timing includes parsing; each result row
// becomes a key built from the set, disk and document ids.
QStringList PlainSearch(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(db, kPlainSearch, -1, &s, nullptr), db, "search");
    QStringList keys;
    while (sqlite3_step(s) == SQLITE_ROW)
        keys << MakeFSKey(sqlite3_column_int(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int(s, 2));
    sqlite3_finalize(s);
    return keys;
}

struct Db {
    // Opens the catalogue at g_winDir under the database name bench_search; each benchmark makes
    // its own before its loop.
    Db() {
        db.SetDatabaseName(QStringLiteral("bench_search"));
        db.SetPath(g_winDir);
        db.Open();
    }
    TDatabase db;
};

void BM_Search_Conditions(benchmark::State& state) {
    Db d;
    for (auto _ : state) {
        TKeyList found;
        QString error;
        // A failed search skips the benchmark with the search's error text.
        if (!CondSearch::Run(&d.db, SixRows(), found, &error)) state.SkipWithError(error.toUtf8().constData());
        benchmark::DoNotOptimize(found.size());
    }
}

void BM_Search_Plain(benchmark::State& state) {
    sqlite3* db = nullptr;
    // The plain side opens the same file read-only.
    sqlite3_open_v2(g_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(PlainSearch(db).size());
    sqlite3_close(db);
}

// The selection: every document, in key order.
QStringList& Keys() {
    // Built once, on first use, with set (id - 1) / kDocsPerSet + 1 and disk 1 + id % 20, so id 1
    // gives disk 2 and id 20 gives disk 1.
    static QStringList keys = [] {
        QStringList k;
        for (int id = 1; id <= kDocs; ++id) k << MakeFSKey((id - 1) / kDocsPerSet + 1, 1 + id % 20, id);
        return k;
    }();
    return keys;
}

// Places the file beside g_file: section drops the last path part, so "/tmp/x/c.db" with "sel.dat"
// gives "/tmp/x/sel.dat".
QString SelFile(const char* name) { return QString::fromStdString(g_file).section(u'/', 0, -2) + u'/' + QLatin1String(name); }

void BM_SaveSelection(benchmark::State& state) {
    const QString file = PathUnit::fromNative(SelFile("sel.dat"));
    for (auto _ : state)
        if (!SelectionFile::Save(file, Keys())) state.SkipWithError("save failed");
}

// Writes one Latin-1 key and a CRLF per line; the file closes when f goes out of scope in each
// iteration.
void BM_SaveSelection_PlainFile(benchmark::State& state) {
    const QString file = SelFile("plain.dat");
    for (auto _ : state) {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        for (const QString& k : Keys()) {
            f.write(k.toLatin1());
            f.write("\r\n");
        }
    }
}

void BM_LoadSelection(benchmark::State& state) {
    const QString file = PathUnit::fromNative(SelFile("sel.dat"));
    // The selection is saved once before the loop, so the file exists.
    SelectionFile::Save(file, Keys());
    for (auto _ : state) {
        QStringList keys;
        SelectionFile::Load(file, keys);
        // Building the TKeyList is timed too; a count other than kDocs skips the benchmark.
        TKeyList list(keys);
        if (list.size() != kDocs) state.SkipWithError("short");
    }
}

// Reads plain.dat as written by BM_SaveSelection_PlainFile, registered before it, so that
// benchmark must have run first; chopped(2) drops the CRLF every line ends with.
void BM_LoadSelection_PlainFile(benchmark::State& state) {
    const QString file = SelFile("plain.dat");
    for (auto _ : state) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        QStringList keys;
        while (!f.atEnd()) keys << QString::fromLatin1(f.readLine()).chopped(2);
        if (keys.size() != kDocs) state.SkipWithError("short");
    }
}

// IsSelected of every document, on the main window's selection.
void BM_IsSelected(benchmark::State& state) {
    // The selection goes straight into the form's list, and each test passes the three ids of one
    // document.
    TFormMain form;
    form.SelectionList = Keys();
    for (auto _ : state) {
        int hits = 0;
        for (int id = 1; id <= kDocs; ++id) hits += form.IsSelected((id - 1) / kDocsPerSet + 1, 1 + id % 20, id);
        if (hits != kDocs) state.SkipWithError("missed");
    }
}

void BM_IsSelected_PlainHash(benchmark::State& state) {
    QSet<QString> set(Keys().begin(), Keys().end());
    for (auto _ : state) {
        int hits = 0;
        // The key format is three zero-padded six-digit ids and a space, "000001000002000001 " for
        // id 1; every lookup must hit, so it has to match what MakeFSKey builds.
        for (int id = 1; id <= kDocs; ++id)
            hits += set.contains(QString::asprintf("%06d%06d%06d ", (id - 1) / kDocsPerSet + 1, 1 + id % 20, id));
        if (hits != kDocs) state.SkipWithError("missed");
    }
}

void BM_StoreSelection(benchmark::State& state) {
    // Uses the same kind of Db and stores all 100,000 keys in each iteration.
    Db d;
    for (auto _ : state)
        if (!SelectionStore::Store(&d.db, QStringLiteral(LV_DATA_DIR "/tables.sql"), g_winDir, Keys(), true, true,
                                   nullptr))
            state.SkipWithError("store failed");
}

void BM_StoreSelection_PlainInserts(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(g_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        // The table is dropped and recreated inside the transaction, so each iteration inserts
        // into an empty table and commits once.
        Check(sqlite3_exec(db, "BEGIN; DROP TABLE IF EXISTS sel; CREATE TABLE sel (Id_01 INTEGER, Id_02 INTEGER, "
                               "Id_03 INTEGER)", nullptr, nullptr, nullptr), db, "create");
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(db, "INSERT INTO sel (Id_01, Id_02, Id_03) VALUES (?, ?, ?)", -1, &s, nullptr), db,
              "prepare");
        for (const QString& k : Keys()) {
            int a, b, c;
            // SplitFSKey gives back the three ids that MakeFSKey joined.
            SplitFSKey(k, a, b, c);
            sqlite3_bind_int(s, 1, a);
            sqlite3_bind_int(s, 2, b);
            sqlite3_bind_int(s, 3, c);
            Check(sqlite3_step(s), db, "insert");
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }
    sqlite3_close(db);
}

}  // namespace

BENCHMARK(BM_Search_Conditions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSelection_PlainFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSelection_PlainFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsSelected_PlainHash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSelection_PlainInserts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The catalogue is built after Initialize and before the check and the runs.
    BuildCatalogue();
    {
        // Both searches find the same documents.
        Db d;
        TKeyList found;
        // The error pointer is null because only the keys found matter here.
        CondSearch::Run(&d.db, SixRows(), found, nullptr);
        sqlite3* db = nullptr;
        sqlite3_open_v2(g_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        QStringList plain = PlainSearch(db);
        sqlite3_close(db);
        QStringList mine = found.Keys();
        // Both lists are sorted because the two searches may return keys in different orders;
        // equal lists then mean the same keys.
        plain.sort();
        mine.sort();
        // A mismatch prints both counts and ends the program before any benchmark runs.
        if (plain != mine) {
            fprintf(stderr, "the searches differ: %lld and %lld keys\n", (long long)mine.size(), (long long)plain.size());
            return 1;
        }
        fprintf(stderr, "six-row search: %lld keys\n", (long long)mine.size());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the catalogue after all the runs.
    RemoveCatalogue();
    return 0;
}
