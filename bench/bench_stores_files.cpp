// Copies of the 100,000 documents of t03_files to table files: the batch
// move into a dBase table beside shapelib alone (rows read with sqlite3,
// memo texts appended to a .dbt in blocks), 10,000 of them copied and
// appended into Paradox beside dBase, the Excel export beside
// libxlsxwriter alone (rows read with sqlite3, the same typed cells), and
// the batch move into a ".sqlite" file beside Python's sqlite3 module
// (executemany of the rows of one SELECT) at 10,000 and 100,000 rows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <shapefil.h>
#include <sqlite3.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <string>

#include "BatchMove.h"
#include "BatchStores.h"
#include "CatalogueData.h"
#include "Cp1250.h"
#include "SqlDataSet.h"
#include "XlsxExport.h"

using namespace BenchData;

namespace {

// The source database opened in main; each benchmark opens t03_files or a FilesTable through it.
TDatabase* g_db = nullptr;

// Clears what the dBase and Excel benchmarks write so every iteration starts without old files; a
// missing file is simply skipped.
void RemoveOutputs(const QTemporaryDir& dir) {
    for (const char* n : {"/files.dbf", "/files.dbt", "/files.xlsx"}) QFile::remove(dir.path() + QLatin1String(n));
}

void BM_Dbf_BatchMove(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/files.dbf");
    for (auto _ : state) {
        // Removing the old files is not timed; opening the source table and the whole move are.
        state.PauseTiming();
        RemoveOutputs(dir);
        state.ResumeTiming();
        TSqlTable table;
        table.SetDatabase(g_db);
        table.SetTableName(QStringLiteral("t03_files"));
        table.Open();
        // The store kind follows from the path alone; BM_Store_BatchMove10k picks Paradox or dBase
        // the same way, by the extension.
        auto dest = BatchStores::Open(path, nullptr);
        TBatchMove move;
        move.Source = &table;
        move.Destination = dest.get();
        move.Mode = TBatchMode::batCopy;
        // The move's error text becomes the benchmark's error message.
        if (!move.Execute()) state.SkipWithError(move.Error().toUtf8().constData());
    }
}

// The columns of t03_files as the batch move makes them.
struct PlainColumn {
    // dBase field names have at most 10 characters, which is why names such as "STARTPAGE_" are
    // cut.
    const char* name;
    char type;  // 'C', 'N', 'L', 'D', 'M'
    // Width in characters; memo fields take 10 for the block number stored in the .dbf.
    int width;
};
// The order must match the columns of SELECT * on t03_files, since the writer uses the same index
// c for both; there are 22 entries.
const PlainColumn kPlainColumns[] = {
    {"ID_01", 'N', 11},       {"ID_02", 'N', 11},       {"ID_03", 'N', 11},       {"NAME_03", 'C', 128},
    {"PERIODICAL", 'C', 128}, {"YEAR_03", 'C', 20},     {"VOLUME_03", 'C', 20},   {"ISSUE_03", 'C', 20},
    {"STARTPAGE_", 'C', 20},  {"ENDPAGE_03", 'C', 20},  {"TITLE_03", 'M', 10},    {"PUBLISHER_", 'C', 128},
    {"DIRECTORY_", 'M', 10}, {"RASTRTYPE_", 'C', 3}, {"RASTRDPI_0", 'C', 3}, {"ISEDITOR_0", 'L', 1},
    {"DOI_03", 'C', 128},     {"LNG_03", 'C', 2},       {"COMMLNG_03", 'C', 2},   {"COMMENT_03", 'M', 10},
    {"FULLNAME_0", 'M', 10},  {"DATE_03", 'D', 8},
};

void BM_Dbf_Shapelib(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string dbf = QFile::encodeName(dir.path() + QStringLiteral("/files.dbf")).toStdString();
    const std::string dbt = QFile::encodeName(dir.path() + QStringLiteral("/files.dbt")).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        RemoveOutputs(dir);
        state.ResumeTiming();
        sqlite3* db = nullptr;
        Check(sqlite3_open_v2(g_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(db, "SELECT * FROM t03_files", -1, &s, nullptr), db, "select");
        // The code page marker is handed to shapelib as given; all text below is encoded with
        // Cp1250 before writing.
        DBFHandle h = DBFCreateEx(dbf.c_str(), "LDID/200");
        for (const PlainColumn& c : kPlainColumns) {
            DBFAddNativeFieldType(h, c.name, c.type, c.width, 0);
        }
        // The memo file is written by hand: block 0 is a 512-byte zeroed header, so the first memo
        // starts at block 1, which is where next begins.
        FILE* memo = fopen(dbt.c_str(), "wb");
        char header[512] = {};
        quint32 next = 1;
        fwrite(header, 1, sizeof header, memo);
        int row = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // 22 is the number of entries in kPlainColumns.
            for (int c = 0; c < 22; ++c) {
                const PlainColumn& col = kPlainColumns[c];
                // NULL is checked before the column type, so a null of any type gets the null
                // attribute.
                if (sqlite3_column_type(s, c) == SQLITE_NULL) {
                    DBFWriteNULLAttribute(h, row, c);
                    continue;
                }
                switch (col.type) {
                    case 'N': DBFWriteIntegerAttribute(h, row, c, sqlite3_column_int(s, c)); break;
                    case 'L': DBFWriteLogicalAttribute(h, row, c, sqlite3_column_int(s, c) ? 'T' : 'F'); break;
                    case 'D': {
                        // Dates are stored as YYYYMMDD by removing the dashes: "2021-03-05"
                        // becomes "20210305".
                        std::string d = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                        d.erase(std::remove(d.begin(), d.end(), '-'), d.end());
                        DBFWriteStringAttribute(h, row, c, d.c_str());
                        break;
                    }
                    case 'M': {
                        // A memo is its Cp1250 text, two 0x1A end marks and zero padding to a
                        // 512-byte boundary; 1000 bytes of text use 1002 bytes, so 2 blocks and 22
                        // padding bytes, and next goes up by 2.
                        const QByteArray text = Cp1250::encode(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c)));
                        fwrite(text.constData(), 1, static_cast<size_t>(text.size()), memo);
                        fwrite("\x1a\x1a", 1, 2, memo);
                        const size_t used = static_cast<size_t>(text.size()) + 2;
                        const size_t blocks = (used + 511) / 512;
                        static const char pad[512] = {};
                        fwrite(pad, 1, blocks * 512 - used, memo);
                        // The .dbf field holds the block where this memo starts.
                        DBFWriteIntegerAttribute(h, row, c, static_cast<int>(next));
                        next += static_cast<quint32>(blocks);
                        break;
                    }
                    default: {
                        const QByteArray text = Cp1250::encode(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c)));
                        // Character fields are encoded to Cp1250 like the memos before shapelib
                        // writes them.
                        DBFWriteStringAttribute(h, row, c, text.constData());
                        break;
                    }
                }
            }
            ++row;
        }
        // After DBFClose the memo file is flushed and synced and the .dbf is reopened only to sync
        // it, so the time includes getting both files onto disk.
        DBFClose(h);
        fflush(memo);
        fsync(fileno(memo));
        fclose(memo);
        const int fd = ::open(dbf.c_str(), O_RDONLY);
        fsync(fd);
        ::close(fd);
        sqlite3_finalize(s);
        sqlite3_close(db);
        // Reports the row count of the last iteration.
        state.counters["rows"] = row;
    }
}

