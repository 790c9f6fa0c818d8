// Copy and move of a document's pages by the main window beside the
// shell's tools doing the same work: 1,000 pages (200 KB each, with a page
// script and a page text) copied into a new directory beside cp and
// sync -f of the target, and moved to another file system (/dev/shm when
// it is one) beside mv and sync -f; and the import of a list of 10,000
// files as documents beside plain inserts of the same rows in one
// transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <random>

#include "CreateTab.h"
#include "FMain.h"
#include "PathUnit.h"
#include "ScriptedPrompts.h"
#include "SqlDataSet.h"

namespace {

constexpr int kPages = 1000;

void Fill(const QString& dir) {
    std::mt19937 rnd(7);
    QByteArray page(200 * 1024, Qt::Uninitialized);
    for (int i = 0; i < kPages; ++i) {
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

void BM_CopyFiles(benchmark::State& state) {
    QTemporaryDir src, work;
    Fill(src.path());
    TFormMain form;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString dst = work.path() + QStringLiteral("/c%1").arg(round++);
        QDir().mkpath(dst);
        state.ResumeTiming();
        if (CopyAll(form, src.path(), dst, false) != 3 * kPages) std::exit(1);
        state.PauseTiming();
        QDir(dst).removeRecursively();
        state.ResumeTiming();
    }
}

void BM_CpAndSync(benchmark::State& state) {
    QTemporaryDir src, work;
    Fill(src.path());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString dst = work.path() + QStringLiteral("/c%1").arg(round++);
        QDir().mkpath(dst);
        state.ResumeTiming();
        Shell(QStringLiteral("cp -n '%1'/* '%2'/ && sync -f '%2'").arg(src.path(), dst));
        state.PauseTiming();
        QDir(dst).removeRecursively();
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
QStringList ListedFiles(QTemporaryDir& dir) {
    QStringList names;
    for (int i = 0; i < kListed; ++i) {
        const QString name = dir.path() + QStringLiteral("/f%1.pdf").arg(i, 5, 10, QLatin1Char('0'));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly)) std::exit(1);
        names << name;
    }
    return names;
}

void BM_ImportFileList(benchmark::State& state) {
    QTemporaryDir files;
    const QStringList names = ListedFiles(files);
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
        if (form->ImportFileList(listFile) != kListed) std::exit(1);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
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

}  // namespace

BENCHMARK(BM_ImportFileList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpAndSync)->Unit(benchmark::kMillisecond)->Iterations(3);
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
