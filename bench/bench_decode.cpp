// Page decoding against the libraries' own decoding loops in the same
// process, on the same files, in the same run: a 6,000 x 8,000 JPEG page at
// 1/1, 1/4 and 1/8 beside libjpeg-turbo's own API driven as its tjbench
// drives it (file in memory, one decompressor, RGB out, accurate DCT, smooth
// upsampling, all rows in one call), and
// an A4 600 dpi bilevel CCITT G4 TIFF beside a plain libtiff strip-reading
// loop, an A4 150 dpi GIF page; small BMP, TIFF, GIF and PNG files beside
// Qt's own image reader, where the cost of a call is what counts. The files are made here, in a temporary
// directory.
//
// Each large case runs twice: "Next" decodes page after page as the viewer
// pages (the last page's memory is at hand), "First" into fresh memory, as
// the first page of a document is decoded. Every case runs for at least
// two seconds and is repeated, so that a result is many decodes, not one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "PageDecoder.h"
#include "PageFiles.h"
#include "PageTransform.h"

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
    QString jpeg, tiff, gif, smallBmp, smallTiff, smallGif, smallPng;
    Files() {
        smallBmp = PageFiles::WriteQt(dir.filePath(QStringLiteral("small.bmp")), PageFiles::Quadrants(64, 48), "BMP");
        smallTiff = PageFiles::WriteTiff(dir.filePath(QStringLiteral("small.tif")), PageFiles::Quadrants(64, 48),
                                         PageFiles::TiffKind::Rgb8);
        jpeg = PageFiles::WriteJpeg(dir.filePath(QStringLiteral("page.jpg")), ScannedPage(6000, 8000, true),
                                    PageFiles::JpegKind::Rgb, 85);
        tiff = PageFiles::WriteTiff(dir.filePath(QStringLiteral("page.tif")), ScannedPage(4960, 7016, false),
                                    PageFiles::TiffKind::BilevelG4);
        gif = PageFiles::WriteGif(dir.filePath(QStringLiteral("page.gif")), ScannedPage(1240, 1754, false), false);
        smallGif = PageFiles::WriteGif(dir.filePath(QStringLiteral("small.gif")), PageFiles::Quadrants(64, 48), false);
        smallPng = PageFiles::WriteQt(dir.filePath(QStringLiteral("small.png")), PageFiles::Quadrants(64, 48), "PNG");
    }
};

Files& TheFiles() {
    static Files files;
    return files;
}

enum Memory { Next = 0, First = 1 };

// Memory for one decoded page: kept from page to page, or fresh (given back
// to the system, so that its pages are faulted in again) for a first page.
class PageMemory {
public:
    uchar* Get(std::size_t size, Memory memory) {
        if (memory == First || size > size_) {
            std::free(data_);
            data_ = static_cast<uchar*>(std::malloc(size));
            size_ = size;
        }
        return data_;
    }
    void Release() {
        std::free(data_);
        data_ = nullptr;
        size_ = 0;
    }
    ~PageMemory() { Release(); }

private:
    uchar* data_ = nullptr;
    std::size_t size_ = 0;
};

// libjpeg-turbo on its own, set up as tjbench (run with -rgb) decodes: the
// file read into memory once, one decompressor kept from decode to decode,
// accurate DCT and smooth upsampling (its default flags), RGB out, every
// row of the output given to the library in one call.
class LibjpegReference {
public:
    explicit LibjpegReference(const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) bytes_ = file.readAll();
        cinfo_.err = jpeg_std_error(&err_);
        jpeg_create_decompress(&cinfo_);
    }
    ~LibjpegReference() { jpeg_destroy_decompress(&cinfo_); }
    LibjpegReference(const LibjpegReference&) = delete;
    LibjpegReference& operator=(const LibjpegReference&) = delete;

    bool Decode(int divisor, PageMemory& memory, Memory kind) {
        if (bytes_.isEmpty()) return false;
        jpeg_mem_src(&cinfo_, reinterpret_cast<const unsigned char*>(bytes_.constData()),
                     static_cast<unsigned long>(bytes_.size()));
        jpeg_read_header(&cinfo_, TRUE);
        cinfo_.scale_num = 1;
        cinfo_.scale_denom = unsigned(divisor);
        cinfo_.dct_method = JDCT_ISLOW;
        cinfo_.do_fancy_upsampling = TRUE;
        cinfo_.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo_);
        const std::size_t stride = std::size_t(cinfo_.output_width) * 3;
        uchar* out = memory.Get(stride * cinfo_.output_height, kind);
        rows_.resize(cinfo_.output_height);
        for (unsigned i = 0; i < cinfo_.output_height; ++i) rows_[i] = out + stride * i;
        while (cinfo_.output_scanline < cinfo_.output_height)
            jpeg_read_scanlines(&cinfo_, rows_.data() + cinfo_.output_scanline, cinfo_.output_height - cinfo_.output_scanline);
        jpeg_finish_decompress(&cinfo_);
        return true;
    }

private:
    QByteArray bytes_;
    jpeg_decompress_struct cinfo_{};
    jpeg_error_mgr err_{};
    std::vector<JSAMPROW> rows_;
};

// libtiff on its own: the first directory's strips decoded into one buffer.
bool LibtiffDecode(const QString& path, PageMemory& memory, Memory kind) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif) return false;
    const tstrip_t strips = TIFFNumberOfStrips(tif);
    const tmsize_t stripSize = TIFFStripSize(tif);
    uchar* out = memory.Get(std::size_t(stripSize) * strips, kind);
    bool ok = true;
    for (tstrip_t s = 0; s < strips && ok; ++s)
        ok = TIFFReadEncodedStrip(tif, s, out + std::size_t(stripSize) * s, stripSize) >= 0;
    TIFFClose(tif);
    return ok;
}

