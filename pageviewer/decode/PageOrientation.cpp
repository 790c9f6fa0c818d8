// The eight orientations as one affine walk over the stored pixels.
#include "PageOrientation.h"

#include <cstring>

#include "PageImageBuffer.h"

namespace PageDecoder {
namespace {

// Where the shown pixel (x, y) comes from: stored column = cx + ax*x + bx*y,
// stored row = cy + ay*x + by*y.
struct Walk {
    int cx, ax, bx, cy, ay, by;
};

Walk walkFor(int orientation, int w, int h) {
    switch (orientation) {
    case 2: return {w - 1, -1, 0, 0, 0, 1};          // mirrored left to right
    case 3: return {w - 1, -1, 0, h - 1, 0, -1};     // half round
    case 4: return {0, 1, 0, h - 1, 0, -1};          // mirrored top to bottom
    case 5: return {0, 0, 1, 0, 1, 0};               // first row is the left side, first column the top
    case 6: return {0, 0, 1, h - 1, -1, 0};          // first row is the right side: turned clockwise
    case 7: return {w - 1, 0, -1, h - 1, -1, 0};     // first row the right side, first column the bottom
    case 8: return {w - 1, 0, -1, 0, 1, 0};          // first row the left side: turned counter-clockwise
    default: return {0, 1, 0, 0, 0, 1};
    }
}

}  // namespace

QImage Oriented(const QImage& stored, int orientation, QString* error) {
    if (orientation < 2 || orientation > 8 || stored.isNull()) return stored;
    const int w = stored.width(), h = stored.height();
    const bool swap = orientation >= 5;
    QImage out = NewPageImage(swap ? h : w, swap ? w : h, stored.format(), error);
    if (out.isNull()) return out;
    out.setColorTable(stored.colorTable());
    out.setDotsPerMeterX(swap ? stored.dotsPerMeterY() : stored.dotsPerMeterX());
    out.setDotsPerMeterY(swap ? stored.dotsPerMeterX() : stored.dotsPerMeterY());
    const Walk k = walkFor(orientation, w, h);
    const uchar* src = stored.constBits();
    const qsizetype srcStride = stored.bytesPerLine();
    const int ow = out.width(), oh = out.height();

    if (stored.format() == QImage::Format_Mono || stored.format() == QImage::Format_MonoLSB) {
        const bool msb = stored.format() == QImage::Format_Mono;
        for (int y = 0; y < oh; ++y) {
            uchar* row = out.scanLine(y);
            std::memset(row, 0, std::size_t(out.bytesPerLine()));
            int sx = k.cx + k.bx * y, sy = k.cy + k.by * y;
            for (int x = 0; x < ow; ++x, sx += k.ax, sy += k.ay) {
                const uchar byte = src[sy * srcStride + (sx >> 3)];
                const int bit = msb ? (byte >> (7 - (sx & 7))) & 1 : (byte >> (sx & 7)) & 1;
                if (bit) row[x >> 3] |= uchar(msb ? 0x80 >> (x & 7) : 1 << (x & 7));
            }
        }
        return out;
    }
    // Whole pixels of one to eight bytes.
    const int bpp = stored.depth() / 8;
    const qsizetype stepX = qsizetype(k.ax) * bpp + qsizetype(k.ay) * srcStride;
    for (int y = 0; y < oh; ++y) {
        uchar* row = out.scanLine(y);
        const uchar* s = src + qsizetype(k.cy + k.by * y) * srcStride + qsizetype(k.cx + k.bx * y) * bpp;
        switch (bpp) {
        case 1:
            for (int x = 0; x < ow; ++x, s += stepX) row[x] = *s;
            break;
        case 4:
            for (int x = 0; x < ow; ++x, s += stepX) std::memcpy(row + 4 * x, s, 4);
            break;
        default:
            for (int x = 0; x < ow; ++x, s += stepX) std::memcpy(row + qsizetype(bpp) * x, s, std::size_t(bpp));
            break;
        }
    }
    return out;
}

}  // namespace PageDecoder
