// Writers of real page files for the tests.
#include "PageFiles.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QFile>
#include <QPainter>
#include <QRandomGenerator>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace PageFiles {

// Builds a page from an off-white ground, rows of dark dashes standing for text, and one coloured
// block. The rows are spaced h / 70 = 100 pixels apart and the dashes are 50 tall, from y 584 to
// 6431. The seed drives the random dash layout and the block's green, so one seed always yields
// the same page.
QImage ScannedPage(int seed) {
    constexpr int w = 4960, h = 7016;
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(QColor(245, 242, 235));
    QPainter p(&img);
    QRandomGenerator rnd{quint32(seed)};
    const int line = h / 70;
    for (int y = h / 12; y < h * 11 / 12; y += line)
        for (int x = w / 10; x < w * 9 / 10; x += int(rnd.bounded(40, 160)))
            p.fillRect(x, y, int(rnd.bounded(20, 120)), line / 2, QColor(30, 30, 40));
    p.fillRect(w / 6, h / 3, w / 3, h / 8, QColor(120, 60 + seed * 20, 30));
    return img;
}

// The painter covers every pixel, which matters because a new QImage's contents are undefined. Odd
// sizes give the spare column or row to the right and bottom: width 5 gives 2 columns on the left
// and 3 on the right.
QImage Quadrants(int width, int height) {
    QImage img(width, height, QImage::Format_RGB888);
    QPainter p(&img);
    const int w2 = width / 2, h2 = height / 2;
    p.fillRect(0, 0, w2, h2, QColor(255, 0, 0));
    p.fillRect(w2, 0, width - w2, h2, QColor(255, 255, 0));
    p.fillRect(0, h2, w2, height - h2, QColor(0, 0, 255));
    p.fillRect(w2, h2, width - w2, height - h2, QColor(255, 255, 255));
    return img;
}

