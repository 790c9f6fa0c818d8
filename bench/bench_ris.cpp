// The RIS import and export of the catalogue object beside plain SQLite
// doing the same work: importing a file of 5,000 references (authors, abstract,
// keywords) against plain inserts of the same rows in one transaction, and
// exporting 1,000 selected documents of a catalogue of 100,000 as RIS
// against plain reads of the same rows writing the same bytes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "Catalogue.h"
#include "CatalogueDB.h"
#include "CreateTab.h"
#include "ExchangeHooks.h"
#include "FSKey.h"
#include "PathUnit.h"
#include "ScriptedPrompts.h"
#include "SqlDataSet.h"

namespace {

// This is the number of records in the RIS file, and ImportRIS must return exactly this count.
constexpr int kRecords = 5000;
// kSets times kDocsPerSet gives the 100,000 documents of the export catalogue; kSelected draws
// from them are exported.
constexpr int kSets = 1000;
constexpr int kDocsPerSet = 100;
constexpr int kSelected = 1000;

// OK, DONE and ROW all count as success, so one helper checks exec, prepare and step alike; any
// other code prints the connection's message under what and ends the process.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// A catalogue of the shipped tables in a directory of its own.
QString NewCatalogue(QTemporaryDir& dir) {
    // The temporary path is converted by PathUnit::fromNative and given a trailing backslash; this
    // same string goes to SetPath and CreateAll and is returned.
    const QString win = PathUnit::fromNative(dir.path()) + u'\\';
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("build"));
    db.SetPath(win);
    db.Open();
    TCreateTables ct(&db, QStringLiteral(LV_DATA_DIR "/tables.sql"), nullptr);
    // CreateAll must report 14, or the run ends.
    if (ct.CreateAll(win) != 14) std::exit(1);
    return win;
}

// The catalogue object on a catalogue, its tables open as the program
// opens them.
std::unique_ptr<TCatalogue> OpenCatalogue(const QString& tablesDir) {
    auto catalogue = std::make_unique<TCatalogue>();
    // The path is set before Open, and OpenTables runs only on the opened database; failure of
    // either ends the process.
    catalogue->Database->SetPath(tablesDir);
    if (!catalogue->Database->Open() || !catalogue->OpenTables()) std::exit(1);
    return catalogue;
}

// ------------------------------------------------------------------ import

struct Reference {
    std::string dir, title, journal, volume, issue, start, end, year, publisher, abstract;
    std::vector<std::string> authors, keywords;
};

std::vector<Reference> References() {
    std::vector<Reference> refs;
    // The fixed seed 11 makes each call yield the same 5,000 references, so both import benchmarks
    // load identical data.
    std::mt19937 rnd(11);
    for (int i = 1; i <= kRecords; ++i) {
        Reference r;
        const std::string n = std::to_string(i);
        // The references cycle through seven scan boxes: reference 8 gets "E:\scans\box1\doc8\".
        r.dir = "E:\\scans\\box" + std::to_string(i % 7) + "\\doc" + n + "\\";
        r.title = "A title of the reference number " + n + " about the measurement of many things";
        r.journal = "Journal of Things " + std::to_string(rnd() % 300);
        // Volume runs 1 to 80 and issue 1 to 12. Start page runs 1 to 500 and end page 501 to
        // 1000, so the end always follows the start. Year runs 1950 to 2019.
        r.volume = std::to_string(1 + rnd() % 80);
        r.issue = std::to_string(1 + rnd() % 12);
        r.start = std::to_string(1 + rnd() % 500);
        r.end = std::to_string(501 + rnd() % 500);
        r.year = std::to_string(1950 + rnd() % 70);
        r.publisher = "Academia";
        r.abstract = "An abstract of a few lines that says what the reference number " + n + " is about.";
        // Each reference gets three authors and five keywords, drawn from 5,000 and 2,000 values,
        // so repeats can occur.
        for (int a = 0; a < 3; ++a) r.authors.push_back("Surname" + std::to_string(rnd() % 5000) + ", F.");
        for (int k = 0; k < 5; ++k) r.keywords.push_back("keyword" + std::to_string(rnd() % 2000));
        refs.push_back(std::move(r));
    }
    return refs;
}