// Our decoder: the page's image is released before the next is decoded; for
// a first page the kept buffers are given back too.
void DecodeLoop(benchmark::State& state, const std::function<PageDecoder::Result()>& decode, Memory kind) {
    for (auto _ : state) {
        if (kind == First) {
            state.PauseTiming();
            PageDecoder::ReleaseCachedMemory();
            state.ResumeTiming();
        }
        PageDecoder::Result r = decode();
        if (!r.ok()) state.SkipWithError(qPrintable(r.error));
        benchmark::DoNotOptimize(r.image.constBits());
        state.PauseTiming();
        r = {};
        state.ResumeTiming();
    }
    PageDecoder::ReleaseCachedMemory();
}

void BM_DecodeJpeg(benchmark::State& state) {
    const QString file = TheFiles().jpeg;
    const int divisor = int(state.range(0));
    DecodeLoop(state, [&] { return PageDecoder::DecodeJpeg(file, divisor); }, Memory(state.range(1)));
}

void BM_LibjpegTurbo(benchmark::State& state) {
    const QString file = TheFiles().jpeg;
    const int divisor = int(state.range(0));
    const Memory kind = Memory(state.range(1));
    PageMemory memory;
    LibjpegReference reference(file);
    for (auto _ : state) {
        if (kind == First) {
            state.PauseTiming();
            memory.Release();
            state.ResumeTiming();
        }
        if (!reference.Decode(divisor, memory, kind)) state.SkipWithError("libjpeg-turbo did not decode");
    }
}

void BM_DecodeTiffG4(benchmark::State& state) {
    const QString file = TheFiles().tiff;
    DecodeLoop(state, [&] {
        PageDecoder::Result r = PageDecoder::DecodeTiff(file);
        if (r.ok() && r.image.format() != QImage::Format_Mono) r.error = QStringLiteral("not decoded as one bit");
        return r;
    }, Memory(state.range(0)));
}

void BM_LibtiffG4(benchmark::State& state) {
    const QString file = TheFiles().tiff;
    const Memory kind = Memory(state.range(0));
    PageMemory memory;
    for (auto _ : state) {
        if (kind == First) {
            state.PauseTiming();
            memory.Release();
            state.ResumeTiming();
        }
        if (!LibtiffDecode(file, memory, kind)) state.SkipWithError("libtiff did not decode");
    }
}

void BM_DecodeGif(benchmark::State& state) {
    const QString file = TheFiles().gif;
    DecodeLoop(state, [&] { return PageDecoder::DecodeGif(file); }, Memory(state.range(0)));
}

// Turning a decoded page a quarter clockwise (1 counter-clockwise, 3 half
// round) as a page script asks, beside the decode of the same page: the
// bilevel G4 page and the colour JPEG page at 1/1.
void BM_Rotate(benchmark::State& state) {
    const bool tiff = state.range(0) != 0;
    const PageDecoder::Result page =
        tiff ? PageDecoder::DecodeTiff(TheFiles().tiff) : PageDecoder::DecodeJpeg(TheFiles().jpeg, 1);
    if (!page.ok()) {
        state.SkipWithError(qPrintable(page.error));
        return;
    }
    for (auto _ : state) {
        QImage turned = PageTransform::Rotate(page.image, int(state.range(1)));
        if (turned.isNull()) state.SkipWithError("not turned");
        benchmark::DoNotOptimize(turned.constBits());
        state.PauseTiming();
        turned = QImage();
        state.ResumeTiming();
    }
}

// Small files: our decoder and Qt's reader, one call a file.
enum Small { Bmp = 0, Tif = 1, Gif = 2, Png = 3 };
QString SmallFile(int kind) {
    const Files& f = TheFiles();
    return kind == Bmp ? f.smallBmp : kind == Tif ? f.smallTiff : kind == Gif ? f.smallGif : f.smallPng;
}

void BM_DecodeSmall(benchmark::State& state) {
    const QString file = SmallFile(int(state.range(0)));
    static const char* const types[] = {"BMP", "TIF", "GIF", "PNG"};
    const QString type = QLatin1String(types[state.range(0)]);
    for (auto _ : state) {
        PageDecoder::Result r = PageDecoder::DecodePage(file, type);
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

// Large cases: at least two seconds each, three times, with the mean,
// median and spread of the three.
void Large(benchmark::internal::Benchmark* b) {
    b->MinTime(2.0)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

// The kind of small file: 0 BMP, 1 TIFF, 2 GIF, 3 PNG.
BENCHMARK(BM_DecodeSmall)->ArgName("kind")->Arg(Bmp)->Arg(Tif)->Arg(Gif)->Arg(Png)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_QtSmall)->ArgName("kind")->Arg(Bmp)->Arg(Tif)->Arg(Gif)->Arg(Png)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DecodeJpeg)->ArgNames({"scale", "first"})->ArgsProduct({{1, 4, 8}, {Next, First}})->Apply(Large);
BENCHMARK(BM_LibjpegTurbo)->ArgNames({"scale", "first"})->ArgsProduct({{1, 4, 8}, {Next, First}})->Apply(Large);
BENCHMARK(BM_DecodeTiffG4)->ArgName("first")->Arg(Next)->Arg(First)->Apply(Large);
BENCHMARK(BM_LibtiffG4)->ArgName("first")->Arg(Next)->Arg(First)->Apply(Large);
BENCHMARK(BM_DecodeGif)->ArgName("first")->Arg(Next)->Arg(First)->Apply(Large);
BENCHMARK(BM_Rotate)->ArgNames({"tiff", "rotation"})->ArgsProduct({{0, 1}, {1, 2, 3}})->Apply(Large);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TheFiles();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
