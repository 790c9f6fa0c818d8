// Copy and move of a document's pages by the main window beside the
// shell's tools doing the same work, at 500 and 2,000 pages (200 KB each,
// with a page script and a page text): the copy and move command as a user
// runs it beside cp -n and sync -f, a move within the file system by the
// command (the record following) and by its routine beside mv -n and
// sync -f, each pair in turns; the routine copying one mask at a
// time beside the same cp; 1,000 pages moved to another file system
// (/dev/shm when it is one) beside mv and sync -f. The import of a list of
// 10,000 files as documents beside plain inserts of the same rows in one
// transaction, and of lists of 1,000 and 4,000 names written in capitals.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <random>

#include "CreateTab.h"
#include "FMain.h"
#include "PathUnit.h"
#include "ScriptedPrompts.h"
#include "SqlDataSet.h"

namespace {

constexpr int kPages = 1000;

void Fill(const QString& dir, int pages = kPages) {
    std::mt19937 rnd(7);
    QByteArray page(200 * 1024, Qt::Uninitialized);
    for (int i = 0; i < pages; ++i) {
        for (char& c : page) c = char(rnd());
        const QString base = dir + QStringLiteral("/p%1").arg(i, 4, 10, QLatin1Char('0'));
        for (const auto& [ext, bytes] : {std::pair{".jpg", page}, std::pair{".scr", QByteArray("Rotate=rtNone\r\n")},
                                         std::pair{".txt", QByteArray(2000, 't')}}) {
            QFile f(base + QLatin1String(ext));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::exit(1);
        }
    }
}

void Shell(const QString& command) {
    if (QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) != 0) std::exit(1);
}

QString Win(const QString& native) { return PathUnit::fromNative(native) + u'\\'; }

int CopyAll(TFormMain& form, const QString& from, const QString& to, bool move) {
    int n = 0;
    for (const char* mask : {"*.scr", "*.jpg", "*.txt"}) n += form.CopyFiles(Win(from), Win(to), QLatin1String(mask), move);
    return n;
}

bool OtherFileSystem(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev != sb.st_dev;
}

// The pages of a document of n pages, made once for every benchmark that
// copies them.
QString Pages(int n) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    auto& dir = made[n];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        Fill(dir->path(), n);
        // On disk before any round, so that no round flushes them.
        Shell(QStringLiteral("sync -f '%1'").arg(dir->path()));
    }
    return dir->path();
}

void BM_CopyFiles(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const QString src = Pages(pages);
    QTemporaryDir work;
    TFormMain form;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString dst = work.path() + QStringLiteral("/c%1").arg(round++);
        QDir().mkpath(dst);
        state.ResumeTiming();
        if (CopyAll(form, src, dst, false) != 3 * pages) std::exit(1);
        state.PauseTiming();
        QDir(dst).removeRecursively();
        Shell(QStringLiteral("sync -f '%1'").arg(work.path()));
        state.ResumeTiming();
    }
}

void BM_CpAndSync(benchmark::State& state) {
    const QString src = Pages(static_cast<int>(state.range(0)));
    QTemporaryDir work;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString dst = work.path() + QStringLiteral("/c%1").arg(round++);
        QDir().mkpath(dst);
        state.ResumeTiming();
        Shell(QStringLiteral("cp -n '%1'/* '%2'/ && sync -f '%2'").arg(src, dst));
        state.PauseTiming();
        QDir(dst).removeRecursively();
        Shell(QStringLiteral("sync -f '%1'").arg(work.path()));
        state.ResumeTiming();
    }
}

