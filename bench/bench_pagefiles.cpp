// Copy and move of a document's pages by the main window beside the
// shell's tools doing the same work: 1,000 pages (200 KB each, with a page
// script and a page text) copied into a new directory beside cp and
// sync -f of the target, and moved to another file system (/dev/shm when
// it is one) beside mv and sync -f.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <random>

#include "FMain.h"
#include "PathUnit.h"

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

}  // namespace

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
