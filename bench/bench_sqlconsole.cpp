// The SQL console, the value writer and the text import on 100,000
// documents beside plain SQLite doing the same work: a result's count with
// its first and last 40 rows read through the browser's model, an UPDATE
// of every row, a constant filled into Volume_03, and 10,000 lines of a
// file keyed by Id_03. The constant is also measured as a user waits for
// it, from the browser's "Fill" to the grid painted again with the new
// values, at 10,000 and 100,000 rows, beside one plain UPDATE of the
// column from another connection.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "CatalogueData.h"
#include "DBControls.h"
#include "FReplaceField.h"
#include "FSQLcommand.h"
#include "FTable.h"
#include "FTextInput.h"
#include "Prompt.h"
#include "SqlDataSet.h"

using namespace BenchData;

namespace {

// Rows read at each end of a result, as a grid page would show them.
constexpr int kPage = 40;
// Lines in each import; each line updates one document.
constexpr int kLines = 10000;
// Set in main to the catalogue's TDatabase, which stays open for every benchmark.
TDatabase* g_db = nullptr;

// Answers every question with OK and runs a dialog through a script.
class Answers : public Prompt::Responder {
public:
    // Runs each modal dialog; with no script set, RunModal returns 0 without touching the dialog.
    std::function<int(QDialog*)> script;
    // Every confirmation is answered OK, so the console and the writer go ahead without waiting.
    // File and folder requests come back with nothing chosen.
    int MessageBox(const QString&, const QString&, Prompt::DlgType, Prompt::Buttons) override { return Prompt::IdOK; }
    bool InputQuery(const QString&, const QString&, QString&) override { return true; }
    bool OpenFile(const Prompt::FileRequest&, QString&) override { return false; }
    bool OpenFiles(const Prompt::FileRequest&, QStringList&) override { return false; }
    bool SaveFile(const Prompt::FileRequest&, QString&) override { return false; }
    QString SelectFolder(const QString&, const QString&) override { return QString(); }
    int RunModal(QDialog* d) override { return script ? script(d) : 0; }
};

// A single raw connection, opened on first use and shared by every plain benchmark; main closes it
// at the end.
sqlite3* Plain() {
    static sqlite3* db = nullptr;
    if (!db) sqlite3_open_v2(g_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

// Asking the model for each cell's display text makes it fetch those rows. Summing the lengths
// keeps the reads from being optimised away. Rows past rowCount are skipped.
qint64 ReadRows(TDataSetModel* m, int first, int n) {
    qint64 sum = 0;
    for (int r = first; r < first + n && r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) sum += m->data(m->index(r, c), Qt::DisplayRole).toString().size();
    return sum;
}

// ---- Show result

void BM_ShowResult_Console(benchmark::State& state) {
    // The console and its statement are made once; each round only shows the result again.
    TFormSQLcommand console;
    console.SetDatabase(g_db);
    console.MemoSQL->setPlainText(QStringLiteral("SELECT * FROM t03_files"));
    for (auto _ : state) {
        // The result opens in FormTable, which is read from and then deleted outside the timing,
        // so the next round opens a new one.
        console.btnShowClick();
        TFormTable* f = FormTable;
        TDataSetModel* m = f->DBGrid->Model();
        benchmark::DoNotOptimize(f->LblCount->text());
        benchmark::DoNotOptimize(ReadRows(m, 0, kPage) + ReadRows(m, m->rowCount() - kPage, kPage));
        state.PauseTiming();
        delete f;
        state.ResumeTiming();
    }
}

void BM_ShowResult_Plain(benchmark::State& state) {
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(Plain(), "SELECT * FROM t03_files", -1, &s, nullptr);
        const int cols = sqlite3_column_count(s);
        qint64 n = 0, sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // The first and the last 40 rows are read whole.
            if (n < kPage || n >= kDocs - kPage)
                for (int c = 0; c < cols; ++c) sum += sqlite3_column_bytes(s, c);
            ++n;
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(n + sum);
    }
}

// ---- Execute

void BM_ExecuteUpdate_Console(benchmark::State& state) {
    Answers answers;
    // Any question the console asks before it executes the statement is answered OK.
    Prompt::SetResponder(&answers);
    TFormSQLcommand console;
    console.SetDatabase(g_db);
    int k = 0;
    for (auto _ : state) {
        // ++k gives every round a new value, so each round changes every row.
        console.MemoSQL->setPlainText(QStringLiteral("UPDATE t03_files SET Issue_03 = '%1'").arg(++k));
        benchmark::DoNotOptimize(console.btnExecuteClick());
    }
    Prompt::SetResponder(nullptr);
}

void BM_ExecuteUpdate_Plain(benchmark::State& state) {
    int k = 0;
    for (auto _ : state) {
        // The explicit transaction makes the whole UPDATE a single commit.
        const std::string sql = "BEGIN; UPDATE t03_files SET Issue_03 = 'p" + std::to_string(++k) + "'; COMMIT;";
        sqlite3_exec(Plain(), sql.c_str(), nullptr, nullptr, nullptr);
    }
}

// ---- Fill


// The value writer's dialog answered: Volume_03 of every record, from the
// first, gets the constant.
std::function<int(QDialog*)> FillVolumeWith(const QString& value) {
    // The script sets the writer's dialog to the Volume_03 field, starts from the first record,
    // uses the constant option with the given text, and closes the dialog as accepted.
    return [value](QDialog* d) {
        auto& w = *static_cast<TFormReplaceField*>(d);
        w.CBfields->setCurrentIndex(w.CBfields->findText(QStringLiteral("Volume_03")));
        w.RG_start0->setChecked(true);
        w.RadioButton2->setChecked(true);
        w.EditConst->setText(value);
        return int(QDialog::Accepted);
    };
}

// Opening the browser and making the writer happen outside the timing; only Execute is timed. Each
// round writes a new value.
void BM_FillConstant_Writer(benchmark::State& state) {
    Answers answers;
    Prompt::SetResponder(&answers);
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* f = new TFormTable;
        f->DatabaseName = g_db->DatabaseName();
        f->ShowTable(QStringLiteral("t03_files.db"));
        const QString value = QStringLiteral("w%1").arg(++k);
        answers.script = FillVolumeWith(value);
        TFormReplaceField writer;
        state.ResumeTiming();
        writer.Execute(f->DataSet(), 0, f->DataSource(), 0);
        state.PauseTiming();
        delete f;
        state.ResumeTiming();
    }
    Prompt::SetResponder(nullptr);
}

// Walks the rows by rowid and updates them one at a time, inside one transaction. The value is
// copied again at each bind.
void BM_FillConstant_Plain(benchmark::State& state) {
    int k = 0;
    for (auto _ : state) {
        const QByteArray value = "p" + QByteArray::number(++k);
        sqlite3_exec(Plain(), "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ids = nullptr;
        sqlite3_stmt* up = nullptr;
        sqlite3_prepare_v2(Plain(), "SELECT rowid FROM t03_files ORDER BY rowid", -1, &ids, nullptr);
        sqlite3_prepare_v2(Plain(), "UPDATE t03_files SET Volume_03 = ? WHERE rowid = ?", -1, &up, nullptr);
        while (sqlite3_step(ids) == SQLITE_ROW) {
            sqlite3_bind_text(up, 1, value.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(up, 2, sqlite3_column_int64(ids, 0));
            sqlite3_step(up);
            sqlite3_reset(up);
        }
        sqlite3_finalize(ids);
        sqlite3_finalize(up);
        sqlite3_exec(Plain(), "COMMIT", nullptr, nullptr, nullptr);
    }
}

// From the browser's "Fill" with the constant chosen to the grid painted
// with what the table holds then; the browser is opened on the table just
// before, as a user opens it to fill a column.
void BM_FillConstant_Command(benchmark::State& state) {
    Answers answers;
    Prompt::SetResponder(&answers);
    // Hooks the value writer into the browser's Fill. The hook is cleared at the end so the other
    // benchmarks run without it.
    InstallValueWriter();
    // Static, so values stay distinct across both row counts. After the loop, k is the value of
    // the last round.
    static int k = 0;  // every round writes a value of its own
    for (auto _ : state) {
        state.PauseTiming();
        auto* f = new TFormTable;
        f->DatabaseName = g_db->DatabaseName();
        f->ShowTable(FilesTable(static_cast<int>(state.range(0))) + QStringLiteral(".db"));
        // Lets the newly opened browser finish its pending events before the timing resumes.
        QApplication::processEvents();
        const QString value = QStringLiteral("c%1").arg(++k);
        answers.script = FillVolumeWith(value);
        state.ResumeTiming();
        f->BtnFill->click();
        // Handles the events the fill posted, then paints the grid at once, so redrawing the new
        // values counts in the time.
        QApplication::processEvents();
        f->DBGrid->viewport()->repaint();
        state.PauseTiming();
        // Only the current record is read back here; the count after the loop checks the whole
        // table.
        if (f->DataSet()->FieldByName(QStringLiteral("Volume_03"))->AsString() != value) state.SkipWithError("not written");
        delete f;
        state.ResumeTiming();
    }
    sqlite3_stmt* s = nullptr;
    const std::string count = "SELECT count(*) FROM " + FilesTable(static_cast<int>(state.range(0))).toStdString() +
                              " WHERE Volume_03 = 'c" + std::to_string(k) + "'";
    sqlite3_prepare_v2(Plain(), count.c_str(), -1, &s, nullptr);
    // The final round must have reached every row: the count of the last value has to equal
    // range(0).
    if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int(s, 0) != state.range(0)) state.SkipWithError("not every row written");
    sqlite3_finalize(s);
    TableHooks::Fill = nullptr;
    Prompt::SetResponder(nullptr);
}

// One UPDATE of the column from another connection.
void BM_FillConstant_OneUpdate(benchmark::State& state) {
    // Opening and closing the connection fall inside the timing, as for a fresh client.
    const std::string sql = "UPDATE " + FilesTable(static_cast<int>(state.range(0))).toStdString() + " SET Volume_03 = ?";
    static int k = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(g_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* up = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &up, nullptr);
        const QByteArray value = "u" + QByteArray::number(++k);
        sqlite3_bind_text(up, 1, value.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(up) != SQLITE_DONE) state.SkipWithError("update failed");
        sqlite3_finalize(up);
        sqlite3_close(db);
    }
}

// ---- Import

QStringList ImportLines(int k) {
    QStringList lines;
    for (int i = 0; i < kLines; ++i) lines << QStringLiteral("%1\tn%2_%3").arg(1 + (i * 7919) % kDocs).arg(k).arg(i);
    return lines;
}

// The table, its Id_03 index, the grid's column list and the memo text are prepared outside the
// timing. Only Import is timed.
void BM_ImportLines_TextInput(benchmark::State& state) {
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TSqlTable table;
        table.SetDatabase(g_db);
        table.SetTableName(QStringLiteral("t03_files.db"));
        table.SetIndexFieldNames(QStringLiteral("Id_03"));
        table.Open();
        TFormTextInput w;
        // The two grid rows follow the two tab-separated fields of each line: Id_03 first, then
        // Publisher_03.
        w.SelectGrid->setRowCount(2);
        w.SelectGrid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Id_03")));
        w.SelectGrid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("P")));
        w.SelectGrid->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Publisher_03")));
        w.SelectGrid->setItem(1, 1, new QTableWidgetItem(QString()));
        w.DataMemo->setPlainText(ImportLines(++k).join(u'\n'));
        state.ResumeTiming();
        benchmark::DoNotOptimize(w.Import(&table));
        state.PauseTiming();
        table.Close();
        state.ResumeTiming();
    }
}

