// Rotation and region copies on scan lines.
#include "PageTransform.h"

#include <QObject>
#include <cstring>

#include "PageImageBuffer.h"

namespace PageTransform {
namespace {

// Bytes per pixel of the whole-byte formats, 0 for the bilevel ones, -1 for the rest.
int bytesPerPixel(QImage::Format format) {
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 0;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return 1;
    case QImage::Format_RGB16:
        return 2;
    case QImage::Format_RGB888:
        return 3;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGBA8888:
        return 4;
    default:
        return -1;
    }
}

QImage newLike(const QImage& source, int width, int height, bool turned, QString* error) {
    QString why;
    QImage image = PageDecoder::NewPageImage(width, height, source.format(), &why);
    if (image.isNull()) {
        if (error) *error = why;
        return image;
    }
    image.setColorTable(source.colorTable());
    image.setDotsPerMeterX(turned ? source.dotsPerMeterY() : source.dotsPerMeterX());
    image.setDotsPerMeterY(turned ? source.dotsPerMeterX() : source.dotsPerMeterY());
    return image;
}

struct Px3 {
    uchar b[3];
};

template <class P>
void rotatePixels(const QImage& s, QImage& d, int rotation) {
    const int w = s.width(), h = s.height();
    const uchar* sBits = s.constBits();
    uchar* dBits = d.bits();
    const qsizetype sLine = s.bytesPerLine(), dLine = d.bytesPerLine();
    if (rotation == 3) {
        for (int y = 0; y < h; ++y) {
            const P* in = reinterpret_cast<const P*>(sBits + y * sLine);
            P* out = reinterpret_cast<P*>(dBits + (h - 1 - y) * dLine);
            for (int x = 0; x < w; ++x) out[w - 1 - x] = in[x];
        }
        return;
    }
    // Tiles keep both the rows read and the rows written in the cache.
    constexpr int Tile = 64;
    for (int y0 = 0; y0 < h; y0 += Tile) {
        const int y1 = std::min(h, y0 + Tile);
        for (int x0 = 0; x0 < w; x0 += Tile) {
            const int x1 = std::min(w, x0 + Tile);
            for (int y = y0; y < y1; ++y) {
                const P* in = reinterpret_cast<const P*>(sBits + y * sLine);
                if (rotation == 1) {
                    for (int x = x0; x < x1; ++x) reinterpret_cast<P*>(dBits + (w - 1 - x) * dLine)[y] = in[x];
                } else {
                    for (int x = x0; x < x1; ++x) reinterpret_cast<P*>(dBits + x * dLine)[h - 1 - y] = in[x];
                }
            }
        }
    }
}

// An 8 x 8 block of bits, row 0 in the top byte and column 0 in each
// byte's top bit, turned about its diagonal.
inline quint64 transpose8(quint64 x) {
    quint64 t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    x = x ^ t ^ (t << 28);
    return x;
}

const uchar* reversedBits() {
    static const auto table = [] {
        static uchar t[256];
        for (int i = 0; i < 256; ++i) {
            uchar r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b)) r |= uchar(0x80 >> b);
            t[i] = r;
        }
        return t;
    }();
    return table;
}

// One row of width pixels, most significant bit first, mirrored into out.
void mirrorRow(const uchar* in, uchar* out, int width, uchar* scratch) {
    const uchar* rev = reversedBits();
    const int n = (width + 7) / 8, pad = n * 8 - width;
    for (int i = 0; i < n; ++i) scratch[i] = rev[in[n - 1 - i]];
    scratch[n] = 0;
    if (pad == 0) {
        std::memcpy(out, scratch, size_t(n));
        return;
    }
    for (int i = 0; i < n; ++i) out[i] = uchar((scratch[i] << pad) | (scratch[i + 1] >> (8 - pad)));
}

// d (H wide, W high) gets s turned about its diagonal: s's pixel (x, y)
// lands in column y of row x, or of row W-1-x with reverseRows.
void transposeMono(const QImage& s, QImage& d, bool reverseRows) {
    const int w = s.width(), h = s.height();
    const uchar* sBits = s.constBits();
    uchar* dBits = d.bits();
    const qsizetype sLine = s.bytesPerLine(), dLine = d.bytesPerLine();
    const int columns = (w + 7) / 8;
    for (int y0 = 0; y0 < h; y0 += 8) {
        const uchar* rows[8];
        for (int i = 0; i < 8; ++i) rows[i] = y0 + i < h ? sBits + (y0 + i) * sLine : nullptr;
        for (int bx = 0; bx < columns; ++bx) {
            quint64 v = 0;
            for (int i = 0; i < 8; ++i) v = v << 8 | (rows[i] ? rows[i][bx] : 0);
            v = transpose8(v);
            for (int j = 0; j < 8; ++j) {
                const int x = bx * 8 + j;
                if (x >= w) break;
                const int row = reverseRows ? w - 1 - x : x;
                dBits[row * dLine + y0 / 8] = uchar(v >> (56 - 8 * j));
            }
        }
    }
}

