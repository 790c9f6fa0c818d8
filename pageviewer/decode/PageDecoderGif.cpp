// GIF pages: the first image of the file drawn on the file's logical screen,
// as other viewers show a GIF page. A file of several images shows its first
// one whether it is a set of stills or an animation (a looping application
// extension, or delays between the images): the first frame of an animation
// is that same image, so neither case draws the images that follow it.
//
// The records are walked here, over the bytes in memory: image blocks of no
// width or height (which giflib refuses before their data could be passed
// over) are skipped, where every block lies is known before the page is
// sized, and a file that ends before its trailer is found out even when its
// first image is whole. giflib decodes the first image's rows.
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
struct GifSource {
    const uchar* data;
    qsizetype size;
    qsizetype pos = 0;
    bool cut = false;
};

int readSource(GifFileType* gif, GifByteType* buffer, int length) {
    auto* in = static_cast<GifSource*>(gif->UserData);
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

using Table = std::vector<GifColorType>;

Table tableOf(const ColorMapObject* map) {
    if (!map || !map->Colors || map->ColorCount <= 0) return {};
    return Table(map->Colors, map->Colors + map->ColorCount);
}

// A file without any colour table shows its indices as greys.
QRgb colourOf(const Table& table, bool none, int index) {
    if (none) return qRgb(index, index, index);
    if (index >= int(table.size())) return qRgb(0, 0, 0);
    const GifColorType& c = table[std::size_t(index)];
    return qRgb(c.Red, c.Green, c.Blue);
}

// An image block as its descriptor and the graphic control before it say.
struct GifBlock {
    qsizetype at = 0;  // its separator byte
    int left = 0, top = 0, width = 0, height = 0;
    int codeSize = 0;
    int transparent = -1;

    bool empty() const { return width <= 0 || height <= 0; }
    QRect rect() const { return QRect(left, top, width, height); }
};

// Why giflib stopped: a file that ran out is cut short, whatever giflib's
// code says; else giflib's own words.
QString gifDamage(const GifSource& in, int code) {
    if (in.cut) return QObject::tr("the file is cut short");
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QObject::tr("GIF error %1").arg(code);
}

QString cutShort() { return QObject::tr("the file is cut short"); }

// The records after the screen descriptor, read from the bytes: every image
// block up to the trailer or up to the first damage, which `damage` names.
struct Records {
    std::vector<GifBlock> blocks;
    QString damage;
};

Records walk(const uchar* data, qsizetype size, qsizetype from) {
    Records r;
    qsizetype p = from;
    int transparent = -1;  // from the graphic control extension for the next block
    // Sub-blocks up to their terminator; false when the file ends first.
    const auto skipSubBlocks = [&] {
        while (p < size) {
            const int n = data[p++];
            if (n == 0) return true;
            p += n;
        }
        return false;
    };
    for (;;) {
        if (p >= size) {
            r.damage = cutShort();
            return r;
        }
        const uchar type = data[p];
        if (type == ';') return r;
        if (type == '!') {
            if (size - p < 3) {
                r.damage = cutShort();
                return r;
            }
            const uchar label = data[p + 1];
            p += 2;
            if (label == 0xf9 && data[p] >= 4 && size - p > 4) transparent = (data[p + 1] & 1) ? data[p + 4] : -1;
            if (!skipSubBlocks()) {
                r.damage = cutShort();
                return r;
            }
            continue;
        }
        if (type != ',') {
            r.damage = QString::fromLatin1(GifErrorString(D_GIF_ERR_WRONG_RECORD));
            return r;
        }
        // Separator, four words and the flags; then a local colour table.
        if (size - p < 11) {
            r.damage = cutShort();
            return r;
        }
        GifBlock b;
        b.at = p;
        const auto word = [&](int at) { return data[p + at] | data[p + at + 1] << 8; };
        b.left = word(1), b.top = word(3), b.width = word(5), b.height = word(7);
        const uchar flags = data[p + 9];
        p += 10;
        if (flags & 0x80) p += 3 * (2 << (flags & 7));
        if (p >= size) {
            r.damage = cutShort();
            return r;
        }
        b.codeSize = data[p++];
        b.transparent = transparent;
        transparent = -1;
        r.blocks.push_back(b);
        if (!b.empty() && (b.codeSize < 2 || b.codeSize > 8)) {
            r.damage = QObject::tr("bad LZW code size %1").arg(b.codeSize);
            return r;
        }
        if (!skipSubBlocks()) {
            r.damage = cutShort();
            return r;
        }
    }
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
    GifSource in{reinterpret_cast<const uchar*>(bytes.constData()), bytes.size()};
    int openError = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&in, readSource, &openError));
    if (!gif) return fail(gifDamage(in, openError));

    const Records records = walk(in.data, in.size, in.pos);
    const auto first = std::find_if(records.blocks.begin(), records.blocks.end(), [](const GifBlock& b) { return !b.empty(); });
    if (first == records.blocks.end())
        return fail(records.damage.isEmpty() ? QObject::tr("the file holds no image") : records.damage);
    if (first->codeSize < 2 || first->codeSize > 8) return fail(records.damage);
    const GifBlock& b = *first;
    // Blocks may lie beyond the screen, up to 65,535 pixels each way.
    if (qint64(b.width) * b.height > MaxPageBytes) return fail(TooLargeText(b.width, b.height));

    // Blocks are clipped to the logical screen. A screen of no size, or one
    // that no block reaches, is a writer's slip: the page then takes the
    // first block's extent.
    const QRect screen(0, 0, gif->SWidth, gif->SHeight);
    const bool grow = screen.isEmpty() || std::none_of(records.blocks.begin(), records.blocks.end(), [&](const GifBlock& k) {
                          return !k.empty() && k.rect().intersects(screen);
                      });
    const int w = grow ? std::max(screen.width(), b.left + b.width) : screen.width();
    const int h = grow ? std::max(screen.height(), b.top + b.height) : screen.height();
    QString why;
    QImage image = NewPageImage(w, h, QImage::Format_Indexed8, &why);
    if (image.isNull()) return fail(why);
    r.fullSize = image.size();

    // giflib reads the block from its separator on; it keeps nothing of the
    // records before it that the block needs.
    in.pos = b.at;
    QString damage;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR || type != IMAGE_DESC_RECORD_TYPE ||
        DGifGetImageDesc(gif.get()) == GIF_ERROR)
        return fail(gifDamage(in, gif->Error));
    const Table global = tableOf(gif->SColorMap);
    const Table table = gif->Image.ColorMap ? tableOf(gif->Image.ColorMap) : global;
    const bool noTable = table.empty();

    // Where the block is transparent the page is too; elsewhere the page
    // shows the screen's background colour, an entry of the global table.
    // A block with a table of its own that leaves part of the page bare gets
    // that colour after its entries, where its table leaves room.
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i) colours[i] = colourOf(table, noTable, i);
    int fill = gif->SBackGroundColor & 0xff;
    if (b.transparent >= 0) {
        fill = b.transparent;
        colours[b.transparent] = 0;
    } else if (gif->Image.ColorMap && table.size() < 256 && !b.rect().contains(image.rect())) {
        colours[int(table.size())] = colourOf(global, global.empty(), fill);
        fill = int(table.size());
    }
    image.setColorTable(colours);
    image.fill(uint(fill));

    const int visible = std::clamp(w - b.left, 0, b.width);
    std::vector<GifPixelType> line(std::size_t(b.width));
    // Rows in the order they are stored: four passes when interlaced.
    static const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    const bool interlaced = gif->Image.Interlace;
    for (int pass = 0; pass < (interlaced ? 4 : 1) && damage.isEmpty(); ++pass) {
        for (int row = interlaced ? starts[pass] : 0; row < b.height; row += interlaced ? steps[pass] : 1) {
            if (DGifGetLine(gif.get(), line.data(), b.width) == GIF_ERROR) {
                damage = gifDamage(in, gif->Error);
                break;
            }
            const int y = b.top + row;
            if (y >= h || visible == 0) continue;
            uchar* dst = image.scanLine(y) + b.left;
            for (int x = 0; x < visible; ++x)
                if (line[std::size_t(x)] != b.transparent) dst[x] = line[std::size_t(x)];
        }
    }
    if (damage.isEmpty()) damage = records.damage;

    r.image = image;
    if (!damage.isEmpty())
        r.warning = QStringLiteral("%1: %2 (%3)").arg(path, QObject::tr("the file is damaged"), damage);
    return r;
}

}  // namespace PageDecoder
