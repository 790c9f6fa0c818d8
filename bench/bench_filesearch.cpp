// The file search and its result list at two sizes, so that growth shows:
// "*.jpg" over 100,000 and 200,000 files (folders of 100 under folders of
// 100), the tree walk, the search and the list's items, beside find(1)
// printing time, size and path with -iname; and "Invert selection" over
// 20,000 and 40,000 items with every second one selected, beside the same
// flags flipped plainly and handed to a plain QListView.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QProcess>
#include <QSet>
#include <QStringListModel>
#include <QTemporaryDir>

#include "FResultList.h"
#include "FileSearch.h"
#include "OffscreenNotes.h"
#include "PathUnit.h"

namespace {

constexpr int kFilesPerFolder = 100;

QTemporaryDir* g_dir = nullptr;

QString Tree(int files) { return g_dir->filePath(QStringLiteral("tree%1").arg(files)); }

// Made when a benchmark first asks for it, so that a filtered run makes
// only what it uses.
void BuildTree(int files) {
    static QSet<int> built;
    if (built.contains(files)) return;
    built.insert(files);
    const QString root = Tree(files);
    for (int d = 0; d < files / kFilesPerFolder; ++d) {
        const QString folder = root + QStringLiteral("/top%1/f%2").arg(d / 100).arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            QFile f(folder + QStringLiteral("/Page%1.JPG").arg(i));
            if (!f.open(QIODevice::WriteOnly)) std::exit(1);
        }
    }
}

// What the user waits for between typing the mask and seeing the list.
void BM_FileSearch(benchmark::State& state) {
    const int n = int(state.range(0));
    BuildTree(n);
    const QString root = PathUnit::fromNative(Tree(n));
    for (auto _ : state) {
        QStringList dirs;
        TFileList files;
        if (!GetDirectoryTree(root, dirs) || !FindFilesInDirs(QStringLiteral("*.jpg"), 63, &dirs, files)) std::exit(1);
        if (files.size() != n) std::exit(1);
        TFormResultList list;
        list.SetItems(files, QStringLiteral("List of files"), true);
        benchmark::DoNotOptimize(list.Items().data());
    }
}

void BM_FileSearch_Find(benchmark::State& state) {
    BuildTree(int(state.range(0)));
    const QString root = Tree(int(state.range(0)));
    for (auto _ : state) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("*.jpg"),
                                            QStringLiteral("-printf"), QStringLiteral("%T@ %s %p\n")});
        find.waitForFinished(-1);
    }
}

// Both in each round, one right after the other, so that a busy machine
// weighs on both alike: the ratio of their summed times.
void BM_FileSearch_RatioToFind(benchmark::State& state) {
    const int n = int(state.range(0));
    BuildTree(n);
    const QString root = PathUnit::fromNative(Tree(n));
    double ours = 0, plain = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QStringList dirs;
        TFileList files;
        if (!GetDirectoryTree(root, dirs) || !FindFilesInDirs(QStringLiteral("*.jpg"), 63, &dirs, files)) std::exit(1);
        {
            TFormResultList list;
            list.SetItems(files, QStringLiteral("List of files"), true);
        }
        files.clear();
        ours += double(t.nsecsElapsed());
        t.restart();
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {Tree(n), QStringLiteral("-iname"), QStringLiteral("*.jpg"),
                                            QStringLiteral("-printf"), QStringLiteral("%T@ %s %p\n")});
        find.waitForFinished(-1);
        plain += double(t.nsecsElapsed());
    }
    state.counters["ratio"] = ours / plain;
}

QList<int> EverySecond(int n) {
    QList<int> rows;
    for (int i = 0; i < n; i += 2) rows << i;
    return rows;
}

void BM_InvertSelection(benchmark::State& state) {
    const int n = int(state.range(0));
    TFileList items;
    for (int i = 0; i < n; ++i) items.append({QStringLiteral("Z:\\scans\\p%1.jpg").arg(i, 6, 10, QLatin1Char('0')), {}});
    TFormResultList list;
    list.SetItems(items, QStringLiteral("List of files"), true);
    list.show();
    for (auto _ : state) {
        state.PauseTiming();
        list.SetSelectedRows(EverySecond(n));
        state.ResumeTiming();
        list.I_InvertSel1Click();
        QApplication::processEvents();
        if (list.SelectedRows().size() != n / 2) std::exit(1);
    }
}

// The same inversion done plainly: the flags flipped in a vector, their runs
// handed to a plain QListView's selection model at once.
void BM_InvertSelection_Plain(benchmark::State& state) {
    const int n = int(state.range(0));
    QStringList names;
    for (int i = 0; i < n; ++i) names << QStringLiteral("Z:\\scans\\p%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
    QStringListModel model(names);
    QListView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setUniformItemSizes(true);
    view.show();
    QItemSelectionModel* selection = view.selectionModel();
    for (auto _ : state) {
        state.PauseTiming();
        QItemSelection every;
        for (int i = 0; i < n; i += 2) every.select(model.index(i), model.index(i));
        selection->clearSelection();
        selection->select(every, QItemSelectionModel::Select);
        state.ResumeTiming();
        std::vector<bool> selected(n, false);
        for (const QItemSelectionRange& r : selection->selection())
            for (int i = r.top(); i <= r.bottom(); ++i) selected[i] = true;
        QItemSelection inverted;
        for (int i = 0; i < n;) {
            if (selected[i]) { ++i; continue; }
            int j = i;
            while (j + 1 < n && !selected[j + 1]) ++j;
            inverted.select(model.index(i), model.index(j));
            i = j + 1;
        }
        selection->clearSelection();
        selection->select(inverted, QItemSelectionModel::Select);
        QApplication::processEvents();
        if (selection->selection().size() != n / 2) std::exit(1);
    }
}

BENCHMARK(BM_FileSearch)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileSearch_Find)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileSearch_RatioToFind)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertSelection)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertSelection_Plain)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietOffscreenNotes();
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