void rotateMono(const QImage& s, QImage& d, int rotation) {
    const int w = s.width(), h = s.height();
    if (rotation == 1) {
        transposeMono(s, d, true);
        return;
    }
    QByteArray scratch(std::max(w, h) / 8 + 2, '\0');
    auto* tmp = reinterpret_cast<uchar*>(scratch.data());
    if (rotation == 2) {
        transposeMono(s, d, false);
        QByteArray row(d.bytesPerLine(), '\0');
        for (int y = 0; y < d.height(); ++y) {
            std::memcpy(row.data(), d.constScanLine(y), size_t(row.size()));
            mirrorRow(reinterpret_cast<const uchar*>(row.constData()), d.scanLine(y), d.width(), tmp);
        }
        return;
    }
    for (int y = 0; y < h; ++y) mirrorRow(s.constScanLine(y), d.scanLine(h - 1 - y), w, tmp);
}

}  // namespace

bool Supported(QImage::Format format) { return bytesPerPixel(format) >= 0; }

QImage Rotate(const QImage& source, int rotation, QString* error) {
    const int bpp = bytesPerPixel(source.format());
    if (source.isNull() || bpp < 0) {
        if (error) *error = QObject::tr("this file is not possible to rotate");
        return {};
    }
    if (rotation <= 0 || rotation > 3) return source;
    if (source.format() == QImage::Format_MonoLSB) {
        const QImage turned = Rotate(source.convertToFormat(QImage::Format_Mono), rotation, error);
        return turned.isNull() ? turned : turned.convertToFormat(QImage::Format_MonoLSB);
    }
    const bool turned = rotation != 3;
    QImage d = newLike(source, turned ? source.height() : source.width(), turned ? source.width() : source.height(),
                       turned, error);
    if (d.isNull()) return d;
    switch (bpp) {
    case 0: rotateMono(source, d, rotation); break;
    case 1: rotatePixels<uchar>(source, d, rotation); break;
    case 2: rotatePixels<quint16>(source, d, rotation); break;
    case 3: rotatePixels<Px3>(source, d, rotation); break;
    default: rotatePixels<quint32>(source, d, rotation); break;
    }
    return d;
}

QImage Region(const QImage& page, QPoint topLeft, QPoint bottomRight) {
    const int bpp = bytesPerPixel(page.format());
    if (page.isNull() || bpp < 0) return {};
    if (page.format() == QImage::Format_MonoLSB) {
        const QImage r = Region(page.convertToFormat(QImage::Format_Mono), topLeft, bottomRight);
        return r.isNull() ? r : r.convertToFormat(QImage::Format_MonoLSB);
    }
    const int x1 = std::max(0, topLeft.x()), y1 = std::max(0, topLeft.y());
    const int x2 = std::min(page.width() - 1, bottomRight.x()), y2 = std::min(page.height() - 1, bottomRight.y());
    if (x2 < x1 || y2 < y1) return {};
    const int w = x2 - x1 + 1;
    QImage r = newLike(page, w, y2 - y1 + 1, false, nullptr);
    if (r.isNull()) return r;
    if (bpp > 0) {
        for (int y = y1; y <= y2; ++y)
            std::memcpy(r.scanLine(y - y1), page.constScanLine(y) + qsizetype(x1) * bpp, size_t(w) * size_t(bpp));
        return r;
    }
    // Bilevel: each region byte gathers eight pixels from two page bytes.
    const int shift = x1 % 8, first = x1 / 8, outBytes = (w + 7) / 8;
    const int pageBytes = (page.width() + 7) / 8;
    for (int y = y1; y <= y2; ++y) {
        const uchar* in = page.constScanLine(y) + first;
        uchar* out = r.scanLine(y - y1);
        const int available = pageBytes - first;
        for (int k = 0; k < outBytes; ++k) {
            const uchar hi = k < available ? in[k] : 0;
            const uchar lo = k + 1 < available ? in[k + 1] : 0;
            out[k] = shift ? uchar(hi << shift | lo >> (8 - shift)) : hi;
        }
    }
    return r;
}

}  // namespace PageTransform
