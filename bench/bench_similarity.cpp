// Similar texts and the similarity matrix through the table-valued
// functions beside the plain SQL statements they replace, and the word
// list actualize beside the same GROUP BY with prepared INSERTs.
//
// The catalogues hold documents of 2,000 distinct words each, drawn from a
// Zipf vocabulary of 200,000 words, in the shipped table t07_wrds: 10,000
// and 2,000 documents (to show how the cost grows) and 1,000 for the
// actualize. Building them takes minutes, so they are kept in the directory
// that LV_SIMILARITY_DIR names and reused; without it they go into a
// temporary directory removed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CreateTab.h"
#include "PathUnit.h"
#include "SectionStrings.h"
#include "Similarity.h"
#include "SqlDataSet.h"
#include "WordList.h"

namespace {

// Size of the Zipf vocabulary; word ranks run from 0 to 199,999 and each rank becomes one word
// through Word.
constexpr int kVocabulary = 200000;
// Every document gets exactly this many words, all different from one another.
constexpr int kWordsPerDoc = 2000;
// Number of rows written into sel for the matrix benchmarks, spread evenly over the catalogue.
constexpr int kMatrixDocs = 200;

// Either the LV_SIMILARITY_DIR directory or the temporary directory made in main; each catalogue
// gets a docsN subdirectory here.
QString g_root;
// By the size a catalogue stands for (1,000, 2,000, 10,000): its database
// file, its tables directory (stored form) and its real number of documents.
std::map<int, std::string> g_files;
std::map<int, QString> g_dirs;
std::map<int, int> g_docs;

// SQLITE_DONE and SQLITE_ROW also count as success, so the result of a step can be passed in. Any
// other code prints the connection's message and ends the process, so a failed build or query is
// never timed.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Writes the rank in base 36, lowest digit first, after "w". For example, 37 gives "1" and then
// "1", so the word is "w11". Rank 0 gives "w0" because the digit is written before the loop tests
// for the end. Different ranks always give different words.
std::string Word(int rank) {
    std::string w = "w";
    for (unsigned n = static_cast<unsigned>(rank);; n /= 36) {
        w += "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        if (n < 36) break;
    }
    return w;
}

// The maps are filled before the early return so that a catalogue reused from an earlier run still
// gets its entries. They are keyed by the size the catalogue stands for, even when docs is
// smaller. The "complete" marker is written only after the commit, so a build that was cut off is
// rebuilt.
void Build(int key, int docs) {
    const QString dir = g_root + QStringLiteral("/docs%1").arg(docs);
    QDir().mkpath(dir);
    g_docs[key] = docs;
    g_dirs[key] = PathUnit::fromNative(dir) + u'\\';
    g_files[key] = (dir + u'/' + TDatabase::DatabaseFileName).toStdString();
    const QString done = dir + QStringLiteral("/complete");
    if (QFile::exists(done)) return;
    // Drops a database left by an unfinished build, so the tables are created fresh.
    QFile::remove(QString::fromStdString(g_files[key]));
    {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("build%1").arg(docs));
        db.SetPath(g_dirs[key]);
        if (!db.Open()) std::exit(1);
        // The TDatabase is used only to create the missing tables from the shipped script; the
        // rows are then written through a raw connection.
        TCreateTables ct(&db, QStringLiteral(LV_DATA_DIR "/tables.sql"), nullptr);
        if (!ct.CreateMissing(g_dirs[key])) std::exit(1);
    }
    fprintf(stderr, "building %d documents in %s\n", docs, qPrintable(dir));
    sqlite3* db = nullptr;
    sqlite3_open(g_files[key].c_str(), &db);
    // The journal is off, there is no sync and the cache is large (a negative cache_size is in
    // KiB). The whole build is one transaction. Losing it on a crash only costs a rebuild, because
    // the marker is missing.
    Check(sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-1500000; BEGIN",
                       nullptr, nullptr, nullptr),
          db, "begin");
    sqlite3_stmt* ins = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO t07_wrds (Id_03, Wrd_07) VALUES (?, ?)", -1, &ins, nullptr), db, "prepare");
    // Zipf (s = 1) over the vocabulary.
    std::vector<double> cdf(kVocabulary);
    double sum = 0;
    // Each cdf[r] holds the running sum of 1/(r+1); after the division the last entry is 1 or
    // rounds just below it.
    for (int r = 0; r < kVocabulary; ++r) cdf[r] = (sum += 1.0 / (r + 1));
    for (double& c : cdf) c /= sum;
    // Seeding with the document count makes a catalogue of a given size come out the same on every
    // build.
    std::mt19937_64 rng(docs);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<char> taken(kVocabulary, 0);
    std::vector<std::string> words;
    for (int id = 1; id <= docs; ++id) {
        std::vector<int> ranks;
        while (static_cast<int>(ranks.size()) < kWordsPerDoc) {
            // Finds the first rank whose cumulative share reaches the draw. If rounding leaves
            // cdf's end below the draw, the result is kVocabulary, which the next line rejects
            // along with ranks this document already has.
            const int r = static_cast<int>(std::lower_bound(cdf.begin(), cdf.end(), uniform(rng)) - cdf.begin());
            if (r >= kVocabulary || taken[r]) continue;
            taken[r] = 1;
            ranks.push_back(r);
        }
        words.clear();
        for (int r : ranks) {
            // Clears only the ranks this document used, which leaves taken all zero for the next
            // document without refilling 200,000 entries.
            taken[r] = 0;
            words.push_back(Word(r));
        }
        std::sort(words.begin(), words.end());
        for (const std::string& w : words) {
            sqlite3_bind_int(ins, 1, id);
            // SQLITE_STATIC is enough because w stays alive through the step; reset then frees the
            // statement for the next binding.
            sqlite3_bind_text(ins, 2, w.data(), static_cast<int>(w.size()), SQLITE_STATIC);
            Check(sqlite3_step(ins), db, "insert");
            sqlite3_reset(ins);
        }
    }
    sqlite3_finalize(ins);
    // The selection of the matrix: 200 documents spread over the catalogue.
    for (int k = 0; k < kMatrixDocs; ++k) {
        // The id step is docs / 200. With 10,000 documents it is 50, giving ids 1, 51, …, 9951;
        // with 2,000 it is 10.
        const std::string sql = "INSERT INTO sel VALUES (1, 1, " + std::to_string(1 + k * (docs / kMatrixDocs)) + ")";
        Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "sel");
    }
    // ANALYZE gives the planner statistics on the new rows before either kind of statement runs
    // against them.
    Check(sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    // An empty marker file; only its presence is tested.
    QFile f(done);
    f.open(QIODevice::WriteOnly);
}

