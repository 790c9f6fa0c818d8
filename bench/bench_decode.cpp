// Page decoding against the libraries' own command-line tools on the same
// files in the same run: a 6,000 x 8,000 JPEG page at 1/1, 1/4 and 1/8
// beside "djpeg -scale", and an A4 600 dpi bilevel CCITT G4 TIFF beside
// "tiffcp" reading it; and small BMP and TIFF files beside Qt's own image
// reader, where the cost of a call is what counts. The files are made
// here, in a temporary directory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <algorithm>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "PageDecoder.h"
#include "PageFiles.h"

extern char** environ;

namespace {

// A page that looks scanned: paper noise, lines of words made of letter-like
// strokes (about 60 lines of 12 pt text at 600 dpi), and a picture.
QImage ScannedPage(int width, int height, bool colour) {
    QImage img(width, height, colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    img.fill(QColor(245, 242, 235));
    {
        QPainter p(&img);
        const QColor ink(30, 30, 40);
        QRandomGenerator rnd(42);
        const int lineHeight = height / 70, letter = lineHeight / 3, stroke = std::max(2, letter / 6);
        for (int y = height / 12; y < height * 11 / 12; y += lineHeight) {
            int x = width / 10;
            while (x < width * 9 / 10) {
                const int letters = int(rnd.bounded(2, 10));
                for (int i = 0; i < letters; ++i, x += letter) {
                    const int top = y + int(rnd.bounded(lineHeight / 4));
                    p.fillRect(x, top, stroke, y + lineHeight / 2 - top, ink);
                    p.fillRect(x, y + lineHeight / 4, letter * 2 / 3, stroke, ink);
                    if (rnd.bounded(2)) p.fillRect(x + letter / 2, y + lineHeight / 4, stroke, lineHeight / 4, ink);
                    if (rnd.bounded(2)) p.fillRect(x, y + lineHeight / 2 - stroke, letter * 2 / 3, stroke, ink);
                }
                x += letter;
            }
        }
        p.fillRect(width / 6, height / 3, width / 3, height / 8, QColor(120, 60, 30));
    }
    // Scanner noise, so the coder has real work to do.
    QRandomGenerator rnd(7);
    const int channels = colour ? 3 : 1;
    for (int y = 0; y < height; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < width * channels; ++x) row[x] = uchar(qBound(0, int(row[x]) + int(rnd.bounded(17)) - 8, 255));
    }
    return img;
}

struct Files {
    QTemporaryDir dir;
    QString jpeg, tiff, tiffOut, smallBmp, smallTiff;
    Files() {
        smallBmp = PageFiles::WriteQt(dir.filePath(QStringLiteral("small.bmp")), PageFiles::Quadrants(64, 48), "BMP");
        smallTiff = PageFiles::WriteTiff(dir.filePath(QStringLiteral("small.tif")), PageFiles::Quadrants(64, 48),
                                         PageFiles::TiffKind::Rgb8);
        jpeg = PageFiles::WriteJpeg(dir.filePath(QStringLiteral("page.jpg")), ScannedPage(6000, 8000, true),
                                    PageFiles::JpegKind::Rgb, 85);
        tiff = PageFiles::WriteTiff(dir.filePath(QStringLiteral("page.tif")), ScannedPage(4960, 7016, false),
                                    PageFiles::TiffKind::BilevelG4);
        tiffOut = dir.filePath(QStringLiteral("copy.tif"));
    }
};

Files& TheFiles() {
    static Files files;
    return files;
}

// Runs a tool with its output thrown away and waits for it.
void Run(benchmark::State& state, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError("the tool did not run");
    posix_spawn_file_actions_destroy(&actions);
}

// Decoding page after page, as the viewer does (each page's image is
// released before the next is decoded).
void BM_DecodeJpeg(benchmark::State& state) {
    const QString file = TheFiles().jpeg;
    const int divisor = int(state.range(0));
    for (auto _ : state) {
        PageDecoder::Result r = PageDecoder::DecodeJpeg(file, divisor);
        if (!r.ok()) state.SkipWithError(qPrintable(r.error));
        benchmark::DoNotOptimize(r.image.constBits());
    }
}

// The same into fresh memory, as the first page of a run is decoded.
void BM_DecodeJpegFirst(benchmark::State& state) {
    const QString file = TheFiles().jpeg;
    const int divisor = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        PageDecoder::ReleaseCachedMemory();
        state.ResumeTiming();
        PageDecoder::Result r = PageDecoder::DecodeJpeg(file, divisor);
        if (!r.ok()) state.SkipWithError(qPrintable(r.error));
        benchmark::DoNotOptimize(r.image.constBits());
        state.PauseTiming();
        r = {};
        state.ResumeTiming();
    }
}

void BM_Djpeg(benchmark::State& state) {
    const std::string file = QFile::encodeName(TheFiles().jpeg).toStdString();
    const std::string scale = "1/" + std::to_string(state.range(0));
    for (auto _ : state) Run(state, {"djpeg", "-scale", scale, "-outfile", "/dev/null", file});
}

void BM_DecodeTiffG4(benchmark::State& state) {
    const QString file = TheFiles().tiff;
    for (auto _ : state) {
        PageDecoder::Result r = PageDecoder::DecodeTiff(file);
        if (!r.ok() || r.image.format() != QImage::Format_Mono) state.SkipWithError("not decoded as one bit");
        benchmark::DoNotOptimize(r.image.constBits());
    }
}

// tiffcp decodes the G4 strips and writes them out uncompressed.
void BM_TiffcpG4(benchmark::State& state) {
    const std::string in = QFile::encodeName(TheFiles().tiff).toStdString();
    const std::string out = QFile::encodeName(TheFiles().tiffOut).toStdString();
    for (auto _ : state) Run(state, {"tiffcp", "-c", "none", in, out});
}

// Small files: our decoder and Qt's reader, one call a file.
QString SmallFile(int kind) { return kind == 0 ? TheFiles().smallBmp : TheFiles().smallTiff; }

void BM_DecodeSmall(benchmark::State& state) {
    const QString file = SmallFile(int(state.range(0)));
    for (auto _ : state) {
        PageDecoder::Result r = state.range(0) == 0 ? PageDecoder::DecodeBmp(file) : PageDecoder::DecodeTiff(file);
        if (!r.ok()) state.SkipWithError(qPrintable(r.error));
        benchmark::DoNotOptimize(r.image.constBits());
    }
}

void BM_QtSmall(benchmark::State& state) {
    const QString file = SmallFile(int(state.range(0)));
    for (auto _ : state) {
        QImageReader reader(file);
        QImage image = reader.read();
        if (image.isNull()) state.SkipWithError("Qt's reader read nothing");
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

BENCHMARK(BM_DecodeSmall)->ArgName("tiff")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QtSmall)->ArgName("tiff")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DecodeJpeg)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeJpegFirst)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeTiffG4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TiffcpG4)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TheFiles();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