void BM_Xlsx_Export(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/files.xlsx");
    for (auto _ : state) {
        state.PauseTiming();
        RemoveOutputs(dir);
        state.ResumeTiming();
        TSqlTable table;
        table.SetDatabase(g_db);
        table.SetTableName(QStringLiteral("t03_files"));
        table.Open();
        QString error;
        // The empty braces pass default export options.
        if (!XlsxExport::WriteDataSet(&table, path, {}, &error)) state.SkipWithError(error.toUtf8().constData());
    }
}

void BM_Xlsx_Libxlsxwriter(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = QFile::encodeName(dir.path() + QStringLiteral("/files.xlsx")).toStdString();
    const std::string tmp = QFile::encodeName(dir.path()).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        RemoveOutputs(dir);
        state.ResumeTiming();
        sqlite3* db = nullptr;
        Check(sqlite3_open_v2(g_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(db, "SELECT * FROM t03_files", -1, &s, nullptr), db, "select");
        lxw_workbook_options options{};
        // Constant-memory mode writes each row as it comes, using tmpdir for temporary files, so
        // rows must arrive in ascending order, as this loop gives them.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char*>(tmp.c_str());
        lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        const int n = sqlite3_column_count(s);
        // Row 0 holds the column names; data starts at row 1.
        for (int c = 0; c < n; ++c) worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), sqlite3_column_name(s, c), nullptr);
        lxw_row_t row = 1;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                const lxw_col_t col = static_cast<lxw_col_t>(c);
                switch (sqlite3_column_type(s, c)) {
                    // A NULL leaves its cell empty.
                    case SQLITE_NULL: break;
                    case SQLITE_INTEGER:
                        // Index 15 is ISEDITOR_0, the logical column of kPlainColumns; other
                        // integers go through double because Excel numbers are doubles.
                        if (c == 15) worksheet_write_boolean(ws, row, col, sqlite3_column_int(s, c), nullptr);
                        else worksheet_write_number(ws, row, col, static_cast<double>(sqlite3_column_int64(s, c)), nullptr);
                        break;
                    case SQLITE_FLOAT: worksheet_write_number(ws, row, col, sqlite3_column_double(s, c), nullptr); break;
                    default: {
                        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                        // Index 21 is DATE_03: "2021-03-05" is parsed into year, month and day and
                        // written with the yyyy-mm-dd format; text that does not parse falls
                        // through to a plain string.
                        if (c == 21) {
                            lxw_datetime dt{};
                            if (sscanf(t, "%d-%d-%d", &dt.year, &dt.month, &dt.day) == 3) {
                                worksheet_write_datetime(ws, row, col, &dt, date);
                                break;
                            }
                        }
                        // Empty strings are skipped, leaving the cell empty.
                        if (*t) worksheet_write_string(ws, row, col, t, nullptr);
                    }
                }
            }
            ++row;
        }
        // workbook_close writes the whole file; it is then reopened only to sync it to disk.
        workbook_close(wb);
        const int fd = ::open(path.c_str(), O_RDONLY);
        fsync(fd);
        ::close(fd);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

