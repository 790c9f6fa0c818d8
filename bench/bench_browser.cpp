// The table browser on a table of documents beside plain SQLite: opening
// a table until the count and the first 40 rows are read through the grid's
// model, then 20 jumps of 10 pages of 40 rows; the same over a query result
// beside plain statements stepping to each jump with OFFSET. The argument is
// the table's row count: the catalogue's 100,000 documents, or 999,999 (the
// most a document id allows) in a database of their own made from them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "CatalogueData.h"
#include "DBControls.h"
#include "FTable.h"
#include "OffscreenNotes.h"
#include "PathUnit.h"
#include "SqlDataSet.h"

using namespace BenchData;

namespace {

constexpr int kPage = 40;
constexpr int kJumps = 20;
constexpr int kPagesPerJump = 10;
const char* const kQuery = "SELECT * FROM t03_files WHERE Id_02 > 0";

constexpr int kBigRows = 999999;

// One catalogue database: the grid's connection and a plain one.
struct Store {
    int rows = 0;
    std::string file;
    TDatabase* db = nullptr;
    sqlite3* plain = nullptr;
};
Store g_stores[2];

Store& StoreOf(const benchmark::State& state) { return g_stores[state.range(0) == kBigRows ? 1 : 0]; }

// Row where jump k starts: spread over the whole table.
int JumpRow(const Store& s, int k) { return static_cast<int>(qint64(k) * (s.rows - kPagesPerJump * kPage) / (kJumps - 1)); }

// Reads rows [first, first + n) of the grid's model, every column, as the view does.
qint64 ReadRows(TDataSetModel* m, int first, int n) {
    qint64 sum = 0;
    for (int r = first; r < first + n && r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) sum += m->data(m->index(r, c), Qt::DisplayRole).toString().size();
    return sum;
}

// The window is made before the clock runs: what is timed is showing the data.
TFormTable* NewWindow(const Store& s) {
    auto* f = new TFormTable;
    f->DatabaseName = s.db->DatabaseName();
    return f;
}

void OpenTable(TFormTable* f) { f->ShowTable(QStringLiteral("t03_files.db")); }

void OpenQuery(TFormTable* f, TSqlQuery* q) {
    q->Close();
    q->Open();
    f->ShowDataSet(QStringLiteral("Query"), q);
}

qint64 Scroll(const Store& s, TFormTable* f) {
    qint64 sum = 0;
    for (int k = 0; k < kJumps; ++k)
        for (int p = 0; p < kPagesPerJump; ++p) sum += ReadRows(f->DBGrid->Model(), JumpRow(s, k) + p * kPage, kPage);
    return sum;
}

// ---- plain SQLite

qint64 StepAll(sqlite3_stmt* s) {
    qint64 sum = 0;
    const int cols = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < cols; ++c) {
            const unsigned char* t = sqlite3_column_text(s, c);
            sum += t ? static_cast<qint64>(strlen(reinterpret_cast<const char*>(t))) : 0;
        }
    sqlite3_reset(s);
    return sum;
}

qint64 PlainCount(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    qint64 n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return n;
}

// ---- table

void BM_TableOpen_Browser(benchmark::State& state) {
    const Store& st = StoreOf(state);
    for (auto _ : state) {
        state.PauseTiming();
        TFormTable* f = NewWindow(st);
        state.ResumeTiming();
        OpenTable(f);
        benchmark::DoNotOptimize(f->LblCount->text());
        benchmark::DoNotOptimize(ReadRows(f->DBGrid->Model(), 0, kPage));
        state.PauseTiming();
        delete f;
        state.ResumeTiming();
    }
}

void BM_TableOpen_Plain(benchmark::State& state) {
    const Store& st = StoreOf(state);
    sqlite3_stmt* rows = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainCount(st.plain, "SELECT COUNT(*) FROM t03_files"));
        sqlite3_prepare_v2(st.plain, "SELECT rowid, * FROM t03_files ORDER BY rowid LIMIT 40", -1, &rows, nullptr);
        benchmark::DoNotOptimize(StepAll(rows));
        sqlite3_finalize(rows);
    }
}