// Each reference becomes one record from TY to ER, with lines ended by CRLF; Y1 carries the year
// followed by "///", and L4 carries the scan directory.
QByteArray RisFile(const std::vector<Reference>& refs) {
    std::string s;
    for (const Reference& r : refs) {
        s += "TY  - JOUR\r\n";
        for (const std::string& a : r.authors) s += "A1  - " + a + "\r\n";
        s += "T1  - " + r.title + "\r\nJF  - " + r.journal + "\r\nVL  - " + r.volume + "\r\nIS  - " + r.issue +
             "\r\nSP  - " + r.start + "\r\nEP  - " + r.end + "\r\nY1  - " + r.year + "///\r\nPB  - " + r.publisher +
             "\r\nAB  - " + r.abstract + "\r\n";
        for (const std::string& k : r.keywords) s += "KW  - " + k + "\r\n";
        s += "L4  - " + r.dir + "\r\nER  - \r\n";
    }
    return QByteArray::fromStdString(s);
}

// The RIS file is written once. In each iteration, with timing paused, a fresh catalogue is built
// in a new directory, so ImportRIS always fills empty tables and is the only call timed.
void BM_Import_Catalogue(benchmark::State& state) {
    const std::vector<Reference> refs = References();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/lv-bench-XXXXXX"));
    QFile f(dir.filePath(QStringLiteral("refs.ris")));
    f.open(QIODevice::WriteOnly);
    f.write(RisFile(refs));
    f.close();
    const QString file = PathUnit::fromNative(f.fileName());
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir tables(QDir::tempPath() + QStringLiteral("/lv-bench-XXXXXX"));
        auto catalogue = OpenCatalogue(NewCatalogue(tables));
        catalogue->NewSet();
        ScriptedPrompts sp;
        // One IdOK is scripted for a message box during the import; sp lives until the end of the
        // iteration.
        sp.Message(Prompt::IdOK);
        state.ResumeTiming();
        // Importing any count other than kRecords ends the run.
        if (catalogue->ImportRIS(file, TRISImportHooks()) != kRecords) std::exit(1);
        state.PauseTiming();
        // The catalogue is closed here with timing paused, so closing it is not measured; tables,
        // declared earlier, removes the directory afterwards.
        catalogue.reset();
        state.ResumeTiming();
    }
}