// The file is opened read-write without SQLITE_OPEN_CREATE, so a missing catalogue fails here and
// the process exits. The similarity functions are registered on this one connection.
sqlite3* OpenWithFunctions(int docs) {
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(g_files[docs].c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    QString error;
    if (!Similarity::RegisterFunctions(db, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    return db;
}

// Steps a statement to its end; the rows it gave, with a checksum.
std::pair<long long, long long> Drain(sqlite3* db, const char* sql, int param = -1) {
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, sql);
    if (param >= 0) sqlite3_bind_int(s, 1, param);
    long long rows = 0, sum = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(s); ++c) sum = sum * 31 + sqlite3_column_int64(s, c);
    }
    Check(rc, db, sql);
    sqlite3_finalize(s);
    return {rows, sum};
}

// Both statements give, for every other document, how many words it shares with ?1. They use the
// same total order, so their checksums can be compared.
const char* kSimilarTo = "SELECT Id_03, cnt FROM similarity_to(?1) ORDER BY cnt DESC, Id_03";
const char* kSimilarToPlain =
    "SELECT b.Id_03, COUNT(*) AS cnt FROM t07_wrds a JOIN t07_wrds b ON b.Wrd_07 = a.Wrd_07 "
    "WHERE a.Id_03 = ?1 AND b.Id_03 <> ?1 GROUP BY b.Id_03 ORDER BY cnt DESC, b.Id_03";
// No ORDER BY here, so the check in main matches only if the function yields its pairs (a < b) in
// the plain statement's order.
const char* kMatrix = "SELECT Id_03a, Id_03b, cnt FROM similarity_matrix";
const char* kMatrixPlain =
    "WITH s AS (SELECT DISTINCT Id_03 FROM sel) "
    "SELECT a.Id_03, b.Id_03, COUNT(*) FROM t07_wrds a JOIN t07_wrds b ON b.Wrd_07 = a.Wrd_07 AND b.Id_03 > a.Id_03 "
    "WHERE a.Id_03 IN s AND b.Id_03 IN s GROUP BY a.Id_03, b.Id_03 ORDER BY a.Id_03, b.Id_03";

// range(0) is the catalogue key. The parameter is the middle document, for example 5,000 of
// 10,000. The connection is opened outside the timed loop, and "rows" holds the last run's count.
void Run(benchmark::State& state, const char* sql, bool withParam) {
    const int docs = static_cast<int>(state.range(0));
    sqlite3* db = OpenWithFunctions(docs);
    long long rows = 0;
    for (auto _ : state) rows = Drain(db, sql, withParam ? g_docs[docs] / 2 : -1).first;
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_close(db);
}

