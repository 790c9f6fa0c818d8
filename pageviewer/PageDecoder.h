// The page-image loading core: turns a page file into a QImage, with no
// widgets involved. JPEG pages are decoded by libjpeg-turbo directly at the
// chosen scale; bilevel TIFF scans stay at one bit per pixel.
//
// Every decoder reports a damaged file or a file of another kind in
// Result::error and never ends the program; a page that would take more
// than MaxPageBytes (PageImageBuffer.h) is refused the same way.
#pragma once
#include <QImage>
#include <QSize>
#include <QString>

namespace PageDecoder {

struct Result {
    QImage image;    // null when nothing was decoded
    QSize fullSize;  // the file's image at full scale (JPEG pages are decoded smaller)
    QString error;   // why nothing was decoded; empty on success
    QString warning; // the data was damaged but an image came out of it

    bool ok() const { return error.isEmpty() && !image.isNull(); }
};

// Decoders by kind. Path in either form (Windows form through the drive
// table, or native). ScaleDivisor is 1, 2, 4 or 8; another value counts as 1.
//   JPEG: colour as Format_RGB888, grey as Format_Grayscale8, CMYK and
//         YCCK converted to Format_RGB888.
//   PNG:  Format_RGB888, Format_Grayscale8 or, with transparency,
//         Format_RGBA8888.
//   TIFF: bilevel as Format_Mono (0 and 1 as the photometric says), 8-bit
//         grey, palette and RGB as Grayscale8 / Indexed8 / RGB888, anything
//         else (tiles, YCbCr, CMYK, 16 bits...) through libtiff's RGBA path.
//   GIF:  the first frame as Format_Indexed8 on its logical screen.
//   BMP:  whatever Qt's reader gives (1-bit stays Format_Mono).
Result DecodeJpeg(const QString& path, int scaleDivisor = 1);
Result DecodePng(const QString& path);
Result DecodeTiff(const QString& path);
Result DecodeGif(const QString& path);
Result DecodeBmp(const QString& path);

// By raster type ("BMP", "JPG", "TIF", "GIF", "PNG", any case; "JPEG",
// "TIFF" too). Another raster type gives an empty result with no error:
// the page stays empty. ScaleDivisor applies to JPEG only.
Result DecodePage(const QString& path, const QString& rasterType, int scaleDivisor = 1);

// Frees the pixel buffer kept from the last large page (see
// PageImageBuffer.h); the viewer calls it when it closes.
void ReleaseCachedMemory();

// The native path of a page file, found without regard to case.
QString NativePageFile(const QString& path);

}  // namespace PageDecoder