// Each iteration uses the same fresh catalogue but writes it with raw SQLite; the timed part runs
// from BEGIN to COMMIT, one transaction for all rows.
void BM_Import_Plain(benchmark::State& state) {
    const std::vector<Reference> refs = References();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir tables(QDir::tempPath() + QStringLiteral("/lv-bench-XXXXXX"));
        NewCatalogue(tables);
        sqlite3* db = nullptr;
        sqlite3_open((tables.path() + u'/' + TDatabase::DatabaseFileName).toUtf8().constData(), &db);
        state.ResumeTiming();
        Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        // In the empty tables the set and the disk get id 1, which the document INSERT below
        // writes as Id_01 and Id_02.
        sqlite3_exec(db, "INSERT INTO t01_set (SetName_01) VALUES ('')", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "INSERT INTO t02_disk (Driver_02, Label_02) VALUES ('E:', '')", nullptr, nullptr, nullptr);
        sqlite3_stmt* doc = nullptr;
        sqlite3_stmt* au = nullptr;
        // The ten placeholders are bound in the order dir, title, journal, volume, issue, start,
        // end, year, publisher, abstract; the date is fixed and FullName_03 is NULL.
        Check(sqlite3_prepare_v2(db,
                                 "INSERT INTO t03_files (Id_01, Id_02, Directory_03, Date_03, Title_03, Periodical_03, "
                                 "Volume_03, Issue_03, StartPage_03, EndPage_03, Year_03, Publisher_03, Comment_03, "
                                 "FullName_03, IsEditor_03) VALUES (1, 1, ?, '2024-01-01', ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, 0)",
                                 -1, &doc, nullptr),
              db, "prepare");
        Check(sqlite3_prepare_v2(db, "INSERT INTO t06_author (Id_03, Id_06, Author_06) VALUES (?, ?, ?)", -1, &au, nullptr),
              db, "prepare");
        // SQLITE_TRANSIENT makes SQLite copy the text at bind time, so the strings need not
        // outlive the step.
        auto text = [](sqlite3_stmt* s, int i, const std::string& t) { sqlite3_bind_text(s, i, t.c_str(), -1, SQLITE_TRANSIENT); };
        for (const Reference& r : refs) {
            text(doc, 1, r.dir);
            text(doc, 2, r.title);
            text(doc, 3, r.journal);
            text(doc, 4, r.volume);
            text(doc, 5, r.issue);
            text(doc, 6, r.start);
            text(doc, 7, r.end);
            text(doc, 8, r.year);
            text(doc, 9, r.publisher);
            text(doc, 10, r.abstract);
            Check(sqlite3_step(doc), db, "insert");
            // reset readies the statement for the next row; bindings are kept until the next binds
            // overwrite them.
            sqlite3_reset(doc);
            // The new document's rowid becomes Id_03 of its authors; the reset above does not
            // change it.
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            for (int a = 0; a < static_cast<int>(r.authors.size()); ++a) {
                sqlite3_bind_int64(au, 1, id);
                // Id_06 is the author's position, 0 to 2, which keeps the RIS order.
                sqlite3_bind_int(au, 2, a);
                text(au, 3, r.authors[a]);
                Check(sqlite3_step(au), db, "author");
                sqlite3_reset(au);
            }
        }
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        state.PauseTiming();
        // Finalising and closing are not timed.
        sqlite3_finalize(doc);
        sqlite3_finalize(au);
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// ------------------------------------------------------------------ export

QTemporaryDir* g_big = nullptr;
// Set together with g_big by BuildBigCatalogue: the first export benchmark to run builds the
// catalogue, the other reuses it, and main deletes g_big at the end.
QString g_bigWin;
std::vector<int> g_selected;  // Id_03 of the selected documents

// Builds 1,000 sets of 100 documents, each with three authors, five keywords and two phrases,
// inserted in one transaction into the fresh catalogue's file.
void BuildBigCatalogue() {
    g_big = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/lv-bench-XXXXXX"));
    g_bigWin = NewCatalogue(*g_big);
    sqlite3* db = nullptr;
    sqlite3_open((g_big->path() + u'/' + TDatabase::DatabaseFileName).toUtf8().constData(), &db);
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    // Prepares a statement or exits, using the SQL text itself as the error label.
    auto prep = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, sql);
        return s;
    };
    sqlite3_stmt* set = prep("INSERT INTO t01_set (SetName_01, Year_01) VALUES (?, ?)");
    // The six placeholders are set id, name, journal, title, directory and comment. Every document
    // shares year 1999, volume, issue, pages, publisher, raster type JPG and the date, and Id_02
    // is 1.
    sqlite3_stmt* doc = prep(
        "INSERT INTO t03_files (Id_01, Id_02, Name_03, Periodical_03, Year_03, Volume_03, Issue_03, StartPage_03, "
        "EndPage_03, Title_03, Publisher_03, Directory_03, RastrType_03, Comment_03, Date_03) VALUES (?, 1, ?, ?, "
        "'1999', '12', '3', '101', '140', ?, 'Publisher', ?, 'JPG', ?, '2023-01-02')");
    sqlite3_stmt* kw = prep("INSERT INTO t04_keywords VALUES (?, ?)");
    sqlite3_stmt* ph = prep("INSERT INTO t05_phrases VALUES (?, ?)");
    sqlite3_stmt* au = prep("INSERT INTO t06_author VALUES (?, ?, ?)");
    // This single disk row gets id 1 in the empty table, matching the fixed Id_02.
    sqlite3_exec(db, "INSERT INTO t02_disk (Driver_02, Label_02) VALUES ('E:', 'DISK1')", nullptr, nullptr, nullptr);
    auto text = [](sqlite3_stmt* s, int i, const std::string& t) { sqlite3_bind_text(s, i, t.c_str(), -1, SQLITE_TRANSIENT); };
    auto run = [&](sqlite3_stmt* s) {
        Check(sqlite3_step(s), db, "insert");
        sqlite3_reset(s);
    };
    // Seed 7 keeps the catalogue identical between runs.
    std::mt19937 rnd(7);
    for (int s = 1; s <= kSets; ++s) {
        text(set, 1, "Set number " + std::to_string(s));
        sqlite3_bind_int(set, 2, 1990 + s % 30);
        run(set);
        for (int k = 0; k < kDocsPerSet; ++k) {
            // id must equal the rowid the document receives, since id is bound as Id_03 of the
            // child rows. Documents inserted in order into an empty table match it: set 3 with k 4
            // gives 205.
            const int id = (s - 1) * kDocsPerSet + k + 1;
            const std::string n = std::to_string(id);
            sqlite3_bind_int(doc, 1, s);
            text(doc, 2, "Author" + std::to_string(rnd() % 5000) + " " + n);
            text(doc, 3, "Journal of Things " + std::to_string(rnd() % 300));
            text(doc, 4, "A title of the document number " + n + " about the measurement of many things");
            text(doc, 5, "E:\\scans\\set" + std::to_string(s) + "\\doc" + n + "\\");
            // The abstract holds a CRLF, which the plain export flattens to one line.
            text(doc, 6, "An abstract of the document number " + n + ".\r\nA second line of the abstract.");
            run(doc);
            for (int a = 0; a < 3; ++a) {
                sqlite3_bind_int(au, 1, id);
                sqlite3_bind_int(au, 2, a);
                text(au, 3, "Surname" + std::to_string(rnd() % 5000) + ", F.");
                run(au);
            }
            for (int w = 0; w < 5; ++w) {
                sqlite3_bind_int(kw, 1, id);
                // Keyword w is drawn from its own band of 400: w 2 gives keyword800 to
                // keyword1199, so a document's five keywords never repeat.
                text(kw, 2, "keyword" + std::to_string(w * 400 + rnd() % 400));
                run(kw);
            }
            for (int p = 0; p < 2; ++p) {
                sqlite3_bind_int(ph, 1, id);
                // The same scheme with bands of 250 keeps the two phrases of a document different.
                text(ph, 2, "phrase of words " + std::to_string(p * 250 + rnd() % 250));
                run(ph);
            }
        }
    }
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    for (sqlite3_stmt* st : {set, doc, kw, ph, au}) sqlite3_finalize(st);
    sqlite3_close(db);
    // Seed 3 draws ids from 1 to 100,000; draws are kept as drawn, so an id can appear more than
    // once.
    std::mt19937 pick(3);
    while (static_cast<int>(g_selected.size()) < kSelected) g_selected.push_back(1 + static_cast<int>(pick() % (kSets * kDocsPerSet)));
}

