// BMP pages, read here: Windows headers of every version, OS/2 headers of
// both versions, 1 to 32 bits, run-length data and bit-field masks of any
// width. Channels narrower than 8 bits are widened to full intensity, a
// palette shorter than the depth allows is read only as far as the file
// holds it, and a file cut short or with bad run-length data shows what
// was decoded, with a warning (a file that holds less than a sixteenth of
// its rows is refused).
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include <QFile>
#include <QObject>

#include "PageDecoder.h"
#include "PageImageBuffer.h"

namespace PageDecoder {
namespace {

quint32 le32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
int le16(const uchar* p) { return p[0] | p[1] << 8; }

enum Compression { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, Jpeg = 4, Png = 5, AlphaBitFields = 6 };

// One channel of a bit-field mask, widened to 0..255 by rounding: an
// 8-bit channel by its shift alone, a narrower one through a table of its
// few levels, a wider one by division.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint64 top = 0;
    uchar levels[256] = {};

    explicit Channel(quint32 m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        top = quint64(m) >> shift;
        if (top < 255)
            for (quint64 v = 0; v <= top; ++v) levels[v] = uchar((v * 255 + top / 2) / top);
    }
    uchar level(quint32 pixel, uchar none) const {
        if (!mask) return none;
        const quint64 v = quint64(pixel & mask) >> shift;
        if (top == 255) return uchar(v);
        if (top < 255) return levels[v];
        return uchar((v * 255 + top / 2) / top);
    }
};

// Run-length data into the palette indices of a bottom-up image; false with
// the reason when the data is bad or ends before the bitmap does. Runs that
// reach past the row's end are cut there: common writers fill a row's last
// run up to a multiple of four pixels. `whole` is true when the header
// gives the data's size and the file holds all of it: such data may end
// without its end mark; any other that does is cut short.
bool decodeRle(const uchar* data, qsizetype size, bool four, bool whole, QImage& image, bool topDown, QString* why) {
    const int w = image.width(), h = image.height();
    int x = 0, y = 0;
    qsizetype p = 0;
    const auto put = [&](int index) {
        if (x < w && y < h) image.scanLine(topDown ? y : h - 1 - y)[x] = uchar(index);
        ++x;
    };
    for (;;) {
        if (size - p < 2) {
            if (whole) return true;
            *why = QObject::tr("the file is cut short");
            return false;
        }
        const int n = data[p], c = data[p + 1];
        p += 2;
        if (n > 0) {
            for (int i = 0; i < n; ++i) put(four ? (i & 1 ? c & 15 : c >> 4) : c);
        } else if (c == 0) {
            x = 0, ++y;
        } else if (c == 1) {
            break;
        } else if (c == 2) {
            if (size - p < 2) {
                *why = QObject::tr("the file is cut short");
                return false;
            }
            x += data[p], y += data[p + 1];
            p += 2;
        } else {
            const qsizetype bytes = four ? (c + 1) / 2 : c;
            if (size - p < bytes) {
                *why = QObject::tr("the file is cut short");
                return false;
            }
            for (int i = 0; i < c; ++i) put(four ? (i & 1 ? data[p + i / 2] & 15 : data[p + i / 2] >> 4) : data[p + i]);
            p += (bytes + 1) & ~qsizetype(1);
        }
        if (y > h) {
            *why = QObject::tr("the run-length data goes beyond the image");
            return false;
        }
    }
    return true;
}

// The file's bytes: a small file read whole in one call (a call per scan
// line costs more than the decoding of a small page), a large one read as
// it is decoded.
class Source {
public:
    explicit Source(QFile& file) : file_(file) {
        if (file.size() <= (qint64(1) << 22)) {
            all_ = file.readAll();
            whole_ = true;
        }
    }
    void seek(qint64 at) {
        if (whole_) pos_ = at;
        else file_.seek(at);
    }
    QByteArray read(qint64 n) {
        if (!whole_) return file_.read(n);
        const QByteArray part = pos_ < all_.size() ? all_.mid(pos_, n) : QByteArray();
        pos_ += part.size();
        return part;
    }
    qint64 read(char* to, qint64 n) {
        if (!whole_) return file_.read(to, n);
        const qint64 got = std::clamp<qint64>(all_.size() - pos_, 0, n);
        if (got > 0) std::memcpy(to, all_.constData() + pos_, std::size_t(got));
        pos_ += got;
        return got;
    }

private:
    QFile& file_;
    QByteArray all_;
    bool whole_ = false;
    qint64 pos_ = 0;
};

}  // namespace

