// Writing 100,000 documents of t03_files into an outside store: the MS
// Access export (through the SQLite ODBC driver that stands in for Access)
// beside plain ODBC through the same driver and data source, which reads
// the rows with sqlite3, prepares one INSERT, binds and executes it per row
// in one transaction.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AppDirs.h"
#include "BatchMove.h"
#include "OdbcSources.h"
#include "OdbcTable.h"
#include "CatalogueData.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "UMSAccess.h"

using namespace BenchData;

namespace {

// The source database opened in main; every benchmark reads t03_files through it, so it must be
// set before RunSpecifiedBenchmarks starts.
TDatabase* g_db = nullptr;
// Points at main's temporary folder, which holds every target file of the run and the run's
// odbc.ini.
QTemporaryDir* g_out = nullptr;
// Running count shared by all benchmarks and iterations, so every target gets its own name:
// export1.mdb, export2.mdb and so on.
int g_serial = 0;

// The new table "NewTable" in every export; every message answered OK.
class StoreAnswers : public Prompt::Responder {
public:
    // Every message box is answered OK, so an export that asks for confirmation goes on without
    // waiting for a user.
    int MessageBox(const QString&, const QString&, Prompt::DlgType, Prompt::Buttons) override { return Prompt::IdOK; }
    // Returns true and leaves the value untouched, so the caller keeps the text it proposed.
    bool InputQuery(const QString&, const QString&, QString&) override { return true; }
    // File and folder requests all report a cancel (false or an empty folder), so no path is ever
    // chosen by prompting.
    bool OpenFile(const Prompt::FileRequest&, QString&) override { return false; }
    bool OpenFiles(const Prompt::FileRequest&, QStringList&) override { return false; }
    bool SaveFile(const Prompt::FileRequest&, QString&) override { return false; }
    QString SelectFolder(const QString&, const QString&) override { return QString(); }
    // A modal dialog is accepted at once and its accepted result is returned, as if the user had
    // pressed OK.
    int RunModal(QDialog* d) override {
        d->accept();
        return d->result();
    }
};

// The pre-increment makes names start at 1; g_out must already be set, which main does before any
// benchmark runs.
QString NewTarget() {
    return g_out->path() + QStringLiteral("/export%1.mdb").arg(++g_serial);
}

// The source table is opened once outside the loop, so only the export itself is timed; each
// iteration writes a new .mdb.
void BM_ExportToMSAccess(benchmark::State& state) {
    TSqlTable files;
    files.SetDatabase(g_db);
    files.SetTableName(QStringLiteral("t03_files"));
    files.Open();
    // Only the name of the target database component is set here; ExportToMSAccess receives it
    // together with the target path.
    TDatabase access;
    access.SetDatabaseName(QStringLiteral("dbAccess"));
    for (auto _ : state) {
        const QString target = NewTarget();
        // A failed export marks this benchmark as errored instead of ending the process.
        if (!ExportToMSAccess(&files, target, &access, nullptr, nullptr)) state.SkipWithError("export failed");
    }
}

// The export's share that is not writing: the source's cursor over every
// row and field.
void BM_SourceOnly(benchmark::State& state) {
    // Opened once outside the loop, so each iteration times only the walk over the rows.
    TSqlTable files;
    files.SetDatabase(g_db);
    files.SetTableName(QStringLiteral("t03_files"));
    files.Open();
    for (auto _ : state) {
        qint64 n = 0;
        // The count of null fields gives the walk a result; DoNotOptimize keeps the reads from
        // being dropped.
        for (files.First(); !files.Eof(); files.Next())
            for (int i = 0; i < files.FieldCount(); ++i) n += files.Field(i)->Value().isNull();
        benchmark::DoNotOptimize(n);
    }
}
// Three fixed iterations, reported in milliseconds.
BENCHMARK(BM_SourceOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The copy into a new table of an ODBC data source as the MS SQL copy makes
// it: batch move, rows appended to an ODBC table in one transaction. The
// data source is the SQLite driver's, on a new file.
void BM_CopyToOdbcTable(benchmark::State& state) {
    TSqlTable files;
    files.SetDatabase(g_db);
    files.SetTableName(QStringLiteral("t03_files"));
    files.Open();
    for (auto _ : state) {
        const QString target = NewTarget();
        // Each iteration starts from a copy of the empty database; QFile::copy does not overwrite
        // an existing file, which is why every target has a new name.
        QFile::copy(QStringLiteral(LV_DATA_DIR "/NewEmptyDB.mdb"), target);
        // Rewriting the user data source "BenchCopy" every iteration points it at the new file;
        // because main set ODBCINI, the entry goes into the run's own folder.
        OdbcSources::Write(OdbcSources::Scope::User, QStringLiteral("BenchCopy"), QStringLiteral("Driver"), QStringLiteral(LV_ODBC_DRIVER));
        OdbcSources::Write(OdbcSources::Scope::User, QStringLiteral("BenchCopy"), QStringLiteral("Database"), target);
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("BenchCopy"));
        // The connection goes through the data source name, not a connect string as in
        // BM_PlainOdbc.
        db.SetParam(QStringLiteral("ODBC DSN"), QStringLiteral("BenchCopy"));
        db.Open();
        TOdbcTable table;
        table.SetDatabase(&db);
        table.SetTableName(QStringLiteral("NewTable"));
        table.SetAppendOnly(true);
        // The destination wraps both the table and its database; the two callbacks set below
        // decide how the table comes into being.
        TDataSetDestination dest(&table, &db);
        // Maps Integer to INTEGER, Date to DATE and every other type to VARCHAR(255); for fields
        // ID_01 (Integer) and NAME_03 (string) the statement is CREATE TABLE "NewTable" with the
        // quoted ID_01 INTEGER and NAME_03 VARCHAR(255). The error-text argument is ignored.
        dest.CreateTable = [&db](const QList<TFieldDef>& fields, QString*) {
            QStringList cols;
            for (const TFieldDef& f : fields)
                cols << TDatabase::QuoteName(f.name) +
                            (f.type == TFieldType::Integer ? QStringLiteral(" INTEGER")
                                                           : f.type == TFieldType::Date ? QStringLiteral(" DATE") : QStringLiteral(" VARCHAR(255)"));
            return db.ExecSQL(QStringLiteral("CREATE TABLE \"NewTable\" (%1)").arg(cols.join(u',')));
        };
        // Reports the table as absent, so the batch move always creates it; a fresh copy of the
        // empty database has no such table.
        dest.TableExists = [] { return false; };
        TBatchMove move;
        move.Source = &files;
        move.Destination = &dest;
        move.Mode = TBatchMode::batCopy;
        // With AbortOnProblem off the move goes on past bad rows and only counts them; any nonzero
        // count then marks the run as errored.
        move.AbortOnProblem = false;
        if (!move.Execute() || move.ProblemCount() > 0) state.SkipWithError("copy failed");
        // The table is closed before its database.
        table.Close();
        db.Close();
    }
}

// Any failing ODBC call ends the whole process with code 1 after naming the step; SQL_SUCCEEDED
// accepts SQL_SUCCESS and SQL_SUCCESS_WITH_INFO.
void OdbcCheck(SQLRETURN rc, const char* what) {
    if (!SQL_SUCCEEDED(rc)) {
        fprintf(stderr, "ODBC %s failed\n", what);
        std::exit(1);
    }
}

// Plain ODBC: the data source the export registered, pointed at a new file.
void BM_PlainOdbc(benchmark::State& state) {
    // The source is opened read-only once, outside the timed loop.
    sqlite3* src = nullptr;
    Check(sqlite3_open_v2(g_file.c_str(), &src, SQLITE_OPEN_READONLY, nullptr), src, "open");
    for (auto _ : state) {
        const QString target = NewTarget();
        QFile::copy(QStringLiteral(LV_DATA_DIR "/NewEmptyDB.mdb"), target);
        // The connect string names the driver and the file directly, with no data source entry;
        // encodeName gives the path in the local 8-bit encoding.
        const QByteArray connect = "Driver=" + QByteArray(LV_ODBC_DRIVER) + ";Database=" + QFile::encodeName(target) + ";";
        SQLHENV env = SQL_NULL_HENV;
        SQLHDBC dbc = SQL_NULL_HDBC;
        SQLHSTMT st = SQL_NULL_HSTMT;
        OdbcCheck(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), "env");
        // The ODBC 3 version must be set on the environment before a connection handle is
        // allocated from it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        OdbcCheck(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), "dbc");
        OdbcCheck(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connect.constData(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
                  "connect");
        // With autocommit off every INSERT joins one transaction, committed once after the last
        // row.
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        OdbcCheck(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st), "stmt");

        sqlite3_stmt* read = nullptr;
        // The SELECT is prepared before any step so that column names and declared types can be
        // read to build the target table.
        Check(sqlite3_prepare_v2(src, "SELECT * FROM t03_files", -1, &read, nullptr), src, "select");
        const int n = sqlite3_column_count(read);
        // The target gets an extra leading "ID" integer column filled with a running count, so
        // every source column's parameter number is its index plus 2.
        std::string create = "create table \"NewTable\" (\"ID\" integer", insert = "insert into \"NewTable\" (\"ID\"", marks = "?";
        for (int i = 0; i < n; ++i) {
            const char* decl = sqlite3_column_decltype(read, i);
            // For source columns A TEXT and B INTEGER this yields create table "NewTable" ("ID"
            // integer, "A" TEXT, "B" INTEGER) and insert into "NewTable" ("ID", "A", "B") values
            // (?,?,?); a column with no declared type gets none.
            create += std::string(", \"") + sqlite3_column_name(read, i) + "\" " + (decl ? decl : "");
            insert += std::string(", \"") + sqlite3_column_name(read, i) + "\"";
            marks += ",?";
        }
        create += ")";
        insert += ") values (" + marks + ")";
        OdbcCheck(SQLExecDirect(st, (SQLCHAR*)create.c_str(), SQL_NTS), "create");
        OdbcCheck(SQLPrepare(st, (SQLCHAR*)insert.c_str(), SQL_NTS), "prepare");
        // One slot per parameter for each C type; the bound addresses must stay valid until
        // SQLExecute reads them, so the vectors are sized once and never resized.
        std::vector<SQLBIGINT> ints(n + 1);
        std::vector<double> floats(n + 1);
        std::vector<std::string> texts(n + 1);
        std::vector<SQLLEN> lens(n + 1);
        SQLBIGINT id = 0;
        // Parameters are bound again for each row because a column's storage kind can change from
        // row to row with sqlite's dynamic types.
        while (sqlite3_step(read) == SQLITE_ROW) {
            ++id;
            // The length of a fixed-size value is ignored by ODBC; it only has to be something
            // other than SQL_NULL_DATA.
            lens[0] = 0;
            SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &id, 0, &lens[0]);
            for (int i = 0; i < n; ++i) {
                const SQLUSMALLINT p = static_cast<SQLUSMALLINT>(i + 2);
                switch (sqlite3_column_type(read, i)) {
                    case SQLITE_INTEGER:
                        ints[i] = sqlite3_column_int64(read, i);
                        lens[i + 1] = 0;
                        SQLBindParameter(st, p, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &ints[i], 0, &lens[i + 1]);
                        break;
                    case SQLITE_FLOAT:
                        floats[i] = sqlite3_column_double(read, i);
                        lens[i + 1] = 0;
                        SQLBindParameter(st, p, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &floats[i], 0, &lens[i + 1]);
                        break;
                    case SQLITE_NULL:
                        // SQL_NULL_DATA in the length sends NULL, so no data buffer is needed.
                        lens[i + 1] = SQL_NULL_DATA;
                        SQLBindParameter(st, p, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &lens[i + 1]);
                        break;
                    default:
                        // The text is copied because sqlite3's pointer is only valid until the
                        // next step; blobs also land here and are sent as their bytes.
                        texts[i].assign(reinterpret_cast<const char*>(sqlite3_column_text(read, i)), sqlite3_column_bytes(read, i));
                        lens[i + 1] = static_cast<SQLLEN>(texts[i].size());
                        // The length excludes the terminator while the buffer size includes it: a
                        // 5-byte value has length 5 and buffer length 6.
                        SQLBindParameter(st, p, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, texts[i].size() + 1, 0, texts[i].data(),
                                         static_cast<SQLLEN>(texts[i].size() + 1), &lens[i + 1]);
                }
            }
            OdbcCheck(SQLExecute(st), "execute");
        }
        // The read statement is finalized once the last row has been inserted; the connection's
        // transaction is still open.
        sqlite3_finalize(read);
        // The single commit writes all rows inserted since the connection opened.
        OdbcCheck(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), "commit");
        // Handles are released in reverse order of allocation: statement, then connection after
        // disconnecting, then environment.
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    sqlite3_close(src);
}

}  // namespace

// Each runs three fixed iterations, reported in milliseconds.
BENCHMARK(BM_ExportToMSAccess)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyToOdbcTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainOdbc)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // The offscreen platform lets QApplication start without a display, unless the caller already
    // chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir out;
    g_out = &out;
    // The data sources of this run live in its own folder.
    qputenv("ODBCINI", QFile::encodeName(out.path() + QStringLiteral("/odbc.ini")));
    // ODBCSYSINI points at the same folder, so system-level ODBC files are looked for there rather
    // than in the machine's own location.
    qputenv("ODBCSYSINI", QFile::encodeName(out.path()));
    // QApplication is built after the environment is set; benchmark::Initialize then removes its
    // own flags from argv.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    StoreAnswers answers;
    // The responder is installed before any benchmark runs and removed only after all cleanup.
    Prompt::SetResponder(&answers);
    CommonPath = QStringLiteral(LV_DATA_DIR "/");
    BuildCatalogue();
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("kw_database"));
    db.SetPath(g_winDir);
    db.Open();
    // The stack database outlives every benchmark run and is closed only after Shutdown.
    g_db = &db;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db.Close();
    RemoveCatalogue();
    Prompt::SetResponder(nullptr);
    return 0;
}