// The pages go to /dev/shm and back untimed, so that each round moves them
// across file systems.
template <bool Ours>
void MoveAcross(benchmark::State& state) {
    QTemporaryDir src, shm(QStringLiteral("/dev/shm/lv-bench-XXXXXX"));
    if (!shm.isValid() || !OtherFileSystem(src.path(), shm.path())) {
        state.SkipWithError("/dev/shm is not another file system here");
        return;
    }
    Fill(src.path());
    TFormMain form;
    // The drive table reaches /dev/shm through a link in a directory of ours.
    QTemporaryDir links;
    QFile::link(shm.path(), links.path() + QStringLiteral("/shm"));
    PathUnit::setDrive(u'R', links.path() + QStringLiteral("/shm"));
    const QString there = links.path() + QStringLiteral("/shm");
    for (auto _ : state) {
        if (Ours) {
            for (const char* mask : {"*.scr", "*.jpg", "*.txt"})
                form.CopyFiles(Win(src.path()), QStringLiteral("R:\\"), QLatin1String(mask), true);
        } else {
            Shell(QStringLiteral("mv -n '%1'/* '%2'/ && sync -f '%2'").arg(src.path(), shm.path()));
        }
        state.PauseTiming();
        Shell(QStringLiteral("mv '%1'/* '%2'/").arg(shm.path(), src.path()));
        state.ResumeTiming();
    }
    PathUnit::removeDrive(u'R');
}

// ------------------------------------------------------------------ import

constexpr int kListed = 10000;

QString NewCatalogue(QTemporaryDir& dir) {
    const QString win = PathUnit::fromNative(dir.path()) + u'\\';
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("build"));
    db.SetPath(win);
    db.Open();
    TCreateTables ct(&db, QStringLiteral(LV_DATA_DIR "/tables.sql"), nullptr);
    if (ct.CreateAll(win) != 14) std::exit(1);
    return win;
}

// 10,000 files and the list naming them, one a line, as find writes it.
QStringList ListedFiles(QTemporaryDir& dir, int listed = kListed) {
    QStringList names;
    for (int i = 0; i < listed; ++i) {
        const QString name = dir.path() + QStringLiteral("/f%1.pdf").arg(i, 5, 10, QLatin1Char('0'));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly)) std::exit(1);
        names << name;
    }
    return names;
}

