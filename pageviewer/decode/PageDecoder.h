// The page-image loading core: turns a page file into a QImage, with no
// widgets involved. JPEG pages are decoded by libjpeg-turbo directly at the
// chosen scale; bilevel TIFF scans stay at one bit per pixel.
//
// Every decoder reports a damaged file or a file of another kind in
// Result::error and never ends the program; a page that would take more
// than MaxPageBytes (PageImageBuffer.h) is refused the same way.
#pragma once
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

namespace PageDecoder {

struct Result {
    QImage image;    // null when nothing was decoded
    QSize fullSize;  // the file's image at full scale (JPEG pages are decoded smaller)
    QString error;   // why nothing was decoded; empty on success
    QString warning; // the data was damaged but an image came out of it
    bool turned = false;  // the image is turned already by the rotation asked for

    bool ok() const { return error.isEmpty() && !image.isNull(); }
};

// Decoders by kind. Path in either form (Windows form through the drive
// table, or native). ScaleDivisor is 1, 2, 4 or 8; another value counts as 1.
//   JPEG: colour as Format_RGB888, grey as Format_Grayscale8, CMYK and
//         YCCK converted to Format_RGB888.
//   PNG:  Format_RGB888, Format_Grayscale8 or, with transparency,
//         Format_RGBA8888.
//   TIFF: turned as its orientation tag says; bilevel as Format_Mono (0
//         and 1 as the photometric says; a 1-bit palette keeps its two
//         colours), grey as Grayscale8, palettes of up to 8 bits as
//         Indexed8, RGB, CMYK and 16-bit palettes as RGB888, anything with
//         alpha as straight RGBA8888; deeper samples are brought to 8 bits.
//         What only libtiff's RGBA reader knows (YCbCr, Lab...) as RGBA8888.
//   GIF:  the file's first image (an animation's first frame) clipped to
//         its logical screen, as Format_Indexed8.
//   BMP:  1-bit as Format_Mono, up to 8 bits as Format_Indexed8, deeper as
//         Format_RGB32, or Format_ARGB32 where an alpha mask is given.
// A file that is damaged or cut short gives what could be decoded, with
// the damage in Result::warning; the rest of the page is left blank.
Result DecodeJpeg(const QString& path, int scaleDivisor = 1);
Result DecodePng(const QString& path);
// Rotation (as PageTransform::Rotate) is a wish: a bilevel TIFF page
// stored upright is turned while it is decoded, and Result::turned says so.
Result DecodeTiff(const QString& path, int rotation = 0);
Result DecodeGif(const QString& path);
Result DecodeBmp(const QString& path);

// By raster type ("BMP", "JPG", "TIF", "GIF", "PNG", any case; "JPEG",
// "TIFF" too). Another raster type gives an empty result with no error:
// the page stays empty. ScaleDivisor applies to JPEG only, rotation to
// TIFF only (see DecodeTiff).
Result DecodePage(const QString& path, const QString& rasterType, int scaleDivisor = 1, int rotation = 0);

// Frees the pixel buffer kept from the last large page (see
// PageImageBuffer.h); the viewer calls it when it closes.
void ReleaseCachedMemory();

// The native path of a page file, found without regard to case.
QString NativePageFile(const QString& path);
// Why a page file could not be opened: the system's reason, or that the
// file does not exist.
QString OpenFailure(const QFile& file);

}  // namespace PageDecoder