// The catalogue is opened once, outside the loop. Keys use set (id - 1) / 100 + 1 and disk 1, so
// id 205 gives set 3, as the build laid them out.
void BM_Export_Catalogue(benchmark::State& state) {
    if (!g_big) BuildBigCatalogue();
    auto catalogue = OpenCatalogue(g_bigWin);
    TExportRequest request;
    for (int id : g_selected) request.Keys << MakeFSKey((id - 1) / kDocsPerSet + 1, 1, id);
    QTemporaryDir out(QDir::tempPath() + QStringLiteral("/lv-bench-XXXXXX"));
    request.FileSetting = PathUnit::fromNative(out.filePath(QStringLiteral("out.ris")));
    for (auto _ : state) {
        // The previous output is removed, so each export writes a new file.
        QFile::remove(out.filePath(QStringLiteral("out.ris")));
        ScriptedPrompts sp;
        sp.Message(Prompt::IdOK);
        // The export must report kSelected documents and use up every scripted answer.
        if (catalogue->ExportDocuments(request, TExportHooks()) != kSelected || sp.Pending() != 0) std::exit(1);
    }
    // The size of the last file written is reported as a counter.
    state.counters["bytes"] = static_cast<double>(QFile(out.filePath(QStringLiteral("out.ris"))).size());
}

