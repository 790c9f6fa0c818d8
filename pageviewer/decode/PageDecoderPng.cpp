// PNG pages through libpng's reading interface and its transforms: palettes
// and small grey depths widened to 8 bits, 16-bit samples scaled down to 8
// with rounding, transparency kept as alpha, and gamma corrected only where
// the file declares a gamma of its own (as other viewers do; a file without
// one is taken as already meant for the screen).
//
// libpng reports errors by a long jump; nothing with a destructor lives in
// the frame that sets it up, so the jump skips no clean-up.
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <QFile>
#include <QObject>

#include <png.h>

#include "PageDecoder.h"
#include "PageImageBuffer.h"

namespace PageDecoder {
namespace {

struct PngSource {
    const uchar* data;
    std::size_t size;
    std::size_t pos;
    char error[256];
    char warning[256];
    bool damaged;
    bool cut;
};

extern "C" void pngRead(png_structp png, png_bytep out, size_t length) {
    auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > s->size - s->pos) {
        // The end of a cut file: what is there, then nothing that inflates,
        // so that the rows in the bytes that are left still come out.
        if (s->pos >= s->size || s->cut) png_error(png, "the file is cut short");
        const std::size_t have = s->size - s->pos;
        std::memcpy(out, s->data + s->pos, have);
        std::memset(out + have, 0, length - have);
        s->pos = s->size;
        s->cut = true;
        return;
    }
    std::memcpy(out, s->data + s->pos, length);
    s->pos += length;
}

extern "C" void pngError(png_structp png, png_const_charp message) {
    auto* s = static_cast<PngSource*>(png_get_error_ptr(png));
    if (!s->error[0]) std::snprintf(s->error, sizeof s->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings about the pixel data (a bad checksum, a stream that ends early)
// mean the page is damaged; those about ancillary chunks do not.
extern "C" void pngWarning(png_structp png, png_const_charp message) {
    auto* s = static_cast<PngSource*>(png_get_error_ptr(png));
    const bool data = std::strstr(message, "IDAT") || std::strstr(message, "image data") ||
                      std::strstr(message, "CRC") || std::strstr(message, "stream");
    if (data && !s->warning[0]) {
        std::snprintf(s->warning, sizeof s->warning, "%s", message);
        s->damaged = true;
    }
}

// What the decode gave: 0 nothing (error set), 1 the whole image, 2 part of
// it, 3 every row but the file's end is missing or bad.
int decode(PngSource* src, QImage* image, QSize* fullSize, QString* why) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, src, pngError, pngWarning);
    if (!png) {
        *why = QObject::tr("not enough memory");
        return 0;
    }
    png_infop info = png_create_info_struct(png);
    png_bytep* volatile rows = nullptr;
    volatile int stage = 0;  // 1 once pixel rows are being read
    if (setjmp(png_jmpbuf(png))) {
        delete[] rows;
        png_destroy_read_struct(&png, &info, nullptr);
        if (stage == 1) return 2;
        if (stage == 2) return 3;
        *image = QImage();
        *why = QString::fromLocal8Bit(src->error);
        return 0;
    }
    if (!info) png_error(png, "not enough memory");
    png_set_read_fn(png, src, pngRead);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    *fullSize = QSize(int(std::min<png_uint_32>(width, 0x7fffffff)), int(std::min<png_uint_32>(height, 0x7fffffff)));

    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_scale_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    const bool alpha = transparency || (colourType & PNG_COLOR_MASK_ALPHA);
    const bool colour = (colourType & PNG_COLOR_MASK_COLOR) || colourType == PNG_COLOR_TYPE_PALETTE;
    if (alpha && !colour) png_set_gray_to_rgb(png);

    // The file's own gamma, unless it says it is sRGB or carries a profile.
    double fileGamma = 0;
    if (!png_get_valid(png, info, PNG_INFO_sRGB) && !png_get_valid(png, info, PNG_INFO_iCCP) &&
        png_get_gAMA(png, info, &fileGamma) && fileGamma > 0)
        png_set_gamma(png, PNG_DEFAULT_sRGB, fileGamma);

    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const QImage::Format format = alpha    ? QImage::Format_RGBA8888
                                  : colour ? QImage::Format_RGB888
                                           : QImage::Format_Grayscale8;
    *image = NewPageImage(int(std::min<png_uint_32>(width, 0x7fffffff)), int(std::min<png_uint_32>(height, 0x7fffffff)),
                          format, why);
    if (image->isNull()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    const std::size_t need = std::size_t(image->width()) * std::size_t(image->depth() / 8);
    if (png_get_rowbytes(png, info) != need) png_error(png, "unexpected row size");
    // What a cut or damaged file does not give stays white.
    image->fill(Qt::white);
    rows = new png_bytep[height];
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image->scanLine(int(y));
    stage = 1;
    for (int pass = 0; pass < passes; ++pass) png_read_rows(png, rows, nullptr, height);
    stage = 2;
    // The end chunk is read to its checksum: a file cut after its last
    // pixels shows them all, but it is not whole.
    png_read_end(png, nullptr);
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
}

}  // namespace

Result DecodePng(const QString& path) {
    Result r;
    QFile file(NativePageFile(path));
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = QObject::tr("Cannot open %1: %2").arg(path, file.errorString());
        return r;
    }
    const QByteArray bytes = file.readAll();
    PngSource src{reinterpret_cast<const uchar*>(bytes.constData()), std::size_t(bytes.size()), 0, {0}, {0}, false, false};
    QString why;
    const int got = decode(&src, &r.image, &r.fullSize, &why);
    if (got == 0) {
        r.error = QStringLiteral("%1: %2").arg(path, why.isEmpty() ? QObject::tr("not a PNG file") : why);
        r.image = QImage();
        return r;
    }
    if (got >= 2 || src.damaged) {
        const QString detail = src.cut ? QObject::tr("the file is cut short")
                                       : QString::fromLocal8Bit(got >= 2 ? src.error : src.warning);
        r.warning = QStringLiteral("%1: %2 (%3)").arg(path, QObject::tr("the file is damaged"), detail);
    }
    return r;
}

}  // namespace PageDecoder
