// Real page files for the tests, written with the same libraries that read
// them (libjpeg-turbo, libtiff, giflib) or with Qt's writers (PNG, BMP).
#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace PageFiles {

// A test picture of four coloured quadrants: red top left, yellow top right,
// blue bottom left, white bottom right.
QImage Quadrants(int width, int height);

// An A4 page at 600 dpi as a scanner gives it: lines of dark words on paper
// and a coloured picture, different for each seed.
QImage ScannedPage(int seed);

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

// A PNG written through libpng's own writer, for depths and chunks that
// Qt's writer does not make: samples (one per channel, row by row, up to
// 65535) at that depth and colour type (PNG_COLOR_TYPE_*), optionally
// interlaced and with a gAMA chunk when gamma is above 0.
QString WritePng(const QString& nativeFile, int width, int height, int depth, int colourType, bool interlaced,
                 double gamma, const std::vector<quint16>& samples);

// The file cut down to the given share of its bytes.
void Truncate(const QString& nativeFile, double share);

}  // namespace PageFiles
