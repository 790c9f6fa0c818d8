// Real page files for the tests, written with the same libraries that read
// them (libjpeg-turbo, libtiff, giflib) or with Qt's writers (PNG, BMP).
#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

namespace PageFiles {

// A test picture of four coloured quadrants: red top left, yellow top right,
// blue bottom left, white bottom right.
QImage Quadrants(int width, int height);

enum class JpegKind { Rgb, Grey, Cmyk, Ycck };
// Returns the native file name written.
QString WriteJpeg(const QString& nativeFile, const QImage& image, JpegKind kind = JpegKind::Rgb, int quality = 95,
                  bool progressive = false);

enum class TiffKind { BilevelG4, Grey8, Palette8, Rgb8, RgbTiled };
// Bilevel: a pixel is black where the picture is darker than mid-grey.
QString WriteTiff(const QString& nativeFile, const QImage& image, TiffKind kind);

QString WriteGif(const QString& nativeFile, const QImage& image, bool interlaced);

// Through Qt: "PNG" or "BMP".
QString WriteQt(const QString& nativeFile, const QImage& image, const char* format);

// The file cut down to the given share of its bytes.
void Truncate(const QString& nativeFile, double share);

}  // namespace PageFiles
