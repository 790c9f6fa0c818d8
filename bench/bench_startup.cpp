// The main window's start-up, from its first activation to the first
// document shown, on a catalogue of 999,999 documents (the most that
// six-digit ids allow) beside an empty catalogue and one of a single set
// of 100 documents (what the window shows first is the same set of 100
// documents as in the large one). The start-up asks for
// the data directory (answered with OK) and nothing else: the machine has
// run the program before.
//
// "/shown:1" shows the window before the start-up and lets it paint the
// first document afterwards; "/shown:0" times the start-up alone.
//
// The large catalogue is made once with plain inserts in one transaction;
// LV_BENCH_DIR keeps it (and reuses it on the next run).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <random>
#include <string>

#include "AppDirs.h"
#include "CatalogueFields.h"
#include "CreateTab.h"
#include "FMain.h"
#include "OffscreenNotes.h"
#include "PathUnit.h"
#include "ProcessState.h"
#include "Registry.h"
#include "PrivateHome.h"
#include "ScriptedPrompts.h"
#include "SqlDataSet.h"

namespace {

constexpr int kDocuments = 999999;
constexpr int kDocsPerSet = 100;
constexpr int kDisks = 20;

QTemporaryDir* g_temp = nullptr;
QString g_program;                  // the program folder (stored form)
// Data directories (stored form) by catalogue: empty, one set, large.
QString g_data[3];
int g_first[3] = {0, 0, 0};  // the document each shows first
const int kCatalogueDocuments[3] = {0, kDocsPerSet, kDocuments};

void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void CopyShipped(const char* name, const QString& toDir) {
    const QString to = PathUnit::toNative(toDir) + u'/' + QLatin1String(name);
    QFile::remove(to);
    if (!QFile::copy(QStringLiteral(LV_DATA_DIR "/") + QLatin1String(name), to)) std::exit(1);
}

// A data directory whose "Tables\" holds every table of the script; its
// stored form.
QString DataDirectory(const QString& native) {
    QDir().mkpath(native + QStringLiteral("/Tables"));
    const QString data = PathUnit::fromNative(native) + u'\\';
    const QString tables = data + QStringLiteral("Tables\\");
    if (QFile::exists(TDatabase::DatabaseFileOf(tables))) return data;
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("prepare"));
    db.SetPath(tables);
    if (!db.Open()) std::exit(1);
    TCreateTables ct(&db, g_program + QStringLiteral("tables.sql"), nullptr);
    if (ct.CreateAll(tables) != 14) std::exit(1);
    db.Close();
    return data;
}

// Documents in sets of 100 with an author, a keyword, a phrase and a word
// each.
void Fill(const QString& data, int documents) {
    const std::string file = TDatabase::DatabaseFileOf(data + QStringLiteral("Tables\\")).toStdString();
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM t03_files", -1, &s, nullptr);
        const bool filled = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == documents;
        sqlite3_finalize(s);
        if (filled) {
            sqlite3_close(db);
            return;
        }
    }
    Check(sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr), db,
          "begin");
    auto prep = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, sql);
        return s;
    };
    sqlite3_stmt* set = prep("INSERT INTO t01_set (SetName_01, Year_01, Comment_01) VALUES (?, ?, ?)");
    sqlite3_stmt* disk = prep("INSERT INTO t02_disk (Driver_02, Label_02, ExtInt_02) VALUES ('E:', ?, 0)");
    sqlite3_stmt* doc = prep(
        "INSERT INTO t03_files (Id_01, Id_02, Name_03, Periodical_03, Year_03, Title_03, Directory_03, RastrType_03, "
        "Lng_03, CommLng_03, FullName_03, Date_03) VALUES (?, ?, ?, ?, '1999', ?, ?, 'JPG', 'en', 'en', ?, "
        "'2023-01-02')");
    sqlite3_stmt* kw = prep("INSERT INTO t04_keywords VALUES (?, ?)");
    sqlite3_stmt* ph = prep("INSERT INTO t05_phrases VALUES (?, ?)");
    sqlite3_stmt* au = prep("INSERT INTO t06_author VALUES (?, 0, ?)");
    sqlite3_stmt* wd = prep("INSERT INTO t07_wrds VALUES (?, ?)");
    auto text = [](sqlite3_stmt* s, int i, const std::string& t) {
        sqlite3_bind_text(s, i, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    };
    auto run = [&](sqlite3_stmt* s) {
        Check(sqlite3_step(s), db, "insert");
        sqlite3_reset(s);
    };
    for (int d = 1; d <= kDisks; ++d) {
        text(disk, 1, "DISK" + std::to_string(d));
        run(disk);
    }
    std::mt19937 rnd(7);
    for (int id = 1; id <= documents; ++id) {
        const int s = (id - 1) / kDocsPerSet + 1;
        if ((id - 1) % kDocsPerSet == 0) {
            text(set, 1, "Set number " + std::to_string(s));
            sqlite3_bind_int(set, 2, 1990 + s % 30);
            text(set, 3, "A set of scanned documents, number " + std::to_string(s));
            run(set);
        }
        const std::string n = std::to_string(id);
        const std::string dir = "E:\\scans\\set" + std::to_string(s) + "\\doc" + n + "\\";
        sqlite3_bind_int(doc, 1, s);
        sqlite3_bind_int(doc, 2, 1 + id % kDisks);
        text(doc, 3, "Author" + std::to_string(rnd() % 5000) + " " + n);
        text(doc, 4, "Journal of Things " + std::to_string(rnd() % 300));
        text(doc, 5, "A title of the document number " + n);
        text(doc, 6, dir);
        text(doc, 7, dir + "text.txt");
        run(doc);
        sqlite3_bind_int(au, 1, id);
        text(au, 2, "Surname" + std::to_string(rnd() % 5000) + ", F.");
        run(au);
        sqlite3_bind_int(kw, 1, id);
        text(kw, 2, "keyword" + std::to_string(rnd() % 2000));
        run(kw);
        sqlite3_bind_int(ph, 1, id);
        text(ph, 2, "phrase of words " + std::to_string(rnd() % 500));
        run(ph);
        sqlite3_bind_int(wd, 1, id);
        text(wd, 2, "word" + std::to_string(rnd() % 30000));
        run(wd);
    }
    for (sqlite3_stmt* s : {set, disk, doc, kw, ph, au, wd}) sqlite3_finalize(s);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The first document of the first set in the document table's order.
int FirstDocument(const QString& data) {
    const std::string file = TDatabase::DatabaseFileOf(data + QStringLiteral("Tables\\")).toStdString();
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "SELECT Id_03 FROM t03_files WHERE Id_01 = (SELECT min(Id_01) FROM t01_set) "
                             "ORDER BY Id_01, Id_02, Id_03 LIMIT 1",
                             -1, &s, nullptr),
          db, "first document");
    const int first = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return first;
}