void BM_TableScroll_Browser(benchmark::State& state) {
    const Store& st = StoreOf(state);
    for (auto _ : state) {
        state.PauseTiming();
        TFormTable* f = NewWindow(st);
        OpenTable(f);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Scroll(st, f));
        state.PauseTiming();
        delete f;
        state.ResumeTiming();
    }
}

void BM_TableScroll_Plain(benchmark::State& state) {
    const Store& st = StoreOf(state);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(st.plain, "SELECT rowid, * FROM t03_files WHERE rowid >= ? ORDER BY rowid LIMIT 40", -1, &s, nullptr);
    for (auto _ : state) {
        qint64 sum = 0;
        for (int k = 0; k < kJumps; ++k)
            for (int p = 0; p < kPagesPerJump; ++p) {
                sqlite3_bind_int64(s, 1, JumpRow(st, k) + p * kPage + 1);
                sum += StepAll(s);
            }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(s);
}

// ---- query result

void BM_QueryOpen_Browser(benchmark::State& state) {
    const Store& st = StoreOf(state);
    TSqlQuery q;
    q.SetDatabase(st.db);
    q.SetSQL(QString::fromLatin1(kQuery));
    for (auto _ : state) {
        state.PauseTiming();
        TFormTable* f = NewWindow(st);
        state.ResumeTiming();
        OpenQuery(f, &q);
        benchmark::DoNotOptimize(f->LblCount->text());
        benchmark::DoNotOptimize(ReadRows(f->DBGrid->Model(), 0, kPage));
        state.PauseTiming();
        delete f;
        q.Close();
        state.ResumeTiming();
    }
}

void BM_QueryOpen_Plain(benchmark::State& state) {
    const Store& st = StoreOf(state);
    const std::string count = std::string("SELECT COUNT(*) FROM (") + kQuery + ")";
    const std::string first = std::string(kQuery) + " LIMIT 40";
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainCount(st.plain, count.c_str()));
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(st.plain, first.c_str(), -1, &s, nullptr);
        benchmark::DoNotOptimize(StepAll(s));
        sqlite3_finalize(s);
    }
}

void BM_QueryScroll_Browser(benchmark::State& state) {
    const Store& st = StoreOf(state);
    TSqlQuery q;
    q.SetDatabase(st.db);
    q.SetSQL(QString::fromLatin1(kQuery));
    int held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TFormTable* f = NewWindow(st);
        OpenQuery(f, &q);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Scroll(st, f));
        state.PauseTiming();
        held = q.RowsHeld();
        delete f;
        q.Close();
        state.ResumeTiming();
    }
    state.counters["rows_held"] = held;
}

