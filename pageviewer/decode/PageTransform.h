// Turning a page bitmap in steps of 90 degrees and cutting a region out of
// it, on the scan lines of the formats the decoders give. Bilevel pages stay
// one bit per pixel and are moved eight pixels at a time; whole-byte
// formats move whole pixels. No widgets here.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QPoint>

namespace PageTransform {

// The formats handled: Mono, MonoLSB, Indexed8, Grayscale8, RGB16, RGB888,
// RGB32, ARGB32 and RGBA8888.
bool Supported(QImage::Format format);

// Rotation 0 none, 1 counter-clockwise, 2 clockwise, 3 half round. A source
// pixel (x, y) of a W x H bitmap goes to (y, W-1-x), (H-1-y, x) or
// (W-1-x, H-1-y). The result keeps the format and the colour table; it is
// null when the format is not supported or memory runs out (the reason in
// *error then).
QImage Rotate(const QImage& source, int rotation, QString* error = nullptr);

// Whether quarter turns of bilevel pages may use the processor's bit-matrix
// instructions where it has them (they are by default); for tests of the
// plain path. Returns whether the processor has them.
bool UseBitMatrixInstructions(bool use);

// Turns a bilevel page (Format_Mono) while a decoder gives its rows, top
// to bottom: the rows gather in a band that is turned into the target while
// it is still in the cache, so the unturned page is never built. The target
// is the caller's, of the turned size (width and height exchanged for a
// quarter turn); rotation is 1, 2 or 3 as for Rotate. A band of a quarter
// turn fills 64 bytes of every target row: with rows that start on 64-byte
// lines (NewPageImage's rowAlign) each line is written whole, once.
class MonoRowTurner {
public:
    MonoRowTurner(QImage* target, int width, int height, int rotation);
    qsizetype RowBytes() const { return line_; }
    // Where source row y is to be written; Done(y) once it is complete.
    uchar* Row(int y);
    void Done(int y);

private:
    static constexpr int BandRows = 512;  // 64 blocks of eight rows: 64 bytes of each target row
    QImage* target_;
    int width_, height_, rotation_;
    qsizetype line_;
    int pad_ = 0;   // blank rows before the first, clockwise: whole blocks end at the last row
    int lead_ = 0;  // band places before the first block, clockwise
    QByteArray band_, scratch_;
};

// The pixels from TopLeft to BottomRight inclusive, in the page's format
// with its colour table; null for a format not supported or an empty
// region. The region is cut to the page first.
QImage Region(const QImage& page, QPoint topLeft, QPoint bottomRight);

}  // namespace PageTransform