Result DecodeBmp(const QString& path) {
    Result r;
    const auto fail = [&](const QString& why) {
        r.error = QStringLiteral("%1: %2").arg(path, why);
        r.image = QImage();
        return r;
    };
    QFile file(NativePageFile(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(OpenFailure(file));
    const qint64 fileSize = file.size();
    Source in(file);
    const QByteArray head = in.read(14 + 124 + 16);
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() < 26 || !head.startsWith("BM")) return fail(QObject::tr("not a BMP file"));
    const quint32 offBits = le32(h + 10), infoSize = le32(h + 14);
    const bool core = infoSize == 12;
    if (infoSize < 12 || (!core && infoSize < 16) || head.size() < qsizetype(14 + std::min<quint32>(infoSize, 40)))
        return fail(QObject::tr("not a BMP file"));

    qint64 width, height;
    int bits;
    quint32 compression = Rgb, used = 0, dataSize = 0;
    if (core) {
        width = le16(h + 18), height = qint16(le16(h + 20)), bits = le16(h + 24);
    } else {
        width = qint32(le32(h + 18)), height = qint32(le32(h + 22)), bits = le16(h + 28);
        if (infoSize >= 20) compression = le32(h + 30);
        if (infoSize >= 24) dataSize = le32(h + 34);
        if (infoSize >= 36) used = le32(h + 46);
    }
    const bool os2 = core || (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124);
    const bool topDown = height < 0;
    height = std::abs(height);
    if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff)
        return fail(QObject::tr("the image has no valid size"));
    r.fullSize = QSize(int(width), int(height));

    if (os2 && compression == 3) return fail(QObject::tr("OS/2 Huffman-compressed bitmaps cannot be read"));
    if (os2 && compression == 4) return fail(QObject::tr("OS/2 24-bit run-length bitmaps cannot be read"));
    if (compression == Jpeg || compression == Png)
        return fail(QObject::tr("bitmaps holding a %1 image cannot be read").arg(compression == Jpeg ? "JPEG" : "PNG"));
    const bool rle = compression == Rle8 || compression == Rle4;
    const bool fields = compression == BitFields || compression == AlphaBitFields;
    if (compression > AlphaBitFields || (compression == Rle8 && bits != 8) || (compression == Rle4 && bits != 4) ||
        (fields && bits != 16 && bits != 32))
        return fail(QObject::tr("unknown bitmap compression %1 at %2 bits").arg(compression).arg(bits));
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return fail(QObject::tr("bitmaps of %1 bits per pixel cannot be read").arg(bits));

    // Bit-field masks: in the header from version 2 on, else just after it.
    quint32 masks[4] = {0, 0, 0, 0};
    qint64 tableAt = 14 + qint64(infoSize);
    if (fields) {
        QByteArray m;
        if (infoSize >= 52) {
            m = head.mid(54, infoSize >= 56 ? 16 : 12);
        } else {
            const int n = compression == AlphaBitFields ? 16 : 12;
            in.seek(tableAt);
            m = in.read(n);
            tableAt += n;
        }
        for (int i = 0; i + 4 <= m.size(); i += 4) masks[i / 4] = le32(reinterpret_cast<const uchar*>(m.constData()) + i);
        if (compression == BitFields && infoSize < 56) masks[3] = 0;
    } else if (bits == 16) {
        masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
    } else if (bits >= 24) {
        masks[0] = 0xff0000, masks[1] = 0x00ff00, masks[2] = 0x0000ff;
    }

    // The palette: as many entries as the depth or the header says, but
    // only those that lie before the pixels.
    QList<QRgb> palette;
    if (bits <= 8) {
        const int entrySize = core ? 3 : 4;
        qint64 count = (used > 0 && used < (1u << bits)) ? used : (1 << bits);
        if (offBits > tableAt) count = std::min<qint64>(count, (qint64(offBits) - tableAt) / entrySize);
        in.seek(tableAt);
        const QByteArray t = in.read(count * entrySize);
        const auto* e = reinterpret_cast<const uchar*>(t.constData());
        for (qint64 i = 0; i + 1 <= t.size() / entrySize; ++i, e += entrySize) palette.append(qRgb(e[2], e[1], e[0]));
    }
    const qint64 pixelsAt = offBits >= tableAt ? offBits : tableAt + qint64(palette.size()) * (core ? 3 : 4);

    // A cut file shows what it holds, but a header whose pixels the file
    // holds not a sixteenth of is taken at its word no further: a few
    // bytes could claim a gigabyte. Run-length data can stand for any
    // size and is not judged by its length.
    if (!rle) {
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        const qint64 rowsHeld = std::max<qint64>(0, fileSize - pixelsAt) / rowBytes;
        if (rowsHeld < (height + 15) / 16)
            return fail(QObject::tr("its header claims %1 x %2 pixels, far more than the file holds").arg(width).arg(height));
    }

    QString why;
    const QImage::Format format = bits == 1 ? QImage::Format_Mono
                                  : bits <= 8 ? QImage::Format_Indexed8
                                  : masks[3]  ? QImage::Format_ARGB32
                                              : QImage::Format_RGB32;
    r.image = NewPageImage(int(width), int(height), format, &why);
    if (r.image.isNull()) return fail(why);
    // Blank where the file gives nothing: white, or the palette's lightest entry.
    uchar blank = 0;
    if (bits <= 8) {
        QList<QRgb> table = palette;
        table.resize(bits == 1 ? 2 : 256, qRgb(0, 0, 0));
        for (int i = 0; i < palette.size(); ++i)
            if (qGray(palette[i]) > qGray(palette[blank])) blank = uchar(i);
        r.image.setColorTable(table);
        if (bits == 1) blank = blank ? 0xff : 0;
    }
    // A scan line left blank: rows the file does not hold.
    const auto blankRow = [&](int y) {
        uchar* line = r.image.scanLine(y);
        if (bits <= 8) std::memset(line, blank, std::size_t(r.image.bytesPerLine()));
        else std::fill_n(reinterpret_cast<QRgb*>(line), r.image.width(), 0xffffffffu);
    };

    QString damage;
    in.seek(pixelsAt);
    if (rle) {
        // Pixels that runs skip over take index 0.
        r.image.fill(0u);
        const QByteArray data = in.read(std::max<qint64>(0, fileSize - pixelsAt));
        const bool whole = dataSize > 0 && data.size() >= qint64(dataSize);
        decodeRle(reinterpret_cast<const uchar*>(data.constData()), data.size(), bits == 4, whole, r.image, topDown,
                  &damage);
    } else {
        const qsizetype rowBytes = qsizetype((width * bits + 31) / 32 * 4);
        std::vector<uchar> row(std::size_t(rowBytes), 0);
        const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
        // The usual masks of 24 and 32 bits are bytes taken as they stand.
        const bool plainBytes = (bits == 24 || bits == 32) && masks[0] == 0xff0000 && masks[1] == 0x00ff00 &&
                                masks[2] == 0x0000ff && masks[3] == 0;
        bool anyAlpha = false;
        qint64 i = 0;
        for (; i < height; ++i) {
            const qint64 got = in.read(reinterpret_cast<char*>(row.data()), rowBytes);
            const int y = int(topDown ? i : height - 1 - i);
            if (got < rowBytes) {
                damage = QObject::tr("the file is cut short");
                if (got <= 0) break;
                std::fill(row.begin() + got, row.end(), bits <= 8 ? uchar(0) : uchar(0xff));
                blankRow(y);
            }
            uchar* out = r.image.scanLine(y);
            const int w = int(width);
            const int visible = got < rowBytes ? int(std::min<qint64>(w, got * 8 / bits)) : w;
            switch (bits) {
            case 1: std::memcpy(out, row.data(), std::size_t((visible + 7) / 8)); break;
            case 2:
                for (int x = 0; x < visible; ++x) out[x] = (row[std::size_t(x / 4)] >> (6 - 2 * (x % 4))) & 3;
                break;
            case 4:
                for (int x = 0; x < visible; ++x) out[x] = (row[std::size_t(x / 2)] >> (x % 2 ? 0 : 4)) & 15;
                break;
            case 8: std::memcpy(out, row.data(), std::size_t(visible)); break;
            default: {
                auto* px = reinterpret_cast<QRgb*>(out);
                const int step = bits / 8;
                if (plainBytes) {
                    const uchar* s = row.data();
                    for (int x = 0; x < visible; ++x, s += step)
                        px[x] = 0xff000000u | quint32(s[2]) << 16 | quint32(s[1]) << 8 | s[0];
                    break;
                }
                for (int x = 0; x < visible; ++x) {
                    const uchar* s = row.data() + std::size_t(x) * std::size_t(step);
                    const quint32 v = step == 2 ? quint32(s[0] | s[1] << 8)
                                      : step == 3 ? quint32(s[0] | s[1] << 8 | s[2] << 16)
                                                  : le32(s);
                    const uchar a = alpha.level(v, 255);
                    anyAlpha |= a != 0;
                    px[x] = qRgba(red.level(v, 0), green.level(v, 0), blue.level(v, 0), a);
                }
            }
            }
            if (got < rowBytes) {
                ++i;
                break;
            }
        }
        // Rows after a cut stay blank.
        for (; i < height; ++i) blankRow(int(topDown ? i : height - 1 - i));
        // An alpha mask whose every value is 0 is a writer's slip: other
        // viewers show such a bitmap opaque.
        if (format == QImage::Format_ARGB32 && !anyAlpha)
            for (int y = 0; y < r.image.height(); ++y) {
                auto* px = reinterpret_cast<QRgb*>(r.image.scanLine(y));
                for (int x = 0; x < r.image.width(); ++x) px[x] |= 0xff000000u;
            }
    }
    if (!damage.isEmpty())
        r.warning = QStringLiteral("%1: %2 (%3)").arg(path, QObject::tr("the file is damaged"), damage);
    return r;
}

}  // namespace PageDecoder
