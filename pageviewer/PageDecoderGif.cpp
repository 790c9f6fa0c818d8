// GIF pages through giflib, read record by record: the first frame composed
// on the file's logical screen as other viewers show it. A frame is every
// image block drawn up to the first one that asks for a pause (old files
// tile a picture out of several blocks with none), with their transparency
// and disposal; giflib decodes each block's rows, the composing is ours.
//
// A file that ends early or holds bad codes gives what was decoded before
// the damage, with a warning: the rows giflib gave stay drawn.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <QFile>
#include <QObject>

#include <gif_lib.h>

#include "PageDecoder.h"
#include "PageImageBuffer.h"

namespace PageDecoder {
namespace {

// The file's bytes as giflib reads them; `cut` once a read asked for more
// than was left.
struct Source {
    const uchar* data;
    qsizetype size;
    qsizetype pos = 0;
    bool cut = false;
};

int readSource(GifFileType* gif, GifByteType* buffer, int length) {
    auto* in = static_cast<Source*>(gif->UserData);
    const qsizetype n = std::clamp<qsizetype>(in->size - in->pos, 0, std::max(length, 0));
    if (n > 0) std::memcpy(buffer, in->data + in->pos, std::size_t(n));
    in->pos += n;
    if (n < length) in->cut = true;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// A colour table kept apart from giflib's, which frees a block's own table
// when the next block is read.
using Table = std::vector<GifColorType>;

Table tableOf(const ColorMapObject* map) {
    if (!map || !map->Colors || map->ColorCount <= 0) return {};
    return Table(map->Colors, map->Colors + map->ColorCount);
}

bool sameTable(const Table& a, const Table& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const GifColorType& x, const GifColorType& y) {
               return x.Red == y.Red && x.Green == y.Green && x.Blue == y.Blue;
           });
}

// A file without any colour table shows its indices as greys.
QRgb colourOf(const Table& table, bool none, int index) {
    if (none) return qRgb(index, index, index);
    if (index >= int(table.size())) return qRgb(0, 0, 0);
    const GifColorType& c = table[std::size_t(index)];
    return qRgb(c.Red, c.Green, c.Blue);
}

struct Block {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    Table table;
    bool noTable = true;
    int transparent = -1;
    int disposal = 0;
    int delay = 0;
};

// Why giflib stopped: a file that ran out is cut short, whatever giflib's
// code says; else giflib's own words.
QString gifDamage(const Source& in, int code) {
    if (in.cut) return QObject::tr("the file is cut short");
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QObject::tr("GIF error %1").arg(code);
}

// The composed logical screen: palette indices while every block shares
// one colour table, colours from the first block that brings another.
class Screen {
public:
    QImage image;
    QString error;  // set when the screen could not be made

    bool begin(const Block& b, int screenW, int screenH, int background, const Table& global, bool noGlobal) {
        global_ = global;
        noGlobal_ = noGlobal;
        background_ = background;
        // The logical screen, grown where the first block does not fit in it.
        const int w = std::max(screenW, b.left + b.width), h = std::max(screenH, b.top + b.height);
        image = NewPageImage(w, h, QImage::Format_Indexed8, &error);
        if (image.isNull()) return false;
        table_ = b.table;
        noTable_ = b.noTable;
        fillIndex_ = background;
        QList<QRgb> colours(256);
        for (int i = 0; i < 256; ++i) colours[i] = colourOf(table_, noTable_, i);
        // Where the first block is transparent the screen is too.
        if (b.transparent >= 0) {
            fillIndex_ = b.transparent;
            colours[b.transparent] = 0;
            anyTransparent_ = true;
        }
        image.setColorTable(colours);
        image.fill(uint(fillIndex_ & 0xff));
        return true;
    }

    // What the block before leaves behind, and the screen ready for this one.
    bool next(const Block& previous, const Block& b) {
        const QRect area = QRect(previous.left, previous.top, previous.width, previous.height) & image.rect();
        if (previous.disposal == 2 && !area.isEmpty()) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (indexed())
                    std::memset(image.scanLine(y) + area.left(), fillIndex_ & 0xff, std::size_t(area.width()));
                else
                    std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + area.left(), area.width(),
                                anyTransparent_ ? QRgb(0) : colourOf(global_, noGlobal_, background_));
            }
        } else if (previous.disposal == 3 && !saved_.isNull()) {
            image = saved_;
        }
        // Transparent pixels of later blocks are simply not drawn.
        if (indexed() && !(b.noTable == noTable_ && sameTable(b.table, table_)) && !toColours()) return false;
        return true;
    }

    void keepForRestore(const Block& b) { saved_ = b.disposal == 3 ? image.copy() : QImage(); }

    // One row of a block, clipped to the screen.
    void drawRow(const Block& b, int row, const GifPixelType* src) {
        const int y = b.top + row;
        if (y >= image.height()) return;
        const int visible = std::min(b.width, image.width() - b.left);
        if (indexed()) {
            uchar* dst = image.scanLine(y) + b.left;
            for (int x = 0; x < visible; ++x)
                if (src[x] != b.transparent) dst[x] = src[x];
        } else {
            QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(y)) + b.left;
            for (int x = 0; x < visible; ++x)
                if (src[x] != b.transparent) dst[x] = colourOf(b.table, b.noTable, src[x]);
        }
    }