// Rounds of the file-list import of the names, each into a new catalogue.
void ImportRounds(benchmark::State& state, const QTemporaryDir& files, const QStringList& names) {
    QFile list(files.path() + QStringLiteral("/list.txt"));
    list.open(QIODevice::WriteOnly);
    list.write(names.join(u'\n').toUtf8() + '\n');
    list.close();
    const QString listFile = PathUnit::fromNative(list.fileName());
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir tables;
        auto form = std::make_unique<TFormMain>();
        form->DatabaseWords->SetPath(NewCatalogue(tables));
        if (!form->DatabaseWords->Open() || !form->OpenCatalogueTables()) std::exit(1);
        form->Startup = TFormMain::StartupState::Completed;
        form->I_newSetClick();
        ScriptedPrompts sp;
        sp.Message(Prompt::IdOK);
        state.ResumeTiming();
        if (form->ImportFileList(listFile) != names.size()) std::exit(1);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void BM_ImportFileList(benchmark::State& state) {
    QTemporaryDir files;
    ImportRounds(state, files, ListedFiles(files));
}

// A list written on Windows names the files in capitals: each name is
// found in its directory's listing.
void BM_ImportFileListOtherCase(benchmark::State& state) {
    QTemporaryDir files;
    QStringList names = ListedFiles(files, static_cast<int>(state.range(0)));
    for (QString& n : names) n = QFileInfo(n).path() + u'/' + QFileInfo(n).fileName().toUpper();
    ImportRounds(state, files, names);
}

void BM_PlainInserts(benchmark::State& state) {
    QTemporaryDir files;
    const QStringList names = ListedFiles(files);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir tables;
        NewCatalogue(tables);
        sqlite3* db = nullptr;
        sqlite3_open((tables.path() + u'/' + TDatabase::DatabaseFileName).toUtf8().constData(), &db);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "INSERT INTO t01_set (SetName_01) VALUES ('')", nullptr, nullptr, nullptr);
        sqlite3_stmt* doc = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t03_files (Id_01, Directory_03, FullName_03) VALUES (1, ?, ?)", -1, &doc, nullptr);
        for (const QString& n : names) {
            const QByteArray dir = PathUnit::fromNative(QFileInfo(n).path()).toUtf8() + '\\';
            const QByteArray full = PathUnit::fromNative(n).toUtf8();
            sqlite3_bind_text(doc, 1, dir.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(doc, 2, full.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(doc) != SQLITE_DONE) std::exit(1);
            sqlite3_reset(doc);
        }
        sqlite3_finalize(doc);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// ------------------------------------------------------------------ the command

// Copy and move with the bitmaps and the text files ticked, as a user runs
// it on a document of n pages (the three masks in one batch, flushed once,
// and the record stored), and cp -n with sync -f copying the same files,
// in turns within each round: on a shared machine the ratio of a pair is
// steadier than the times. The time shown is ours; the counters give the
// plain tool's time and the ratio, as medians over the rounds.
void BM_CopyCommandBesideCp(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const QString src = Pages(pages);
    QTemporaryDir tables, work;
    TFormMain form;
    form.DatabaseWords->SetPath(NewCatalogue(tables));
    if (!form.DatabaseWords->Open()) std::exit(1);
    QSqlQuery q(form.DatabaseWords->Connection());
    if (!q.exec(QStringLiteral("INSERT INTO t01_set (Id_01, SetName_01) VALUES (1, 'Pages')"))) std::exit(1);
    q.prepare(QStringLiteral("INSERT INTO t03_files (Id_01, Directory_03, RastrType_03, FullName_03) VALUES (1, ?, 'JPG', ?)"));
    q.addBindValue(Win(src));
    q.addBindValue(Win(src) + QStringLiteral("p0000.jpg"));
    if (!q.exec()) std::exit(1);
    q.finish();
    if (!form.OpenCatalogueTables()) std::exit(1);
    form.Startup = TFormMain::StartupState::Completed;
    static int round = 0;
    const auto clear = [&work](const QString& dir) {
        QDir(dir).removeRecursively();
        Shell(QStringLiteral("sync -f '%1'").arg(work.path()));
    };
    for (auto _ : state) {
        double ours = 0, plain = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const QString dst = work.path() + QStringLiteral("/c%1-%2").arg(round).arg(turn);
            QDir().mkpath(dst);
            if ((turn == 0) == (round % 2 == 0)) {
                ScriptedPrompts sp;
                sp.Modal([dst](QDialog* d) {
                    for (const char* box : {"CB_Bitmaps", "CB_Text"})
                        d->findChild<QCheckBox*>(QLatin1String(box))->setChecked(true);
                    d->findChild<QComboBox*>(QStringLiteral("CB_destination"))->setEditText(Win(dst));
                    return int(Prompt::IdOK);
                });
                sp.Message(Prompt::IdOK).Message(Prompt::IdOK);
                QElapsedTimer t;
                t.start();
                form.I_CopymoveClick();
                ours = t.nsecsElapsed() / 1e9;
                if (sp.Pending() != 0) std::exit(1);
            } else {
                QElapsedTimer t;
                t.start();
                Shell(QStringLiteral("cp -n '%1'/* '%2'/ && sync -f '%2'").arg(src, dst));
                plain = t.nsecsElapsed() / 1e9;
            }
            if (QDir(dst).entryList(QDir::Files).size() != 3 * pages) std::exit(1);
            clear(dst);
        }
        ++round;
        state.SetIterationTime(ours);
        state.counters["cp_ms"] = plain * 1000;
        state.counters["ratio"] = ours / plain;
    }
}

// The pages moved by the command's routine between two directories of one
// file system, and mv -n with sync -f moving them, in turns as above.
void BM_MoveWithinBesideMv(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    QTemporaryDir work;
    const QString a = work.path() + QStringLiteral("/a"), b = work.path() + QStringLiteral("/b");
    QDir().mkpath(a);
    QDir().mkpath(b);
    Shell(QStringLiteral("cp '%1'/* '%2'/ && sync -f '%2'").arg(Pages(pages), a));
    TFormMain form;
    static int round = 0;
    for (auto _ : state) {
        double ours = 0, plain = 0;
        for (int turn = 0; turn < 2; ++turn) {
            QElapsedTimer t;
            t.start();
            if ((turn == 0) == (round % 2 == 0)) {
                if (CopyAll(form, a, b, true) != 3 * pages) std::exit(1);
                ours = t.nsecsElapsed() / 1e9;
            } else {
                Shell(QStringLiteral("mv -n '%1'/* '%2'/ && sync -f '%2'").arg(a, b));
                plain = t.nsecsElapsed() / 1e9;
            }
            Shell(QStringLiteral("mv '%1'/* '%2'/ && sync -f '%2'").arg(b, a));
        }
        ++round;
        state.SetIterationTime(ours);
        state.counters["mv_ms"] = plain * 1000;
        state.counters["ratio"] = ours / plain;
    }
}

// Copy and move with every box ticked moving a document of n pages to
// another folder of its file system, the record following, and mv -n with
// sync -f moving the same files, in turns as above; the files (and the
// record) go back untimed after each turn.
void BM_MoveCommandBesideMv(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    QTemporaryDir tables, work;
    const QString a = work.path() + QStringLiteral("/a"), b = work.path() + QStringLiteral("/b");
    QDir().mkpath(a);
    QDir().mkpath(b);
    Shell(QStringLiteral("cp '%1'/* '%2'/ && sync -f '%2'").arg(Pages(pages), a));
    TFormMain form;
    form.DatabaseWords->SetPath(NewCatalogue(tables));
    if (!form.DatabaseWords->Open()) std::exit(1);
    const auto place = [&form, &a] {
        QSqlQuery q(form.DatabaseWords->Connection());
        q.prepare(QStringLiteral("UPDATE t03_files SET Directory_03 = ?, FullName_03 = ?"));
        q.addBindValue(Win(a));
        q.addBindValue(Win(a) + QStringLiteral("p0000.jpg"));
        if (!q.exec()) std::exit(1);
    };
    {
        QSqlQuery q(form.DatabaseWords->Connection());
        if (!q.exec(QStringLiteral("INSERT INTO t01_set (Id_01, SetName_01) VALUES (1, 'Pages')")) ||
            !q.exec(QStringLiteral("INSERT INTO t03_files (Id_01, RastrType_03) VALUES (1, 'JPG')")))
            std::exit(1);
    }
    place();
    if (!form.OpenCatalogueTables()) std::exit(1);
    form.Startup = TFormMain::StartupState::Completed;
    const auto back = [&] {
        Shell(QStringLiteral("mv '%1'/* '%2'/ && sync -f '%2'").arg(b, a));
        if (!form.PostAndCloseTables()) std::exit(1);
        place();
        if (!form.OpenCatalogueTables()) std::exit(1);
    };
    static int round = 0;
    for (auto _ : state) {
        double ours = 0, plain = 0;
        for (int turn = 0; turn < 2; ++turn) {
            QElapsedTimer t;
            if ((turn == 0) == (round % 2 == 0)) {
                ScriptedPrompts sp;
                sp.Modal([&b](QDialog* d) {
                    for (const char* box : {"CB_FileSystem", "CB_Text", "CB_Bitmaps", "CB_TextMove", "CB_BitmapsMove"})
                        d->findChild<QCheckBox*>(QLatin1String(box))->setChecked(true);
                    d->findChild<QComboBox*>(QStringLiteral("CB_destination"))->setEditText(Win(b));
                    return int(Prompt::IdOK);
                });
                sp.Message(Prompt::IdOK).Message(Prompt::IdOK);
                t.start();
                form.I_CopymoveClick();
                ours = t.nsecsElapsed() / 1e9;
                if (sp.Pending() != 0) std::exit(1);
            } else {
                t.start();
                Shell(QStringLiteral("mv -n '%1'/* '%2'/ && sync -f '%2'").arg(a, b));
                plain = t.nsecsElapsed() / 1e9;
            }
            if (QDir(b).entryList(QDir::Files).size() != 3 * pages || !QDir(a).isEmpty()) std::exit(1);
            back();
        }
        ++round;
        state.SetIterationTime(ours);
        state.counters["mv_ms"] = plain * 1000;
        state.counters["ratio"] = ours / plain;
    }
}

}  // namespace

BENCHMARK(BM_CopyCommandBesideCp)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_MoveWithinBesideMv)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_MoveCommandBesideMv)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportFileList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportFileListOtherCase)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
// The machine is shared: the medians of five rounds are compared, at two
// sizes so that growth shows.
BENCHMARK(BM_CopyFiles)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CpAndSync)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(MoveAcross, true)->Name("BM_MoveAcrossFileSystems")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_TEMPLATE(MoveAcross, false)->Name("BM_MvAndSync")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