void BM_ImportLines_Plain(benchmark::State& state) {
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The lines are built outside the timing, as they were already in the memo for the text
        // input.
        const QStringList lines = ImportLines(++k);
        state.ResumeTiming();
        sqlite3_exec(Plain(), "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* up = nullptr;
        sqlite3_prepare_v2(Plain(), "UPDATE t03_files SET Publisher_03 = ? WHERE Id_03 = ?", -1, &up, nullptr);
        for (const QString& line : lines) {
            // parts[0] is the id and parts[1] the new publisher.
            const QStringList parts = line.split(u'\t');
            const QByteArray v = parts[1].toUtf8();
            sqlite3_bind_text(up, 1, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(up, 2, parts[0].toLongLong());
            sqlite3_step(up);
            sqlite3_reset(up);
        }
        sqlite3_finalize(up);
        sqlite3_exec(Plain(), "COMMIT", nullptr, nullptr, nullptr);
    }
}

}  // namespace

BENCHMARK(BM_ShowResult_Console)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowResult_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecuteUpdate_Console)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecuteUpdate_Plain)->Unit(benchmark::kMillisecond);
// Three iterations each, since every one rewrites all 100,000 rows.
BENCHMARK(BM_FillConstant_Writer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillConstant_Plain)->Unit(benchmark::kMillisecond)->Iterations(3);
// range(0) picks both the table FilesTable names and the row count the check expects.
BENCHMARK(BM_FillConstant_Command)->Arg(10000)->Arg(kDocs)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FillConstant_OneUpdate)->Arg(10000)->Arg(kDocs)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportLines_TextInput)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportLines_Plain)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BuildCatalogue();
    MakeFilesTables();
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("kw_database"));
    db.SetPath(g_winDir);
    // The catalogue built by BuildCatalogue is opened once for every benchmark.
    db.Open();
    g_db = &db;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The raw connection is closed before the TDatabase and before the catalogue is removed.
    if (sqlite3* p = Plain()) sqlite3_close(p);
    db.Close();
    RemoveCatalogue();
    return 0;
}