// Returns the path, or an empty string if the file cannot be opened. With jpeg_std_error, a
// libjpeg error ends the process instead of returning.
QString WriteJpeg(const QString& nativeFile, const QImage& image, JpegKind kind, int quality, bool progressive) {
    FILE* f = std::fopen(QFile::encodeName(nativeFile).constData(), "wb");
    if (!f) return {};
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    QImage src;
    switch (kind) {
    case JpegKind::Rgb:
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        src = image.convertToFormat(QImage::Format_RGB888);
        break;
    case JpegKind::Grey:
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        src = image.convertToFormat(QImage::Format_Grayscale8);
        break;
    case JpegKind::Cmyk:
    case JpegKind::Ycck:
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        // Adobe's inverted form, which the Adobe marker written below
        // announces: no black ink, the colour inks as 255 - ink.
        src = QImage(image.size(), QImage::Format_RGBA8888);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                uchar* px = src.scanLine(y) + x * 4;
                px[0] = uchar(qRed(c));
                px[1] = uchar(qGreen(c));
                px[2] = uchar(qBlue(c));
                px[3] = 255;
            }
        break;
    }
    // jpeg_set_defaults must follow in_color_space, because the defaults are derived from it.
    // jpeg_set_colorspace then picks the stored colour space: CMYK is stored as given, while YCCK
    // is converted by libjpeg from the CMYK input. Either choice makes libjpeg write the Adobe
    // marker.
    jpeg_set_defaults(&cinfo);
    if (kind == JpegKind::Cmyk) jpeg_set_colorspace(&cinfo, JCS_CMYK);
    if (kind == JpegKind::Ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
    // TRUE limits the quantisation tables to baseline-compatible values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // next_scanline advances with each jpeg_write_scanlines call, one row at a time here.
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW row = const_cast<uchar*>(src.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    return nativeFile;
}

// Returns an empty string if the file cannot be opened or any row or tile fails to write. The file
// is closed either way. Every kind records 600 dpi in both directions.
QString WriteTiff(const QString& nativeFile, const QImage& image, TiffKind kind) {
    TIFF* tif = TIFFOpen(QFile::encodeName(nativeFile).constData(), "w");
    if (!tif) return {};
    const int w = image.width(), h = image.height();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 600.0);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 600.0);
    // Sized for three bytes per pixel, though only the bilevel branch uses it.
    std::vector<uchar> row(std::size_t(w) * 3 + 8);
    bool ok = true;
    switch (kind) {
    // Bilevel pages are stored as one G4 strip holding the whole image. With MINISWHITE a set bit
    // is black: a grey below 128 sets it, most significant bit first. Pixel x 10 sets bit 0x20 of
    // byte 1.
    case TiffKind::BilevelG4: {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < h && ok; ++y) {
            // Cleared each row because the bits are ORed in.
            std::fill(row.begin(), row.end(), 0);
            const uchar* g = grey.constScanLine(y);
            for (int x = 0; x < w; ++x)
                if (g[x] < 128) row[std::size_t(x / 8)] |= uchar(0x80 >> (x % 8));
            ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
        }
        break;
    }
    case TiffKind::Grey8: {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        // Eight rows per strip, so a 40-row page spans 5 LZW strips.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8u);
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < h && ok; ++y)
            ok = TIFFWriteScanline(tif, const_cast<uchar*>(grey.constScanLine(y)), uint32_t(y), 0) >= 0;
        break;
    }
    case TiffKind::Palette8: {
        // Threshold dithering gives a table that may be shorter than 256; the rest of the colormap
        // stays zero.
        const QImage idx = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        std::vector<uint16_t> r(256, 0), g(256, 0), b(256, 0);
        const QList<QRgb> table = idx.colorTable();
        for (int i = 0; i < table.size(); ++i) {
            // Multiplying by 257 maps 8-bit values onto TIFF's 16-bit colormap: 255 becomes 65535.
            r[std::size_t(i)] = uint16_t(qRed(table[i]) * 257);
            g[std::size_t(i)] = uint16_t(qGreen(table[i]) * 257);
            b[std::size_t(i)] = uint16_t(qBlue(table[i]) * 257);
        }
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
        for (int y = 0; y < h && ok; ++y)
            ok = TIFFWriteScanline(tif, const_cast<uchar*>(idx.constScanLine(y)), uint32_t(y), 0) >= 0;
        break;
    }
    case TiffKind::Rgb8:
    case TiffKind::RgbTiled: {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (kind == TiffKind::Rgb8) {
            // Four rows per strip, so a 40-row page spans 10 strips.
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4u);
            for (int y = 0; y < h && ok; ++y)
                ok = TIFFWriteScanline(tif, const_cast<uchar*>(rgb.constScanLine(y)), uint32_t(y), 0) >= 0;
        } else {
            // A 64x40 page takes 4 by 3 tiles of 16x16. The bottom row of tiles holds only 8 real
            // rows, and the rest stays zero.
            const int tw = 16, th = 16;
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tw));
            TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(th));
            std::vector<uchar> tile(std::size_t(tw * th * 3));
            for (int ty = 0; ty < h && ok; ty += th)
                for (int tx = 0; tx < w && ok; tx += tw) {
                    std::fill(tile.begin(), tile.end(), 0);
                    for (int y = 0; y < th && ty + y < h; ++y)
                        for (int x = 0; x < tw && tx + x < w; ++x)
                            std::memcpy(&tile[std::size_t((y * tw + x) * 3)], rgb.constScanLine(ty + y) + (tx + x) * 3, 3);
                    // TIFFWriteTile returns -1 on failure, which ends both loops.
                    ok = TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
                }
        }
        break;
    }
    }
    // Closing writes out the directory, so the file is complete only after this call.
    TIFFClose(tif);
    return ok ? nativeFile : QString();
}

