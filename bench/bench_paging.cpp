// Paging through a document in the image window (offscreen): the time to the
// first page and per Next, at 1/1 with 100 % and 25 % zoom and with a page
// script turning every page, beside PageDecoder::DecodePage on the same
// files in the same run; the resident memory after 10 and after all pages.
// The pages are A4 at 600 dpi, colour JPEG and bilevel G4 TIFF: a few made
// here and linked under 300 names (LV_PAGING_PAGES sets another count).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <fstream>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include "FImPanel.h"
#include "FImages.h"
#include "PageDecoder.h"
#include "PageFiles.h"
#include "PageList.h"
#include "PathUnit.h"
#include "PageWidgets.h"

namespace {

int pageCount() {
    const int n = qEnvironmentVariableIntValue("LV_PAGING_PAGES");
    return n > 1 ? n : 300;
}


long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        std::string rest;
        std::getline(status, rest);
    }
    return 0;
}

// The page directories, made once: three pages of each kind under many names.
struct Pages {
    QTemporaryDir dir;
    QString jpeg, tiff;  // Windows-form directories
    QStringList jpegFiles, tiffFiles;  // native files

    Pages() {
        for (const char* kind : {"jpg", "tif"}) QDir(dir.path()).mkdir(QLatin1String(kind));
        const QString jpegDir = dir.path() + QStringLiteral("/jpg/"), tiffDir = dir.path() + QStringLiteral("/tif/");
        QStringList jpegSources, tiffSources;
        for (int i = 0; i < 3; ++i) {
            const QImage page = PageFiles::ScannedPage(i);
            jpegSources << PageFiles::WriteJpeg(jpegDir + QStringLiteral("src%1.jpeg").arg(i), page, PageFiles::JpegKind::Rgb, 85);
            tiffSources << PageFiles::WriteTiff(tiffDir + QStringLiteral("src%1.tiff").arg(i), page, PageFiles::TiffKind::BilevelG4);
        }
        for (int i = 0; i < pageCount(); ++i) {
            const QString name = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
            jpegFiles << jpegDir + name + QStringLiteral(".jpg");
            tiffFiles << tiffDir + name + QStringLiteral(".tif");
            ::link(jpegSources[i % 3].toLocal8Bit().constData(), jpegFiles.last().toLocal8Bit().constData());
            ::link(tiffSources[i % 3].toLocal8Bit().constData(), tiffFiles.last().toLocal8Bit().constData());
        }
        jpeg = PathUnit::fromNative(jpegDir);
        tiff = PathUnit::fromNative(tiffDir);
    }
    void Scripts(bool turned) {
        for (const QStringList* files : {&jpegFiles, &tiffFiles})
            for (const QString& f : *files) {
                const QString script = PageList::CompanionFile(f, QStringLiteral("scr"));
                if (!turned) {
                    QFile::remove(script);
                    continue;
                }
                QFile out(script);
                out.open(QIODevice::WriteOnly);
                out.write("Rotate=rtClock\r\n");
            }
    }
};

Pages& pages() {
    static Pages p;
    return p;
}


struct Viewer {
    TFormImages window;
    TFormImPanel* panel;
    bool tiff;
    Viewer(bool tiff, int percent, bool open = true) : tiff(tiff) {
        window.resize(1000, 800);
        panel = FormImPanel;
        panel->ComboSize->setCurrentIndex(0);
        panel->ComboPrc->setCurrentText(QString::number(percent));
        if (open) Open();
    }
    // The directory opens on its first page.
    void Open() {
        window.ShowPagesQuiet(tiff ? pages().tiff : pages().jpeg, tiff ? QStringLiteral("TIF") : QStringLiteral("JPG"),
                              nullptr);
    }
};

// args: 0 JPEG / 1 TIFF, rotation asked of the decoder (a bilevel TIFF
// page is turned while it is decoded)
void BM_Decoder(benchmark::State& state) {
    const QStringList& files = state.range(0) ? pages().tiffFiles : pages().jpegFiles;
    const QString type = state.range(0) ? QStringLiteral("TIF") : QStringLiteral("JPG");
    int i = 0;
    for (auto _ : state) {
        PageDecoder::Result r = PageDecoder::DecodePage(files[i++ % files.size()], type, 1, int(state.range(1)));
        benchmark::DoNotOptimize(r.image.constBits());
    }
}

// args: kind, zoom percent, turned by script
void BM_FirstPage(benchmark::State& state) {
    pages().Scripts(state.range(2) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto viewer = std::make_unique<Viewer>(state.range(0) != 0, int(state.range(1)), false);
        state.ResumeTiming();
        viewer->Open();
        state.PauseTiming();
        viewer.reset();
        state.ResumeTiming();
    }
}

// args: kind, zoom percent, turned by script, pause before each Next (ms)
void BM_Next(benchmark::State& state) {
    pages().Scripts(state.range(2) != 0);
    Viewer viewer(state.range(0) != 0, int(state.range(1)));
    viewer.panel->BtnFirstClick(viewer.panel->BtnFirst);
    for (auto _ : state) {
        if (state.range(3) > 0) {
            state.PauseTiming();
            QThread::msleep(ulong(state.range(3)));
            state.ResumeTiming();
        }
        viewer.panel->BtnNextClick(viewer.panel->BtnNext);
    }
}

// Resident memory after 10 pages and after every page, paging with Next.
void BM_Memory(benchmark::State& state) {
    pages().Scripts(false);
    for (auto _ : state) {
        Viewer viewer(state.range(0) != 0, 100);
        viewer.panel->BtnFirstClick(viewer.panel->BtnFirst);
        for (int i = 1; i < 10; ++i) viewer.panel->BtnNextClick(viewer.panel->BtnNext);
        state.counters["rss_10_MB"] = double(residentKb()) / 1024.0;
        for (int i = 10; i < pageCount(); ++i) viewer.panel->BtnNextClick(viewer.panel->BtnNext);
        state.counters["rss_all_MB"] = double(residentKb()) / 1024.0;
    }
}

}  // namespace

BENCHMARK(BM_Decoder)->ArgNames({"tiff", "rotation"})->Args({0, 0})->Args({1, 0})->Args({1, 2})->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FirstPage)
    ->ArgNames({"tiff", "zoom", "turned"})
    ->Args({0, 100, 0})->Args({0, 25, 0})->Args({0, 100, 1})->Args({1, 100, 0})->Args({1, 100, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Next)
    ->ArgNames({"tiff", "zoom", "turned", "pause_ms"})
    ->Args({0, 100, 0, 0})->Args({0, 25, 0, 0})->Args({0, 100, 1, 0})
    ->Args({1, 100, 0, 0})->Args({1, 25, 0, 0})->Args({1, 100, 1, 0})
    ->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// A reader who looks at each page a moment: the pauses are not timed.
BENCHMARK(BM_Next)
    ->ArgNames({"tiff", "zoom", "turned", "pause_ms"})
    ->Args({0, 100, 0, 300})->Args({0, 100, 1, 800})->Args({1, 100, 0, 300})->Args({1, 100, 1, 300})
    ->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();
BENCHMARK(BM_Memory)->ArgNames({"tiff"})->Args({0})->Args({1})->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
