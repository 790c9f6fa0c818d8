// The table browser on 100,000 documents beside plain SQLite: opening a
// table until the count and the first 40 rows are read through the grid's
// model, then 20 jumps of 10 pages of 40 rows; the same over a query result
// beside plain statements stepping to each jump with OFFSET.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLabel>

#include "CatalogueData.h"
#include "DBControls.h"
#include "FTable.h"
#include "SqlDataSet.h"

using namespace BenchData;

namespace {

constexpr int kPage = 40;
constexpr int kJumps = 20;
constexpr int kPagesPerJump = 10;
const char* const kQuery = "SELECT * FROM t03_files WHERE Id_02 > 0";

TDatabase* g_db = nullptr;

// Row where jump k starts: spread over the whole table.
int JumpRow(int k) { return k * (kDocs - kPagesPerJump * kPage) / (kJumps - 1); }

// Reads rows [first, first + n) of the grid's model, every column, as the view does.
qint64 ReadRows(TDataSetModel* m, int first, int n) {
    qint64 sum = 0;
    for (int r = first; r < first + n && r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) sum += m->data(m->index(r, c), Qt::DisplayRole).toString().size();
    return sum;
}

// The window is made before the clock runs: what is timed is showing the data.
TFormTable* NewWindow() {
    auto* f = new TFormTable;
    f->DatabaseName = g_db->DatabaseName();
    return f;
}

void OpenTable(TFormTable* f) { f->ShowTable(QStringLiteral("t03_files.db")); }

void OpenQuery(TFormTable* f, TSqlQuery* q) {
    q->Close();
    q->Open();
    f->ShowDataSet(QStringLiteral("Query"), q);
}

qint64 Scroll(TFormTable* f) {
    qint64 sum = 0;
    for (int k = 0; k < kJumps; ++k)
        for (int p = 0; p < kPagesPerJump; ++p) sum += ReadRows(f->DBGrid->Model(), JumpRow(k) + p * kPage, kPage);
    return sum;
}

// ---- plain SQLite

sqlite3* Plain() {
    static sqlite3* db = nullptr;
    if (!db) sqlite3_open_v2(g_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    return db;
}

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

qint64 PlainCount(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(Plain(), sql, -1, &s, nullptr);
    qint64 n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return n;
}

// ---- table

void BM_TableOpen_Browser(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TFormTable* f = NewWindow();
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
    sqlite3_stmt* rows = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainCount("SELECT COUNT(*) FROM t03_files"));
        sqlite3_prepare_v2(Plain(), "SELECT rowid, * FROM t03_files ORDER BY rowid LIMIT 40", -1, &rows, nullptr);
        benchmark::DoNotOptimize(StepAll(rows));
        sqlite3_finalize(rows);
    }
}

void BM_TableScroll_Browser(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TFormTable* f = NewWindow();
        OpenTable(f);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Scroll(f));
        state.PauseTiming();
        delete f;
        state.ResumeTiming();
    }
}

void BM_TableScroll_Plain(benchmark::State& state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(Plain(), "SELECT rowid, * FROM t03_files WHERE rowid >= ? ORDER BY rowid LIMIT 40", -1, &s, nullptr);
    for (auto _ : state) {
        qint64 sum = 0;
        for (int k = 0; k < kJumps; ++k)
            for (int p = 0; p < kPagesPerJump; ++p) {
                sqlite3_bind_int64(s, 1, JumpRow(k) + p * kPage + 1);
                sum += StepAll(s);
            }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(s);
}

// ---- query result

void BM_QueryOpen_Browser(benchmark::State& state) {
    TSqlQuery q;
    q.SetDatabase(g_db);
    q.SetSQL(QString::fromLatin1(kQuery));
    for (auto _ : state) {
        state.PauseTiming();
        TFormTable* f = NewWindow();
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
    const std::string count = std::string("SELECT COUNT(*) FROM (") + kQuery + ")";
    const std::string first = std::string(kQuery) + " LIMIT 40";
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainCount(count.c_str()));
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(Plain(), first.c_str(), -1, &s, nullptr);
        benchmark::DoNotOptimize(StepAll(s));
        sqlite3_finalize(s);
    }
}

void BM_QueryScroll_Browser(benchmark::State& state) {
    TSqlQuery q;
    q.SetDatabase(g_db);
    q.SetSQL(QString::fromLatin1(kQuery));
    int held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TFormTable* f = NewWindow();
        OpenQuery(f, &q);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Scroll(f));
        state.PauseTiming();
        held = q.RowsHeld();
        delete f;
        q.Close();
        state.ResumeTiming();
    }
    state.counters["rows_held"] = held;
}

void BM_QueryScroll_Plain(benchmark::State& state) {
    sqlite3_stmt* s = nullptr;
    const std::string sql = std::string(kQuery) + " LIMIT 40 OFFSET ?";
    sqlite3_prepare_v2(Plain(), sql.c_str(), -1, &s, nullptr);
    for (auto _ : state) {
        qint64 sum = 0;
        for (int k = 0; k < kJumps; ++k)
            for (int p = 0; p < kPagesPerJump; ++p) {
                sqlite3_bind_int64(s, 1, JumpRow(k) + p * kPage);
                sum += StepAll(s);
            }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(s);
}

}  // namespace

BENCHMARK(BM_TableOpen_Browser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableOpen_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableScroll_Browser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableScroll_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryOpen_Browser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryOpen_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryScroll_Browser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryScroll_Plain)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BuildCatalogue();
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("kw_database"));
    db.SetPath(g_winDir);
    db.Open();
    g_db = &db;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db.Close();
    RemoveCatalogue();
    return 0;
}