void BM_Sqlite_BatchMove(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/files.sqlite");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        TSqlTable table;
        table.SetDatabase(g_db);
        // range(0) is the row count, 10000 or kDocs, and FilesTable gives the table of that size.
        table.SetTableName(FilesTable(static_cast<int>(state.range(0))));
        table.Open();
        auto dest = BatchStores::Open(path, nullptr);
        TBatchMove move;
        move.Source = &table;
        move.Destination = dest.get();
        move.Mode = TBatchMode::batCopy;
        // The copy counts as failed unless exactly range(0) rows were changed.
        if (!move.Execute() || move.ChangedCount() != state.range(0)) state.SkipWithError("copy failed");
    }
    // LV_BENCH_COPY_KEEP=prefix keeps the file written (prefix + rows +
    // ".sqlite") for comparing the outputs of two builds.
    const QString keep = qEnvironmentVariable("LV_BENCH_COPY_KEEP");
    // With prefix "out" and 10000 rows the kept copy is "out10000.sqlite"; it is the file of the
    // last iteration.
    if (!keep.isEmpty()) QFile::copy(path, keep + QString::number(state.range(0)) + QStringLiteral(".sqlite"));
}

// Python's sqlite3 module: the rows of one SELECT inserted with
// executemany into a table of the same columns, committed once.
void BM_Sqlite_PythonExecutemany(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/files.sqlite");
    const char* script =
        "import sqlite3, sys\n"
        "src = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n"
        "dst = sqlite3.connect(sys.argv[2])\n"
        "cols = src.execute('PRAGMA table_info(' + sys.argv[3] + ')').fetchall()\n"
        "dst.execute('CREATE TABLE files (' + ', '.join('\"%s\" %s' % (c[1], c[2]) for c in cols) + ')')\n"
        "dst.executemany('INSERT INTO files VALUES (' + ','.join('?' * len(cols)) + ')',\n"
        "                src.execute('SELECT * FROM ' + sys.argv[3]))\n"
        "dst.commit()\n"
        "print(dst.execute('SELECT count(*) FROM files').fetchone()[0])\n";
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        QProcess p;
        // The interpreter is started inside the timed part, so its start-up is counted.
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), QString::fromStdString(g_file),
                                                     path, FilesTable(static_cast<int>(state.range(0)))});
        // Waits without a timeout.
        p.waitForFinished(-1);
        // If the script fails its output is empty, which converts to 0 and so mismatches the
        // expected count.
        if (p.readAllStandardOutput().trimmed().toLongLong() != state.range(0)) state.SkipWithError("python copy failed");
    }
}