// Statements are prepared once. Each iteration reads the selected documents, builds the RIS text
// in memory, then writes it with one fwrite.
void BM_Export_Plain(benchmark::State& state) {
    if (!g_big) BuildBigCatalogue();
    sqlite3* db = nullptr;
    sqlite3_open((g_big->path() + u'/' + TDatabase::DatabaseFileName).toUtf8().constData(), &db);
    auto prep = [&](const char* sql) {
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db, sql);
        return s;
    };
    sqlite3_stmt* doc = prep(
        "SELECT Year_03, Title_03, Periodical_03, Volume_03, Issue_03, StartPage_03, EndPage_03, Publisher_03, "
        "Comment_03, Directory_03, RastrType_03 FROM t03_files WHERE Id_03=?");
    sqlite3_stmt* au = prep("SELECT Author_06 FROM t06_author WHERE Id_03=? ORDER BY Id_06");
    sqlite3_stmt* kw = prep("SELECT Keyword_04 FROM t04_keywords WHERE Id_03=? ORDER BY Keyword_04");
    sqlite3_stmt* ph = prep("SELECT Phrase_05 FROM t05_phrases WHERE Id_03=? ORDER BY Phrase_05");
    QTemporaryDir out(QDir::tempPath() + QStringLiteral("/lv-bench-XXXXXX"));
    const std::string file = out.filePath(QStringLiteral("plain.ris")).toStdString();
    auto col = [](sqlite3_stmt* s, int i) {
        const unsigned char* t = sqlite3_column_text(s, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    for (auto _ : state) {
        std::string s;
        for (int id : g_selected) {
            sqlite3_bind_int(doc, 1, id);
            Check(sqlite3_step(doc), db, "doc");
            // Each record opens with a CRLF, so the text starts with an empty line and each record
            // follows the previous ER line.
            s += "\r\nTY  - GEN";
            sqlite3_bind_int(au, 1, id);
            while (sqlite3_step(au) == SQLITE_ROW) s += "\r\nA1  - " + col(au, 0);
            sqlite3_reset(au);
            // tags[i] names doc column i for columns 0 to 8; columns 9 and 10, directory and
            // raster type, go into AV.
            const char* tags[] = {"Y1", "T1", "JF", "VL", "IS", "SP", "EP", "PB", "N1"};
            for (int i = 0; i < 9; ++i) {
                std::string v = col(doc, i);
                if (i == 8) {  // a memo as one line
                    // Each CRLF becomes one space: the CR is erased and the LF, now at p, is
                    // overwritten, so "a.\r\nB" becomes "a. B".
                    for (size_t p; (p = v.find("\r\n")) != std::string::npos;) v.erase(p, 1)[p] = ' ';
                }
                // Empty columns, including NULLs read as "", write no line.
                if (!v.empty()) s += std::string("\r\n") + tags[i] + "  - " + v;
            }
            for (sqlite3_stmt* d : {kw, ph}) {
                // Keywords and phrases both go out as KW lines, each list in alphabetical order.
                sqlite3_bind_int(d, 1, id);
                while (sqlite3_step(d) == SQLITE_ROW) s += "\r\nKW  - " + col(d, 0);
                sqlite3_reset(d);
            }
            // AV is written as "directory: raster type"; doc is reset only after these last two
            // columns are read.
            s += "\r\nAV  - " + col(doc, 9) + ": " + col(doc, 10) + "\r\nER  -\r\n";
            sqlite3_reset(doc);
        }
        FILE* f = fopen(file.c_str(), "wb");
        fwrite(s.data(), 1, s.size(), f);
        fclose(f);
    }
    for (sqlite3_stmt* st : {doc, au, kw, ph}) sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace

// Iterations(1) runs each body once, since each import iteration builds a whole catalogue.
BENCHMARK(BM_Import_Catalogue)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Import_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Export_Catalogue)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Export_Plain)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // The offscreen platform is used only when no platform is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deleting g_big removes the big catalogue's directory after every benchmark has run.
    delete g_big;
    return 0;
}