// The image is reduced to an 8-bit palette, padded to 256 entries with black. The screen's global
// map carries that palette, and the image has no local map.
QString WriteGif(const QString& nativeFile, const QImage& image, bool interlaced) {
    const QImage idx = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QList<QRgb> table = idx.colorTable();
    table.resize(256, qRgb(0, 0, 0));
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[std::size_t(i)] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                               GifByteType(qBlue(table[i]))};
    int err = 0;
    // With false, an existing file is overwritten rather than refused.
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(nativeFile).constData(), false, &err);
    if (!gif) return {};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    const int w = idx.width(), h = idx.height();
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, w, h, interlaced, nullptr) != GIF_ERROR;
    const auto put = [&](int y) {
        // After the first failure, ok stays false and no further lines are written.
        ok = ok && EGifPutLine(gif, const_cast<GifPixelType*>(idx.constScanLine(y)), w) != GIF_ERROR;
    };
    if (interlaced) {
        // GIF interlace order: rows 0, 8, 16 and so on, then 4, 12 and on, then 2, 6 and on, then
        // all odd rows. EGifPutLine stores lines in the order given, so h = 10 is fed as 0, 8, 4,
        // 2, 6, 1, 3, 5, 7, 9.
        static const int offsets[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = offsets[pass]; y < h; y += steps[pass]) put(y);
    } else {
        for (int y = 0; y < h; ++y) put(y);
    }
    EGifCloseFile(gif, &err);
    // The map is freed only after the file is closed.
    GifFreeMapObject(map);
    return ok ? nativeFile : QString();
}

// The format name picks Qt's image writer; an empty string means the save failed.
QString WriteQt(const QString& nativeFile, const QImage& image, const char* format) {
    return image.save(nativeFile, format) ? nativeFile : QString();
}

// samples are row-major, width * channels values per row, each the raw sample at the given depth.
// Palette and grey types both count one channel.
QString WritePng(const QString& nativeFile, int width, int height, int depth, int colourType, bool interlaced,
                 double gamma, const std::vector<quint16>& samples) {
    FILE* f = std::fopen(QFile::encodeName(nativeFile).constData(), "wb");
    if (!f) return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = colourType == PNG_COLOR_TYPE_RGB         ? 3
                         : colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                   : 1;
    // Packed rows, big-endian for 16 bits, most significant bits first below 8.
    const std::size_t rowBytes = (std::size_t(width) * channels * depth + 7) / 8;
    // Zero-filled because samples below 8 bits are ORed into place.
    std::vector<uchar> data(rowBytes * std::size_t(height), 0);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        uchar* row = data.data() + rowBytes * std::size_t(y);
        rows[std::size_t(y)] = row;
        for (int i = 0; i < width * channels; ++i) {
            const quint16 v = samples[std::size_t(y) * std::size_t(width * channels) + std::size_t(i)];
            if (depth == 16) {
                row[2 * i] = uchar(v >> 8);
                row[2 * i + 1] = uchar(v);
            } else if (depth == 8) {
                row[i] = uchar(v);
            } else {
                // Packs sub-byte samples from the high bits down. At depth 2, sample 5 starts at
                // bit 10, so it lands in byte 1 shifted left by 8 - 2 - 2 = 4.
                const int bit = i * depth;
                row[bit / 8] |= uchar(v << (8 - depth - bit % 8));
            }
        }
    }
    // libpng jumps back here on any later error; the function then frees the structs, closes the
    // file and returns an empty string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return {};
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Only a positive gamma writes a gAMA chunk.
    if (gamma > 0) png_set_gAMA(png, info, gamma);
    png_write_info(png, info);
    // png_write_image performs the Adam7 passes itself when the header asks for interlacing.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return nativeFile;
}

// Keeps the first size * share bytes, rounded down: share 0.6 of 1000 bytes keeps 600. QFile
// resizes by name without opening the file.
void Truncate(const QString& nativeFile, double share) {
    QFile f(nativeFile);
    const qint64 size = f.size();
    f.resize(qint64(double(size) * share));
}

}  // namespace PageFiles