// 10,000 rows of t03_files by the batch move into a table file: copied into
// a new table, and appended to a table of the same 10,000 rows, made
// beforehand and not timed. Paradox (arg 1) beside dBase (arg 0), the
// whole table written anew in both.
void BM_Store_BatchMove10k(benchmark::State& state) {
    QTemporaryDir dir;
    // range(0) chooses the store (1 is Paradox), range(1) the mode (1 is append).
    const bool paradox = state.range(0) == 1;
    const bool append = state.range(1) == 1;
    const QString path = dir.path() + (paradox ? QStringLiteral("/files.db") : QStringLiteral("/files.dbf"));
    // Shared by the untimed preparation and the timed move; a wrong changed count marks the run as
    // errored.
    const auto move = [&](TBatchMode mode) {
        TSqlTable table;
        table.SetDatabase(g_db);
        table.SetTableName(FilesTable(10000));
        table.Open();
        auto dest = BatchStores::Open(path, nullptr);
        TBatchMove m;
        m.Source = &table;
        m.Destination = dest.get();
        m.Mode = mode;
        if (!m.Execute() || m.ChangedCount() != 10000) state.SkipWithError(m.Error().toUtf8().constData());
    };
    for (auto _ : state) {
        state.PauseTiming();
        // The .dbt is removed too, since the dBase table writes its memo texts there.
        for (const char* n : {"/files.db", "/files.dbf", "/files.dbt"}) QFile::remove(dir.path() + QLatin1String(n));
        // For append the same 10,000 rows are copied first, untimed, so the timed append finds an
        // existing table.
        if (append) move(TBatchMode::batCopy);
        state.ResumeTiming();
        move(append ? TBatchMode::batAppend : TBatchMode::batCopy);
    }
    // Labels such as "Paradox append" or "dBase copy".
    state.SetLabel(std::string(paradox ? "Paradox" : "dBase") + (append ? " append" : " copy"));
}

// What both copies pay before they write: every value of the rows read
// through the source data set.
void BM_Source_DataSetRead(benchmark::State& state) {
    for (auto _ : state) {
        TSqlTable table;
        table.SetDatabase(g_db);
        table.SetTableName(QStringLiteral("t03_files"));
        table.Open();
        // Rows are then read by index through RowValue; RecordCount is read once before the loop.
        table.SetWindowRows(64);
        qint64 sum = 0;
        const int n = table.RecordCount();
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < table.FieldCount(); ++c) sum += table.RowValue(r, c).isNull() ? 0 : 1;
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(BM_Source_DataSetRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Dbf_BatchMove)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Dbf_Shapelib)->Unit(benchmark::kMillisecond)->Iterations(3);
// ArgsProduct gives four runs, (0,0), (0,1), (1,0) and (1,1); each repetition is a single
// iteration and only the aggregates are reported.
BENCHMARK(BM_Store_BatchMove10k)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Xlsx_Export)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Xlsx_Libxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);
// Two sizes, 10000 and kDocs rows, each repeated three times with one iteration.
BENCHMARK(BM_Sqlite_BatchMove)->Arg(10000)->Arg(kDocs)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Sqlite_PythonExecutemany)->Arg(10000)->Arg(kDocs)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    // A QCoreApplication is enough here, as nothing in this file shows a dialog.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BuildCatalogue();
    // Called after BuildCatalogue and before the benchmarks that name their tables through
    // FilesTable.
    MakeFilesTables();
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
