// GIF pages, read here: the first frame composed on the file's logical
// screen as other viewers show it. A frame is every image block drawn up to
// the first one that asks for a pause (old files tile a picture out of
// several blocks with none), with their transparency and disposal.
//
// The LZW decoder keeps using a full table of 4,096 codes until the encoder
// clears it, as the format allows; a file that ends early or holds bad codes
// gives what was decoded before the damage, with a warning.
#include <algorithm>
#include <cstring>
#include <vector>

#include <QFile>
#include <QObject>

#include "PageDecoder.h"
#include "PageImageBuffer.h"

namespace PageDecoder {
namespace {

struct Reader {
    const uchar* data;
    qsizetype size;
    qsizetype pos = 0;

    bool has(qsizetype n) const { return size - pos >= n; }
    int byte() { return pos < size ? data[pos++] : -1; }
    int word() {
        if (!has(2)) return pos = size, -1;
        const int v = data[pos] | data[pos + 1] << 8;
        pos += 2;
        return v;
    }
    // Skips data sub-blocks up to the terminator; false when the file ends first.
    bool skipBlocks() {
        for (;;) {
            const int n = byte();
            if (n < 0) return false;
            if (n == 0) return true;
            if (!has(n)) return pos = size, false;
            pos += n;
        }
    }
};

// The LZW code stream of one image block, bits taken from its sub-blocks.
class CodeStream {
public:
    explicit CodeStream(Reader& r) : r_(r) {}
    // The next code, or -1 when the data ends (*cut when before its terminator).
    int next(int size, bool* cut) {
        while (bits_ < size) {
            if (left_ == 0) {
                const int n = r_.byte();
                if (n <= 0) {
                    ended_ = true;
                    cut_ = n < 0;
                    *cut = cut_;
                    return -1;
                }
                left_ = n;
            }
            const int b = r_.byte();
            if (b < 0) {
                ended_ = cut_ = *cut = true;
                return -1;
            }
            --left_;
            acc_ |= uint32_t(b) << bits_;
            bits_ += 8;
        }
        const int code = int(acc_ & ((1u << size) - 1));
        acc_ >>= size;
        bits_ -= size;
        return code;
    }
    // Skips what is left of the block's data; false when the file ends first.
    bool finish() {
        if (ended_) return !cut_;
        if (left_ > 0) {
            if (!r_.has(left_)) return r_.pos = r_.size, false;
            r_.pos += left_;
        }
        return r_.skipBlocks();
    }

private:
    Reader& r_;
    int left_ = 0;
    uint32_t acc_ = 0;
    int bits_ = 0;
    bool ended_ = false;
    bool cut_ = false;
};

// Decodes up to `count` pixel indices; returns how many came out, and
// *damage says why fewer did.
qsizetype decodeLzw(CodeStream& codes, int minSize, uchar* out, qsizetype count, QString* damage) {
    if (minSize < 2 || minSize > 11) {
        *damage = QObject::tr("bad LZW code size %1").arg(minSize);
        return 0;
    }
    static constexpr int MaxCodes = 4096;
    std::vector<uint16_t> prefix(MaxCodes), length(MaxCodes);
    std::vector<uchar> suffix(MaxCodes), first(MaxCodes);
    const int clear = 1 << minSize, end = clear + 1;
    for (int c = 0; c < clear; ++c) prefix[c] = 0, suffix[c] = uchar(c), first[c] = uchar(c), length[c] = 1;
    int size = minSize + 1, next = clear + 2, prev = -1;
    qsizetype done = 0;
    bool cut = false;
    while (done < count) {
        const int code = codes.next(size, &cut);
        if (code < 0) {
            *damage = cut ? QObject::tr("the file is cut short") : QObject::tr("the image data ends early");
            break;
        }
        if (code == clear) {
            size = minSize + 1, next = clear + 2, prev = -1;
            continue;
        }
        if (code == end) {
            *damage = QObject::tr("the image data ends early");
            break;
        }
        int entry = code;
        if (prev < 0) {
            if (code > clear) {
                *damage = QObject::tr("bad LZW code");
                break;
            }
        } else if (next < MaxCodes) {
            if (code > next) {
                *damage = QObject::tr("bad LZW code");
                break;
            }
            // The new entry: the previous string and the first pixel of this one
            // (of the previous one when the code is the entry being made).
            prefix[next] = uint16_t(prev);
            suffix[next] = code == next ? first[prev] : first[code];
            first[next] = first[prev];
            length[next] = uint16_t(length[prev] + 1);
            ++next;
            if (next == (1 << size) && size < 12) ++size;
        } else if (code >= next) {
            *damage = QObject::tr("bad LZW code");
            break;
        }
        // A full table is used as it stands until the encoder clears it.
        const qsizetype len = length[entry];
        const qsizetype keep = std::min(len, count - done);
        for (qsizetype i = len - 1; i >= 0; --i, entry = prefix[entry])
            if (i < keep) out[done + i] = suffix[entry];
        done += keep;
        prev = code;
    }
    return done;
}

struct Block {
    int left, top, width, height;
    bool interlaced;
    const uchar* table;  // 3 bytes an entry
    int tableSize;
    int transparent;     // index, or -1
    int disposal;
    int delay;
};

}  // namespace

Result DecodeGif(const QString& path) {
    Result r;
    const auto fail = [&](const QString& why) {
        r.error = QStringLiteral("%1: %2").arg(path, why);
        r.image = QImage();
        return r;
    };
    QFile file(NativePageFile(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(OpenFailure(file));
    const QByteArray bytes = file.readAll();
    Reader in{reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()};
    if (!in.has(13) || (!bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a")))
        return fail(QObject::tr("not a GIF file"));
    in.pos = 6;
    const int screenW = in.word(), screenH = in.word(), flags = in.byte(), background = in.byte();
    in.byte();  // aspect ratio
    const uchar* globalTable = nullptr;
    int globalSize = 0;
    if (flags & 0x80) {
        globalSize = 2 << (flags & 7);
        if (!in.has(3 * globalSize)) return fail(QObject::tr("the file is cut short"));
        globalTable = in.data + in.pos;
        in.pos += 3 * globalSize;
    }

    QString damage;
    // The composed screen: palette indices while every block shares one
    // colour table, colours from the first block that brings another.
    QImage screen;
    const uchar* screenTable = nullptr;
    int screenTableSize = 0;
    bool anyTransparent = false;
    int fillIndex = background;
    std::vector<uchar> pixels;
    Block previous{};
    bool drawn = false;
    QImage saved;  // for a block to be disposed of by restoring what was under it
    int delay = 0, disposal = 0, transparent = -1;

    const auto colourOf = [](const uchar* table, int size, int index) {
        if (!table) return qRgb(index, index, index);
        if (index >= size) return qRgb(0, 0, 0);
        return qRgb(table[3 * index], table[3 * index + 1], table[3 * index + 2]);
    };
    const auto toColours = [&] {
        QString why;
        QImage argb = NewPageImage(screen.width(), screen.height(), QImage::Format_ARGB32, &why);
        if (argb.isNull()) return why;
        QList<QRgb> table = screen.colorTable();
        for (int y = 0; y < screen.height(); ++y) {
            const uchar* s = screen.constScanLine(y);
            auto* d = reinterpret_cast<QRgb*>(argb.scanLine(y));
            for (int x = 0; x < screen.width(); ++x) d[x] = table[s[x]];
        }
        screen = argb;
        return QString();
    };

    bool finished = false;
    while (!finished) {
        const int introducer = in.byte();
        if (introducer < 0) {
            damage = QObject::tr("the file is cut short");
            break;
        }
        if (introducer == 0x3b) break;
        if (introducer == 0x21) {
            const int label = in.byte();
            if (label == 0xf9 && in.has(6) && in.data[in.pos] >= 4) {
                const uchar* g = in.data + in.pos + 1;
                disposal = (g[0] >> 2) & 7;
                delay = g[1] | g[2] << 8;
                transparent = (g[0] & 1) ? g[3] : -1;
            }
            if (label < 0 || !in.skipBlocks()) {
                damage = QObject::tr("the file is cut short");
                break;
            }
            continue;
        }
        if (introducer != 0x2c) {
            damage = QObject::tr("unknown block 0x%1").arg(introducer, 2, 16, QLatin1Char('0'));
            break;
        }
        if (!in.has(9)) {
            damage = QObject::tr("the file is cut short");
            break;
        }
        Block b;
        b.left = in.word(), b.top = in.word(), b.width = in.word(), b.height = in.word();
        const int bflags = in.byte();
        b.interlaced = bflags & 0x40;
        b.table = globalTable, b.tableSize = globalSize;
        if (bflags & 0x80) {
            b.tableSize = 2 << (bflags & 7);
            if (!in.has(3 * b.tableSize)) {
                damage = QObject::tr("the file is cut short");
                break;
            }
            b.table = in.data + in.pos;
            in.pos += 3 * b.tableSize;
        }
        b.transparent = transparent, b.disposal = disposal, b.delay = delay;
        transparent = -1, disposal = 0, delay = 0;
        const int minSize = in.byte();
        if (minSize < 0) {
            damage = QObject::tr("the file is cut short");
            break;
        }
        // A block of no size draws nothing.
        if (b.width == 0 || b.height == 0) {
            if (!in.skipBlocks()) {
                damage = QObject::tr("the file is cut short");
                break;
            }
            continue;
        }

        if (screen.isNull()) {
            // The logical screen, grown where the first block does not fit in it.
            const int w = std::max(screenW, b.left + b.width), h = std::max(screenH, b.top + b.height);
            r.fullSize = QSize(w, h);
            QString why;
            screen = NewPageImage(w, h, QImage::Format_Indexed8, &why);
            if (screen.isNull()) return fail(why);
            screenTable = b.table, screenTableSize = b.tableSize;
            QList<QRgb> table(256);
            for (int i = 0; i < 256; ++i) table[i] = colourOf(screenTable, screenTableSize, i);
            // Where the first block is transparent the screen is too.
            if (b.transparent >= 0) {
                fillIndex = b.transparent;
                table[b.transparent] = 0;
                anyTransparent = true;
            }
            screen.setColorTable(table);
            screen.fill(uint(fillIndex & 0xff));
        } else {
            // What the block before leaves behind.
            const QRect area = QRect(previous.left, previous.top, previous.width, previous.height) & screen.rect();
            if (previous.disposal == 2 && !area.isEmpty()) {
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    if (screen.format() == QImage::Format_Indexed8)
                        std::memset(screen.scanLine(y) + area.left(), fillIndex & 0xff, std::size_t(area.width()));
                    else
                        std::fill_n(reinterpret_cast<QRgb*>(screen.scanLine(y)) + area.left(), area.width(),
                                    anyTransparent ? QRgb(0) : colourOf(globalTable, globalSize, background));
                }
            } else if (previous.disposal == 3 && !saved.isNull()) {
                screen = saved;
            }
            const bool sameTable = b.table == screenTable ||
                                   (b.table && screenTable && b.tableSize == screenTableSize &&
                                    std::memcmp(b.table, screenTable, std::size_t(3 * b.tableSize)) == 0);
            // Transparent pixels of later blocks are simply not drawn.
            if (screen.format() == QImage::Format_Indexed8 && !sameTable) {
                const QString why = toColours();
                if (!why.isEmpty()) return fail(why);
            }
        }
        saved = b.disposal == 3 ? screen.copy() : QImage();

        // Blocks may lie beyond the screen, up to 65,535 pixels each way.
        if (qint64(b.width) * b.height > MaxPageBytes) {
            damage = TooLargeText(b.width, b.height);
            break;
        }
        pixels.assign(std::size_t(b.width) * std::size_t(b.height), 0);
        CodeStream codes(in);
        QString blockDamage;
        const qsizetype got = decodeLzw(codes, minSize, pixels.data(), qsizetype(pixels.size()), &blockDamage);
        if (got < qsizetype(pixels.size()) || !codes.finish()) {
            damage = blockDamage.isEmpty() ? QObject::tr("the file is cut short") : blockDamage;
            finished = true;
        }

        // Rows in the order they are stored: four passes when interlaced.
        static const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        const bool indexed = screen.format() == QImage::Format_Indexed8;
        qsizetype at = 0;
        for (int pass = 0; pass < (b.interlaced ? 4 : 1) && at < got; ++pass) {
            for (int row = b.interlaced ? starts[pass] : 0; row < b.height && at < got;
                 row += b.interlaced ? steps[pass] : 1) {
                const int y = b.top + row;
                const qsizetype n = std::min<qsizetype>(b.width, got - at);
                if (y < screen.height()) {
                    const int visible = int(std::min<qsizetype>(n, screen.width() - b.left));
                    const uchar* src = pixels.data() + at;
                    if (indexed) {
                        uchar* dst = screen.scanLine(y) + b.left;
                        for (int x = 0; x < visible; ++x)
                            if (src[x] != b.transparent) dst[x] = src[x];
                    } else {
                        QRgb* dst = reinterpret_cast<QRgb*>(screen.scanLine(y)) + b.left;
                        for (int x = 0; x < visible; ++x)
                            if (src[x] != b.transparent) dst[x] = colourOf(b.table, b.tableSize, src[x]);
                    }
                }
                at += n;
            }
        }
        drawn = true;
        previous = b;
        // A block that asks for a pause ends the first frame.
        if (b.delay > 0) finished = true;
    }

    if (!drawn) return fail(damage.isEmpty() ? QObject::tr("the file holds no image") : damage);
    r.image = screen;
    if (!damage.isEmpty())
        r.warning = QStringLiteral("%1: %2 (%3)").arg(path, QObject::tr("the file is damaged"), damage);
    return r;
}

}  // namespace PageDecoder