void BM_QueryScroll_Plain(benchmark::State& state) {
    const Store& st = StoreOf(state);
    sqlite3_stmt* s = nullptr;
    const std::string sql = std::string(kQuery) + " LIMIT 40 OFFSET ?";
    sqlite3_prepare_v2(st.plain, sql.c_str(), -1, &s, nullptr);
    for (auto _ : state) {
        qint64 sum = 0;
        for (int k = 0; k < kJumps; ++k)
            for (int p = 0; p < kPagesPerJump; ++p) {
                sqlite3_bind_int64(s, 1, JumpRow(st, k) + p * kPage);
                sum += StepAll(s);
            }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(s);
}

// The documents of the catalogue ten times over (ids, sets and names
// moved on each time) up to the highest id a document may have, in a
// database of a directory of its own.
void BuildBig(const QString& dir) {
    const std::string file = (dir + u'/' + TDatabase::DatabaseFileName).toStdString();
    if (QFile::exists(QString::fromStdString(file))) return;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const std::string attach = "ATTACH '" + g_file + "' AS src";
    Check(sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr), db, "attach");
    sqlite3_stmt* schema = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT sql FROM src.sqlite_master WHERE type='table' AND name='t03_files'", -1, &schema, nullptr),
          db, "schema");
    std::string create = sqlite3_step(schema) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)) : "";
    sqlite3_finalize(schema);
    Check(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), db, "create");
    const std::string fill =
        "WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n < 9) "
        "INSERT INTO t03_files SELECT Id_01 + n * " + std::to_string(kSets) + ", Id_02, Id_03 + n * " + std::to_string(kDocs) +
        ", Name_03 || ' ' || n, Periodical_03, Year_03, Volume_03, Issue_03, StartPage_03, EndPage_03, Title_03, "
        "Publisher_03, Directory_03, RastrType_03, RastrDPI_03, IsEditor_03, DOI_03, Lng_03, CommLng_03, Comment_03, "
        "FullName_03, Date_03 FROM r, src.t03_files WHERE Id_03 + n * " + std::to_string(kDocs) + " <= " +
        std::to_string(kBigRows) + " ORDER BY n, Id_03";
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    Check(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), db, "fill");
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_exec(db, "DETACH src", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

bool OpenStore(Store& s, int rows, const QString& winDir, const QString& name) {
    s.rows = rows;
    s.file = (PathUnit::toNative(winDir) + u'/' + TDatabase::DatabaseFileName).toStdString();
    s.db = new TDatabase;
    s.db->SetDatabaseName(name);
    s.db->SetPath(winDir);
    if (!s.db->Open()) return false;
    if (sqlite3_open_v2(s.file.c_str(), &s.plain, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
    // The page cache the program's connections have, so that both read
    // the same pages from memory.
    return sqlite3_exec(s.plain, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void CloseStore(Store& s) {
    if (s.plain) sqlite3_close(s.plain);
    s.plain = nullptr;
    if (s.db) s.db->Close();
    delete s.db;
    s.db = nullptr;
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(kDocs)->Arg(kBigRows)->Unit(benchmark::kMillisecond); }
// A query's rows come only by stepping over those before them, with OFFSET
// as well: 200 pages spread over a million rows take seconds a run on
// either side, so the query is scrolled on the catalogue's documents only.
void SmallSize(benchmark::internal::Benchmark* b) { b->Arg(kDocs)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK(BM_TableOpen_Browser)->Apply(Sizes);
BENCHMARK(BM_TableOpen_Plain)->Apply(Sizes);
BENCHMARK(BM_TableScroll_Browser)->Apply(Sizes);
BENCHMARK(BM_TableScroll_Plain)->Apply(Sizes);
BENCHMARK(BM_QueryOpen_Browser)->Apply(Sizes);
BENCHMARK(BM_QueryOpen_Plain)->Apply(Sizes);
BENCHMARK(BM_QueryScroll_Browser)->Apply(SmallSize);
BENCHMARK(BM_QueryScroll_Plain)->Apply(SmallSize);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietOffscreenNotes();
    benchmark::Initialize(&argc, argv);
    BuildCatalogue();
    // With LV_BENCH_DIR the large table is kept beside the catalogue too.
    const QString keep = qEnvironmentVariable("LV_BENCH_DIR");
    QTemporaryDir bigTemp(QDir::tempPath() + QStringLiteral("/lv-bench-big-XXXXXX"));
    const QString bigDir = keep.isEmpty() ? bigTemp.path() : keep + QStringLiteral("/big");
    QDir().mkpath(bigDir);
    BuildBig(bigDir);
    if (!OpenStore(g_stores[0], kDocs, g_winDir, QStringLiteral("kw_database")) ||
        !OpenStore(g_stores[1], kBigRows, PathUnit::fromNative(bigDir) + u'\\', QStringLiteral("kw_big"))) {
        fprintf(stderr, "cannot open the catalogues\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseStore(g_stores[0]);
    CloseStore(g_stores[1]);
    RemoveCatalogue();
    return 0;
}
