// TIFF pages through libtiff: the first image of the file. Bilevel scans,
// the common case of scanned documents, stay at one bit per pixel.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <memory>

#include <tiffio.h>

#include "PageDecoder.h"
#include "PageImageBuffer.h"

namespace PageDecoder {
namespace {

// libtiff's messages go here instead of stderr; the first error is kept.
struct TiffMessages {
    QString error;
};

// Keeps only the first error, formatted into a 1024-byte buffer that cuts longer text, with the
// module name in front when there is one; later errors are ignored.
extern "C" int tiffError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* m = static_cast<TiffMessages*>(user);
    if (m->error.isEmpty()) {
        char text[1024];
        std::vsnprintf(text, sizeof text, fmt, ap);
        m->error = (module && *module ? QString::fromLocal8Bit(module) + QStringLiteral(": ") : QString()) +
                   QString::fromLocal8Bit(text);
    }
    return 1;
}

// Warnings are dropped without being formatted.
extern "C" int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// Reads one scanline per image row, so it serves only untiled, interleaved images; rowBytes is the
// number of meaningful bytes in a row.
bool readRows(TIFF* tif, QImage& image, int rowBytes) {
    std::unique_ptr<uchar[]> scratch;
    // A scanline may be wider than the image's own row (odd padding).
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    // A Qt line is padded to 4 bytes and is usually at least libtiff's scanline; only when
    // libtiff's is longer does each row go through scratch, and just rowBytes of it are copied.
    if (lineSize > image.bytesPerLine()) scratch.reset(new uchar[std::size_t(lineSize)]);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        // A negative return stops at that row; the caller then discards the partly filled image.
        if (TIFFReadScanline(tif, scratch ? scratch.get() : row, uint32_t(y), 0) < 0) return false;
        if (scratch) std::memcpy(row, scratch.get(), std::size_t(rowBytes));
    }
    return true;
}

// The path for everything not kept in a native format; each pixel takes 4 bytes, so a bilevel scan
// read this way needs 32 times its packed size.
bool readRgba(TIFF* tif, QImage& image, int width, int height, QString* why) {
    // libtiff packs each pixel as ABGR in a 32-bit word: R, G, B, A in memory.
    image = NewPageImage(width, height, QImage::Format_RGBA8888, why);
    if (image.isNull()) return false;
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the RGBA raster is read as bytes on a little-endian machine");
    // ORIENTATION_TOPLEFT puts the image's top row first; the final 0 asks libtiff not to stop at
    // the first read error, and the call counts as successful only when it returns 1.
    return TIFFReadRGBAImageOriented(tif, uint32_t(image.width()), uint32_t(image.height()),
                                     reinterpret_cast<uint32_t*>(image.bits()), ORIENTATION_TOPLEFT, 0) == 1;
}

}  // namespace

// The existence check comes first so a missing file gets its own message; libtiff's errors are
// then caught into messages, the first image's tags pick a native format, and only failing that is
// the image expanded to RGBA.
Result DecodeTiff(const QString& path) {
    Result r;
    const QString native = NativePageFile(path);
    if (!QFile::exists(native)) {
        r.error = QObject::tr("Cannot open %1: %2").arg(path, QObject::tr("No such file or directory"));
        return r;
    }
    TiffMessages messages;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpenExt(QFile::encodeName(native).constData(), "r", options));
    TIFFOpenOptionsFree(options);
    // libtiff's first error, when there is one, replaces the fallback text.
    const auto fail = [&](const QString& fallback) {
        r.error = QStringLiteral("%1: %2").arg(path, messages.error.isEmpty() ? fallback : messages.error);
        r.image = QImage();
        return r;
    };
    if (!tif) return fail(QObject::tr("not a TIFF file"));

    uint32_t width = 0, height = 0;
    // These defaults hold when a tag is absent; a missing photometric tag counts as min-is-white.
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISWHITE;
    // The width limit keeps width times 4 bytes, the RGBA row, within an int: a width of
    // 600,000,000 is refused here.
    if (width == 0 || height == 0 || width > 0x7fffffff / 4 || height > 0x7fffffff)
        return fail(QObject::tr("the image has no valid size"));
    r.fullSize = QSize(int(width), int(height));

    // Tiled or separate-plane images cannot be read by scanline, so they always take the RGBA
    // path.
    const bool strips = !TIFFIsTiled(tif.get()) && planar == PLANARCONFIG_CONTIG;
    const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    QImage::Format format = QImage::Format_Invalid;
    if (strips && samples == 1 && bits == 1 && grey) format = QImage::Format_Mono;
    else if (strips && samples == 1 && bits == 8 && grey) format = QImage::Format_Grayscale8;
    else if (strips && samples == 1 && bits == 8 && photometric == PHOTOMETRIC_PALETTE) format = QImage::Format_Indexed8;
    else if (strips && samples == 3 && bits == 8 && photometric == PHOTOMETRIC_RGB) format = QImage::Format_RGB888;

    QString why;
    // For the RGBA path the image is made inside readRgba.
    if (format != QImage::Format_Invalid) {
        r.image = NewPageImage(int(width), int(height), format, &why);
        if (r.image.isNull()) return fail(why);
    }

    bool ok;
    switch (format) {
    case QImage::Format_Mono:
        // Bit 1 is black in a min-is-white scan, white in a min-is-black one.
        if (photometric == PHOTOMETRIC_MINISWHITE) r.image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        else r.image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // Eight pixels to a byte, rounded up: a 2,481-pixel row has 311 meaningful bytes.
        ok = readRows(tif.get(), r.image, int((width + 7) / 8));
        break;
    case QImage::Format_Grayscale8:
        ok = readRows(tif.get(), r.image, int(width));
        // In min-is-white grey 0 is white; inverting turns a stored 0 into 255 for Grayscale8.
        if (ok && photometric == PHOTOMETRIC_MINISWHITE) r.image.invertPixels();
        break;
    case QImage::Format_Indexed8: {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        ok = TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &red, &green, &blue) == 1;
        if (!ok) return fail(QObject::tr("the palette image has no colour map"));
        // Some writers store 8-bit values in the 16-bit map.
        bool eightBit = true;
        // If every entry is below 256 the map holds 8-bit values as they stand; otherwise each
        // 16-bit entry's high byte is taken, so 65535 becomes 255.
        for (int i = 0; i < 256 && eightBit; ++i) eightBit = red[i] < 256 && green[i] < 256 && blue[i] < 256;
        const int shift = eightBit ? 0 : 8;
        QList<QRgb> colours(256);
        for (int i = 0; i < 256; ++i) colours[i] = qRgb(red[i] >> shift, green[i] >> shift, blue[i] >> shift);
        r.image.setColorTable(colours);
        ok = readRows(tif.get(), r.image, int(width));
        break;
    }
    case QImage::Format_RGB888:
        ok = readRows(tif.get(), r.image, int(width) * 3);
        break;
    default:
        ok = readRgba(tif.get(), r.image, int(width), int(height), &why);
        // A null image means the buffer could not be made and why holds the reason; any other
        // failure falls through to the generic message below.
        if (!ok && r.image.isNull()) return fail(why);
        break;
    }
    if (!ok) return fail(QObject::tr("the image data cannot be read"));
    return r;
}

}  // namespace PageDecoder