void PrepareMachine() {
    const QString keep = qEnvironmentVariable("LV_BENCH_DIR");
    g_temp = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/lv-bench-XXXXXX"));
    const QString root = keep.isEmpty() ? g_temp->path() : keep;
    QDir().mkpath(root + QStringLiteral("/program"));
    g_program = PathUnit::fromNative(root + QStringLiteral("/program")) + u'\\';
    CopyShipped("tables.sql", g_program);
    CopyShipped("selects.sql", g_program);
    const char* names[3] = {"/empty", "/oneset", "/large"};
    for (int c = 0; c < 3; ++c) {
        g_data[c] = DataDirectory(root + QLatin1String(names[c]));
        Fill(g_data[c], kCatalogueDocuments[c]);
        g_first[c] = FirstDocument(g_data[c]);
    }

    // The maker's key knows the common-files directory, and the start-up
    // notice closes itself.
    RegistryKey key;
    if (!key.Open(RegistryKey::LocalMachine, QStringLiteral("\\Software\\QRX"), true)) std::exit(1);
    key.WriteString(QStringLiteral("CommonPath"), g_program);
    key.WriteInteger(QStringLiteral("AutoCloseInfoForm"), 10);
}

// The application data directory lists the one data directory.
void ListDataDirectory(const QString& data) {
    const QString appData = GetShellFolderPath(CSIDL_LOCAL_APPDATA) + QStringLiteral("Lumivardex\\");
    QDir().mkpath(PathUnit::toNative(appData));
    QFile f(PathUnit::toNative(appData + QStringLiteral("workdirs.ini")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::exit(1);
    f.write(data.toUtf8() + ";bench\r\n");
}

void BM_StartUp(benchmark::State& state) {
    const auto catalogue = static_cast<int>(state.range(0));
    const bool shown = state.range(1) != 0;
    ListDataDirectory(g_data[catalogue]);
    for (auto _ : state) {
        state.PauseTiming();
        ProcessState::ResetAll();
        auto form = std::make_unique<TFormMain>();
        form->ProgramFolder = g_program;
        form->FormCreate();
        if (shown) {
            form->show();
            QCoreApplication::processEvents();
        }
        ScriptedPrompts answers;
        answers.ModalClick(QStringLiteral("BtnOK"));  // the data directory
        state.ResumeTiming();

        const bool started = form->StartUp();
        if (shown) QCoreApplication::processEvents();

        state.PauseTiming();
        const int first = form->TableFile->RecordCount() > 0 ? form->TableFile->FieldByName(Fld::Id_03)->AsInteger() : 0;
        form.reset();
        ProcessState::ResetAll();
        if (!started || answers.Pending() != 0) {
            state.SkipWithError("the start-up did not complete");
            break;
        }
        if (first != g_first[catalogue]) {
            state.SkipWithError(("the first document shown is " + std::to_string(first)).c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["documents"] = kCatalogueDocuments[catalogue];
}

}  // namespace

// catalogue: 0 empty, 1 one set of 100 documents, 2 999,999 documents.
BENCHMARK(BM_StartUp)->ArgNames({"catalogue", "shown"})->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Before Qt reads any of them.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/lv-home-XXXXXX"));
    UsePrivateHome(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivardex"));
    QuietOffscreenNotes();
    ScriptedPrompts::SetFailureHandler([](const QString& m) {
        fprintf(stderr, "unexpected prompt: %s\n", qPrintable(m));
        std::exit(1);
    });
    benchmark::Initialize(&argc, argv);
    PrepareMachine();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_temp;
    return 0;
}