private:
    bool indexed() const { return image.format() == QImage::Format_Indexed8; }

    bool toColours() {
        QImage argb = NewPageImage(image.width(), image.height(), QImage::Format_ARGB32, &error);
        if (argb.isNull()) return false;
        const QList<QRgb> colours = image.colorTable();
        for (int y = 0; y < image.height(); ++y) {
            const uchar* s = image.constScanLine(y);
            auto* d = reinterpret_cast<QRgb*>(argb.scanLine(y));
            for (int x = 0; x < image.width(); ++x) d[x] = colours[s[x]];
        }
        image = argb;
        return true;
    }

    Table global_, table_;
    bool noGlobal_ = true, noTable_ = true;
    int background_ = 0, fillIndex_ = 0;
    bool anyTransparent_ = false;
    QImage saved_;  // for a block to be disposed of by restoring what was under it
};

// The graphic control extension's settings for the next block.
void readControl(const GifByteType* data, Block& next) {
    // data[0] is the block's length; four bytes are the settings.
    if (!data || data[0] < 4) return;
    next.disposal = (data[1] >> 2) & 7;
    next.delay = data[2] | data[3] << 8;
    next.transparent = (data[1] & 1) ? data[4] : -1;
}

}  // namespace

Result DecodeGif(const QString& path) {
    Result r;
    const auto fail = [&](const QString& why) {
        r.error = QStringLiteral("%1: %2").arg(path, why);
        r.image = QImage();
        return r;
    };
    QFile file(NativePageFile(path));
    if (!file.open(QIODevice::ReadOnly)) return fail(OpenFailure(file));
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 13 || (!bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a")))
        return fail(QObject::tr("not a GIF file"));
    Source in{reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()};
    int openError = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&in, readSource, &openError));
    if (!gif) return fail(gifDamage(in, openError));
    const Table global = tableOf(gif->SColorMap);
    const bool noGlobal = global.empty();

    QString damage;
    Screen screen;
    Block previous, pending;
    std::vector<GifPixelType> line;
    bool drawn = false, finished = false;
    while (!finished) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            damage = gifDamage(in, gif->Error);
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* data = nullptr;
            bool ok = DGifGetExtension(gif.get(), &code, &data) != GIF_ERROR;
            if (ok && code == GRAPHICS_EXT_FUNC_CODE) readControl(data, pending);
            while (ok && data) ok = DGifGetExtensionNext(gif.get(), &data) != GIF_ERROR;
            if (!ok) {
                damage = gifDamage(in, gif->Error);
                break;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            damage = gifDamage(in, D_GIF_ERR_WRONG_RECORD);
            break;
        }
        const qsizetype descAt = in.pos;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
            damage = gifDamage(in, gif->Error);
            break;
        }
        // The last byte giflib took is the block's LZW code size; giflib
        // does not stop at every bad one.
        const int codeSize = in.pos > descAt + 9 && !in.cut ? in.data[in.pos - 1] : -1;
        if (codeSize < 2 || codeSize > 8) {
            damage = in.cut || codeSize < 0 ? QObject::tr("the file is cut short")
                                            : QObject::tr("bad LZW code size %1").arg(codeSize);
            break;
        }
        Block b = std::move(pending);
        pending = Block{};
        const GifImageDesc& desc = gif->Image;
        b.left = desc.Left, b.top = desc.Top, b.width = desc.Width, b.height = desc.Height;
        b.interlaced = desc.Interlace;
        b.table = desc.ColorMap ? tableOf(desc.ColorMap) : global;
        b.noTable = b.table.empty();

        // A block of no size draws nothing: its data is passed over.
        if (b.width <= 0 || b.height <= 0) {
            int size = 0;
            GifByteType* data = nullptr;
            bool ok = DGifGetCode(gif.get(), &size, &data) != GIF_ERROR;
            while (ok && data) ok = DGifGetCodeNext(gif.get(), &data) != GIF_ERROR;
            if (!ok) {
                damage = gifDamage(in, gif->Error);
                break;
            }
            continue;
        }
        if (!drawn) {
            if (!screen.begin(b, gif->SWidth, gif->SHeight, gif->SBackGroundColor, global, noGlobal))
                return fail(screen.error);
            r.fullSize = screen.image.size();
        } else if (!screen.next(previous, b)) {
            return fail(screen.error);
        }
        screen.keepForRestore(b);

        // Blocks may lie beyond the screen, up to 65,535 pixels each way.
        if (qint64(b.width) * b.height > MaxPageBytes) {
            damage = TooLargeText(b.width, b.height);
            break;
        }
        line.resize(std::size_t(b.width));
        // Rows in the order they are stored: four passes when interlaced.
        static const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < (b.interlaced ? 4 : 1) && damage.isEmpty(); ++pass) {
            for (int row = b.interlaced ? starts[pass] : 0; row < b.height;
                 row += b.interlaced ? steps[pass] : 1) {
                if (DGifGetLine(gif.get(), line.data(), b.width) == GIF_ERROR) {
                    damage = gifDamage(in, gif->Error);
                    break;
                }
                screen.drawRow(b, row, line.data());
            }
        }
        drawn = true;
        previous = std::move(b);
        // A block that asks for a pause ends the first frame.
        if (!damage.isEmpty() || previous.delay > 0) finished = true;
    }

    if (!drawn) return fail(damage.isEmpty() ? QObject::tr("the file holds no image") : damage);
    r.image = screen.image;
    if (!damage.isEmpty())
        r.warning = QStringLiteral("%1: %2 (%3)").arg(path, QObject::tr("the file is damaged"), damage);
    return r;
}

}  // namespace PageDecoder
