// Create / Actualize of the periodicals table on a catalogue of 100,000
// documents (300 periodicals), beside one plain INSERT ... SELECT DISTINCT
// that fills the same new table in one transaction, as Actualize does.
// Each run starts without the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>

#include "Catalogue.h"
#include "CatalogueData.h"
#include "Prompt.h"
#include "SqlDataSet.h"

namespace {

using namespace BenchData;

// Answers every message with OK.
class OkResponder : public Prompt::Responder {
public:
    int MessageBox(const QString&, const QString&, Prompt::DlgType, Prompt::Buttons) override { return Prompt::IdOK; }
    // Input, file and folder requests are declined and modal dialogs return 0, so no prompt waits
    // for a user during the offscreen run.
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool OpenFile(const Prompt::FileRequest&, QString&) override { return false; }
    bool OpenFiles(const Prompt::FileRequest&, QStringList&) override { return false; }
    bool SaveFile(const Prompt::FileRequest&, QString&) override { return false; }
    QString SelectFolder(const QString&, const QString&) override { return QString(); }
    int RunModal(QDialog*) override { return 0; }
};

// IF EXISTS makes the drop a no-op when the table is absent, as it is before the first iteration.
void DropPeriodicals(sqlite3* db) { Check(sqlite3_exec(db, "DROP TABLE IF EXISTS periodicals", nullptr, nullptr, nullptr), db, "drop"); }

// The catalogue works through its own database at g_winDir, while a second raw connection on
// g_file drops the table between iterations. The catalogue's periodicals table is freed before
// each drop, and only ActualizePeriodicals is timed.
void BM_Actualize_Catalogue(benchmark::State& state) {
    OkResponder ok;
    Prompt::SetResponder(&ok);
    TCatalogue catalogue;
    catalogue.Database->SetPath(g_winDir);
    // Without an open catalogue there is nothing to measure, so the process ends.
    if (!catalogue.Database->Open()) std::exit(1);
    sqlite3* db = nullptr;
    sqlite3_open(g_file.c_str(), &db);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        catalogue.FreePeriodicalsTable();
        DropPeriodicals(db);
        state.ResumeTiming();
        rows = catalogue.ActualizePeriodicals();
    }
    // rows holds the count returned by the last iteration.
    state.counters["rows"] = rows;
    catalogue.FreePeriodicalsTable();
    DropPeriodicals(db);
    sqlite3_close(db);
    // Unset before ok goes out of scope at the end of the function.
    Prompt::SetResponder(nullptr);
}

void BM_Actualize_Plain(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(g_file.c_str(), &db);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DropPeriodicals(db);
        state.ResumeTiming();
        // DISTINCT and the test against '' give one row per non-empty periodical, which the
        // primary key on Periodical_03 requires.
        Check(sqlite3_exec(db,
                           "BEGIN;"
                           "CREATE TABLE periodicals (Periodical_03 CHAR(128), Abbrev CHAR(64), FileName CHAR(64), "
                           "PRIMARY KEY (Periodical_03));"
                           "INSERT INTO periodicals (Periodical_03, Abbrev, FileName) SELECT DISTINCT Periodical_03, '', '' "
                           "FROM t03_files WHERE Periodical_03 <> '';"
                           "COMMIT",
                           nullptr, nullptr, nullptr),
              db, "insert select");
        // After COMMIT, sqlite3_changes still reports the rows of the INSERT, because it was the
        // last statement that changed rows.
        rows = sqlite3_changes(db);
    }
    state.counters["rows"] = rows;
    DropPeriodicals(db);
    sqlite3_close(db);
}

}  // namespace

BENCHMARK(BM_Actualize_Catalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Actualize_Plain)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // A platform set by the caller is kept; only an empty one becomes offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BuildCatalogue();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveCatalogue();
    return 0;
}