void BM_SimilarTo_Function(benchmark::State& state) { Run(state, kSimilarTo, true); }
void BM_SimilarTo_PlainSelfJoin(benchmark::State& state) { Run(state, kSimilarToPlain, true); }
void BM_Matrix200_Function(benchmark::State& state) { Run(state, kMatrix, false); }
void BM_Matrix200_PlainCTE(benchmark::State& state) { Run(state, kMatrixPlain, false); }

// The named statements and the TDatabase on the 1,000 catalogue are set up once. Each timed run
// rebuilds the word list through WordList::Actualize.
void BM_Actualize(benchmark::State& state) {
    TSectionStrings named;
    if (!named.LoadFromFile(QStringLiteral(LV_DATA_DIR "/selects.sql"))) std::exit(1);
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("actualize"));
    db.SetPath(g_dirs[1000]);
    if (!db.Open()) std::exit(1);
    for (auto _ : state)
        if (!WordList::Actualize(&db, named)) state.SkipWithError("actualize failed");
}

void BM_Actualize_PlainInserts(benchmark::State& state) {
    sqlite3* db = OpenWithFunctions(1000);
    for (auto _ : state) {
        // Each round empties wrds and refills it in one transaction. Both statements are prepared
        // inside the timed loop, so their preparation counts too.
        Check(sqlite3_exec(db, "BEGIN; DELETE FROM wrds", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_stmt *list = nullptr, *ins = nullptr;
        Check(sqlite3_prepare_v2(db, "SELECT Wrd_07, COUNT(*) FROM t07_wrds GROUP BY Wrd_07", -1, &list, nullptr), db, "list");
        Check(sqlite3_prepare_v2(db, "INSERT INTO wrds (wrd, cnt, actualized) VALUES (?, ?, 1)", -1, &ins, nullptr), db, "ins");
        while (sqlite3_step(list) == SQLITE_ROW) {
            // The word is bound from the GROUP BY row before the insert is stepped, while that row
            // is still current.
            sqlite3_bind_value(ins, 1, sqlite3_column_value(list, 0));
            sqlite3_bind_int64(ins, 2, sqlite3_column_int64(list, 1));
            Check(sqlite3_step(ins), db, "insert");
            sqlite3_reset(ins);
        }
        sqlite3_finalize(list);
        sqlite3_finalize(ins);
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }
    sqlite3_close(db);
}

}  // namespace

// Each of the seven repetitions is a single run; only the aggregates over them are reported. The
// arguments are catalogue keys.
BENCHMARK(BM_SimilarTo_Function)->Arg(2000)->Arg(10000)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimilarTo_PlainSelfJoin)->Arg(2000)->Arg(10000)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matrix200_Function)->Arg(2000)->Arg(10000)->Iterations(1)->Repetitions(4)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matrix200_PlainCTE)->Arg(2000)->Arg(10000)->Iterations(1)->Repetitions(4)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
// No argument is given; the benchmark always uses the 1,000 catalogue.
BENCHMARK(BM_Actualize)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Actualize_PlainInserts)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Without a platform given by the caller, the widgets run offscreen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Called before any catalogue is built or opened.
    Similarity::InstallOnConnections();
    // Made even when LV_SIMILARITY_DIR is set; it is removed when main returns.
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/lv-similarity-XXXXXX"));
    g_root = qEnvironmentVariable("LV_SIMILARITY_DIR");
    if (g_root.isEmpty()) g_root = temp.path();
    // LV_SIMILARITY_SIZES=small builds only 200, 400 and 100 documents: a
    // quick check of the program itself.
    const bool small = qEnvironmentVariable("LV_SIMILARITY_SIZES") == QLatin1String("small");
    // In small mode the keys stay 1,000, 2,000 and 10,000, so the benchmarks' arguments still find
    // their entries.
    for (int key : {1000, 2000, 10000}) Build(key, small ? key / 10 : key);
    // The functions give what the plain statements give.
    for (int key : {2000}) {
        sqlite3* db = OpenWithFunctions(key);
        const int doc = g_docs[key] / 2;
        // Each pair holds a row count and a checksum. A difference ends the program before any
        // timing starts.
        if (Drain(db, kSimilarTo, doc) != Drain(db, kSimilarToPlain, doc) ||
            Drain(db, kMatrix) != Drain(db, kMatrixPlain)) {
            fprintf(stderr, "the functions and the plain statements differ\n");
            return 1;
        }
        sqlite3_close(db);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
