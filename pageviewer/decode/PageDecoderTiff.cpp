// TIFF pages through libtiff: the first image of the file, turned as its
// orientation tag says. Bilevel scans, the common case of scanned documents,
// stay at one bit per pixel; grey, palette and RGB pages of any depth from
// 1 to 16 bits, floating point and CMYK are converted to 8 bits here by
// scan lines, and what libtiff's RGBA reader knows besides (YCbCr, CIE Lab,
// old-style JPEG...) goes through it.
//
// The file is read into memory first: a strip or tile that the file holds
// only in part is decoded as far as its bytes go, and the page is shown
// with a warning rather than refused.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QFile>
#include <QObject>

#include <tiffio.h>

#include "PageDecoder.h"
#include "PageImageBuffer.h"
#include "PageOrientation.h"
#include "PageTransform.h"

namespace PageDecoder {
namespace {

// libtiff's messages go here instead of stderr. Errors are kept from the
// start. While the directory is read only the warnings that say its bytes
// are not all there count, since a directory with private or unsorted tags
// warns about them and is still whole; once the pixels are read every
// warning counts.
struct TiffMessages {
    QString error;
    QString damage;
    QString directoryDamage;
    bool readingPixels = false;
};

bool missingBytes(const char* fmt) {
    for (const char* sign : {"IO error", "Sanity check", "Can not read", "Cannot read", "Failed to read"})
        if (std::strstr(fmt, sign)) return true;
    return false;
}

QString format(const char* module, const char* fmt, va_list ap) {
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    return (module && *module ? QString::fromLocal8Bit(module) + QStringLiteral(": ") : QString()) +
           QString::fromLocal8Bit(text);
}

extern "C" int tiffError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* m = static_cast<TiffMessages*>(user);
    if (m->error.isEmpty()) m->error = format(module, fmt, ap);
    if (m->readingPixels && m->damage.isEmpty()) m->damage = m->error;
    return 1;
}

extern "C" int tiffWarning(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* m = static_cast<TiffMessages*>(user);
    // Old-style LZW is read correctly; the library only suggests converting.
    if (module && std::strcmp(module, "LZWPreDecode") == 0) return 1;
    if (m->readingPixels && m->damage.isEmpty()) m->damage = format(module, fmt, ap);
    if (!m->readingPixels && m->directoryDamage.isEmpty() && fmt && missingBytes(fmt))
        m->directoryDamage = format(module, fmt, ap);
    return 1;
}

// The file's bytes as libtiff's client input.
struct Memory {
    const uchar* data;
    toff_t size;
    toff_t pos = 0;
};

extern "C" tmsize_t memRead(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<Memory*>(h);
    if (n <= 0 || m->pos >= m->size) return 0;
    const toff_t count = std::min<toff_t>(toff_t(n), m->size - m->pos);
    std::memcpy(buf, m->data + m->pos, std::size_t(count));
    m->pos += count;
    return tmsize_t(count);
}
extern "C" tmsize_t memWrite(thandle_t, void*, tmsize_t) { return -1; }
extern "C" toff_t memSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<Memory*>(h);
    const toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
    m->pos = base + off;
    return m->pos;
}
extern "C" int memClose(thandle_t) { return 0; }
extern "C" toff_t memSize(thandle_t h) { return static_cast<Memory*>(h)->size; }
extern "C" int memMap(thandle_t h, void** base, toff_t* size) {
    auto* m = static_cast<Memory*>(h);
    *base = const_cast<uchar*>(m->data);
    *size = m->size;
    return 1;
}
extern "C" void memUnmap(thandle_t, void*, toff_t) {}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// What the first directory says about its pixels.
struct Layout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE, orientation = ORIENTATION_TOPLEFT;
    uint16_t inkSet = INKSET_CMYK;
    int colours = 0;        // colour samples per pixel, 0 when the scan-line path cannot read it
    int alpha = -1;         // the sample that holds alpha, or -1
    bool associated = false;  // colour is premultiplied by alpha
    bool tiled = false;
    uint32_t tileWidth = 0, tileHeight = 0, rowsPerStrip = 0;
};

// One stored row's samples, read one at a time.
class Samples {
public:
    Samples(const Layout& l) : bits_(l.bits), float_(l.sampleFormat == SAMPLEFORMAT_IEEEFP), signed_(l.sampleFormat == SAMPLEFORMAT_INT) {}

    // An integer sample as read, signed ones moved up to start at 0.
    uint32_t raw(const uchar* row, std::size_t i) const {
        uint32_t v;
        switch (bits_) {
        case 8: v = row[i]; break;
        case 16: {
            uint16_t s;
            std::memcpy(&s, row + 2 * i, 2);
            v = s;
            break;
        }
        case 24: {
            // libtiff hands 24-bit samples over in the machine's order.
            const uchar* p = row + 3 * i;
            v = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? uint32_t(p[0] | p[1] << 8 | p[2] << 16)
                                                : uint32_t(p[0] << 16 | p[1] << 8 | p[2]);
            break;
        }
        case 32: std::memcpy(&v, row + 4 * i, 4); break;
        default: {
            // Packed from the most significant bit on, across bytes.
            const std::size_t bit = i * bits_;
            const uchar* p = row + bit / 8;
            uint32_t window = 0;
            const int bytes = int((bit % 8 + bits_ + 7) / 8);
            for (int b = 0; b < bytes; ++b) window = window << 8 | p[b];
            v = (window >> (bytes * 8 - int(bit % 8) - bits_)) & ((1u << bits_) - 1);
        }
        }
        // Signed samples are shown with the midpoint added, -128..127 as
        // 0..255 for 8 bits: the least value is black and zero mid-grey, so
        // that the whole range shows, as other viewers show such data.
        // Flipping the sign bit of the two's complement is that addition.
        if (signed_) v ^= bits_ == 32 ? 0x80000000u : 1u << (bits_ - 1);
        return v;
    }

    // A floating-point sample: 0 is black, 1 full intensity.
    double real(const uchar* row, std::size_t i) const {
        if (bits_ == 64) {
            double d;
            std::memcpy(&d, row + 8 * i, 8);
            return d;
        }
        if (bits_ == 32) {
            float f;
            std::memcpy(&f, row + 4 * i, 4);
            return f;
        }
        uint16_t h;  // half precision
        std::memcpy(&h, row + 2 * i, 2);
        const int exponent = (h >> 10) & 0x1f, mantissa = h & 0x3ff;
        const double m = exponent == 0 ? std::ldexp(mantissa, -24)
                         : exponent == 31 ? (mantissa ? NAN : INFINITY)
                                          : std::ldexp(1024 + mantissa, exponent - 25);
        return h & 0x8000 ? -m : m;
    }

    // The sample as 0..255.
    uchar level(const uchar* row, std::size_t i, const std::vector<uchar>& table) const {
        if (float_) {
            const double d = real(row, i);
            return d > 0 ? (d < 1 ? uchar(d * 255 + 0.5) : 255) : 0;
        }
        if (bits_ > 16) {
            const uint64_t top = bits_ == 32 ? 0xffffffffu : (1u << bits_) - 1;
            return uchar((uint64_t(raw(row, i)) * 255 + top / 2) / top);
        }
        return table[raw(row, i)];
    }

private:
    int bits_;
    bool float_, signed_;
};

// 0..2^bits-1 to 0..255, rounded as other viewers do.
std::vector<uchar> levelTable(int bits) {
    std::vector<uchar> table;
    if (bits > 16) return table;
    const uint32_t top = (1u << bits) - 1;
    table.resize(std::size_t(top) + 1);
    for (uint32_t v = 0; v <= top; ++v) table[v] = uchar((v * 255 + top / 2) / top);
    return table;
}

// A sample of up to 16 bits packed from the most significant bit on, at a
// bit offset into a row, and one written there.
uint32_t getBits(const uchar* row, std::size_t bit, int n) {
    const uchar* p = row + bit / 8;
    const int skip = int(bit % 8), bytes = (skip + n + 7) / 8;
    uint32_t window = 0;
    for (int b = 0; b < bytes; ++b) window = window << 8 | p[b];
    return (window >> (bytes * 8 - skip - n)) & ((1u << n) - 1);
}

void putBits(uchar* row, std::size_t bit, int n, uint32_t v) {
    uchar* p = row + bit / 8;
    const int skip = int(bit % 8), bytes = (skip + n + 7) / 8, shift = bytes * 8 - skip - n;
    uint32_t window = 0;
    for (int b = 0; b < bytes; ++b) window = window << 8 | p[b];
    const uint32_t mask = ((1u << n) - 1) << shift;
    window = (window & ~mask) | (v << shift & mask);
    for (int b = bytes - 1; b >= 0; --b, window >>= 8) p[b] = uchar(window);
}

// Reads the stored rows top to bottom and hands each to the sink as
// interleaved samples. Rows that cannot be decoded are handed over blank
// (prefilled with `blank`), and *damaged says so.
class RowReader {
public:
    RowReader(TIFF* tif, const Layout& l, const uchar* data, toff_t size, uchar blank)
        : tif_(tif), l_(l), data_(data), size_(size), blank_(blank) {}

    bool read(const std::function<uchar*(uint32_t)>& target, const std::function<void(uint32_t, const uchar*)>& sink) {
        rowBytes_ = TIFFScanlineSize(tif_);
        if (rowBytes_ <= 0) return false;
        const int planes = l_.planar == PLANARCONFIG_SEPARATE ? l_.spp : 1;
        if (planes > 1) rowBytes_ *= planes;  // a plane's row holds one sample of each pixel
        // A damaged directory may claim strips or tiles larger than any page.
        if (rowBytes_ > MaxPageBytes / std::max<uint32_t>(1, l_.tiled ? l_.tileHeight : std::min(l_.rowsPerStrip, l_.height)))
            return false;
        if (l_.tiled && (TIFFTileSize64(tif_) > uint64_t(MaxPageBytes) || TIFFTileSize64(tif_) == 0)) return false;
        if (!l_.tiled && planes == 1) return readStrips(target, sink);
        return readBands(planes, sink);
    }

    bool damaged() const { return damaged_; }

private:
    bool complete(uint32_t strile) const {
        int err = 0;
        const uint64_t off = TIFFGetStrileOffsetWithErr(tif_, strile, &err);
        const uint64_t count = TIFFGetStrileByteCountWithErr(tif_, strile, &err);
        return !err && count > 0 && off <= size_ && count <= size_ - off;
    }

    // A strile into buf, as far as the file's bytes go; false when any of
    // it could not be decoded.
    bool decodeStrile(uint32_t strile, uchar* buf, tmsize_t bytes) {
        std::memset(buf, blank_, std::size_t(bytes));
        if (complete(strile)) {
            const tmsize_t n = l_.tiled ? TIFFReadEncodedTile(tif_, strile, buf, bytes)
                                        : TIFFReadEncodedStrip(tif_, strile, buf, bytes);
            return n >= 0;
        }
        int err = 0;
        const uint64_t off = TIFFGetStrileOffsetWithErr(tif_, strile, &err);
        const uint64_t count = TIFFGetStrileByteCountWithErr(tif_, strile, &err);
        if (err || off >= size_ || count == 0) return false;
        const tmsize_t have = tmsize_t(std::min<uint64_t>(count, size_ - off));
        if (l_.compression == COMPRESSION_NONE) {
            // The bytes that are there are the pixels; the rest stays blank.
            const tmsize_t used = std::min(have, bytes);
            std::vector<uchar> in(static_cast<std::size_t>(bytes), 0);
            std::memcpy(in.data(), data_ + off, std::size_t(used));
            if (TIFFReadFromUserBuffer(tif_, strile, in.data(), bytes, buf, bytes) && used < bytes)
                std::memset(buf + used, blank_, std::size_t(bytes - used));
            return false;
        }
        std::vector<uchar> in(data_ + off, data_ + off + have);
        if (!TIFFReadFromUserBuffer(tif_, strile, in.data(), have, buf, bytes) && TIFFIsByteSwapped(tif_)) {
            // The library swaps bytes only after a whole decode.
            if (l_.bits == 16) TIFFSwabArrayOfShort(reinterpret_cast<uint16_t*>(buf), bytes / 2);
            if (l_.bits == 24) TIFFSwabArrayOfTriples(buf, bytes / 3);
            if (l_.bits == 32) TIFFSwabArrayOfLong(reinterpret_cast<uint32_t*>(buf), bytes / 4);
            if (l_.bits == 64) TIFFSwabArrayOfDouble(reinterpret_cast<double*>(buf), bytes / 8);
        }
        return false;
    }

    // Chunky strips: whole strips scan line by scan line, decoded straight
    // into the target where the caller allows it.
    bool readStrips(const std::function<uchar*(uint32_t)>& target,
                    const std::function<void(uint32_t, const uchar*)>& sink) {
        std::vector<uchar> scratch(static_cast<std::size_t>(rowBytes_));
        std::vector<uchar> band;
        const uint32_t rps = std::max<uint32_t>(1, std::min(l_.rowsPerStrip, l_.height));
        for (uint32_t first = 0; first < l_.height; first += rps) {
            const uint32_t strip = TIFFComputeStrip(tif_, first, 0);
            const uint32_t rows = std::min(rps, l_.height - first);
            if (complete(strip)) {
                uint32_t y = first;
                for (; y < first + rows; ++y) {
                    uchar* into = target(y);
                    uchar* buf = into ? into : scratch.data();
                    if (TIFFReadScanline(tif_, buf, y, 0) < 0) break;
                    sink(y, buf);
                }
                if (y == first + rows) continue;
                // The strip's data is bad from row y on.
                damaged_ = true;
                std::memset(scratch.data(), blank_, scratch.size());
                for (; y < first + rows; ++y) sink(y, scratch.data());
                continue;
            }
            damaged_ = true;
            band.resize(std::size_t(rowBytes_) * rows);
            decodeStrile(strip, band.data(), tmsize_t(band.size()));
            for (uint32_t y = 0; y < rows; ++y) sink(first + y, band.data() + std::size_t(rowBytes_) * y);
        }
        return true;
    }

    // Tiles, or samples stored plane by plane: a band of rows at a time,
    // gathered into interleaved rows.
    bool readBands(int planes, const std::function<void(uint32_t, const uchar*)>& sink) {
        const uint32_t bandRows = l_.tiled ? l_.tileHeight : std::max<uint32_t>(1, std::min(l_.rowsPerStrip, l_.height));
        const uint32_t across = l_.tiled ? l_.tileWidth : l_.width;
        const tmsize_t pieceRow = l_.tiled ? TIFFTileRowSize(tif_) : TIFFScanlineSize(tif_);
        const tmsize_t pieceBytes = l_.tiled ? TIFFTileSize(tif_) : TIFFStripSize(tif_);
        if (bandRows == 0 || across == 0 || pieceRow <= 0 || pieceBytes <= 0) return false;
        const int sampleBytes = l_.bits / 8;
        const bool packed = planes > 1 && l_.bits % 8 != 0;  // samples across byte boundaries
        const tmsize_t pixelBytes = planes > 1 ? tmsize_t(sampleBytes) * planes : 0;
        std::vector<uchar> band(static_cast<std::size_t>(rowBytes_) * bandRows), piece(static_cast<std::size_t>(pieceBytes));
        for (uint32_t first = 0; first < l_.height; first += bandRows) {
            const uint32_t rows = std::min(bandRows, l_.height - first);
            std::fill(band.begin(), band.end(), blank_);
            for (uint32_t x0 = 0; x0 < l_.width; x0 += across) {
                const uint32_t cols = std::min(across, l_.width - x0);
                for (int s = 0; s < planes; ++s) {
                    const uint32_t strile = l_.tiled ? TIFFComputeTile(tif_, x0, first, 0, uint16_t(s))
                                                     : TIFFComputeStrip(tif_, first, uint16_t(s));
                    const tmsize_t want = l_.tiled ? pieceBytes : TIFFVStripSize(tif_, rows);
                    if (!decodeStrile(strile, piece.data(), want)) damaged_ = true;
                    for (uint32_t y = 0; y < rows; ++y) {
                        const uchar* from = piece.data() + std::size_t(pieceRow) * y;
                        uchar* to = band.data() + std::size_t(rowBytes_) * y;
                        if (planes == 1) {
                            const std::size_t start = std::size_t(tmsize_t(x0) * pieceRow / tmsize_t(across));
                            const std::size_t length =
                                std::size_t((tmsize_t(cols) * pieceRow + tmsize_t(across) - 1) / tmsize_t(across));
                            std::memcpy(to + start, from, std::min(length, std::size_t(rowBytes_) - start));
                        } else if (packed) {
                            const int bits = l_.bits;
                            for (uint32_t x = 0; x < cols; ++x)
                                putBits(to, (std::size_t(x0 + x) * std::size_t(planes) + std::size_t(s)) * std::size_t(bits),
                                        bits, getBits(from, std::size_t(x) * std::size_t(bits), bits));
                        } else {
                            for (uint32_t x = 0; x < cols; ++x)
                                std::memcpy(to + (x0 + x) * pixelBytes + s * sampleBytes, from + x * sampleBytes,
                                            std::size_t(sampleBytes));
                        }
                    }
                }
            }
            for (uint32_t y = 0; y < rows; ++y) sink(first + y, band.data() + std::size_t(rowBytes_) * y);
        }
        return true;
    }

    TIFF* tif_;
    const Layout& l_;
    const uchar* data_;
    toff_t size_;
    uchar blank_;
    tmsize_t rowBytes_ = 0;
    bool damaged_ = false;
};

Layout readLayout(TIFF* tif) {
    Layout l;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l.orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &l.inkSet);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &l.rowsPerStrip);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    l.tiled = TIFFIsTiled(tif);
    if (l.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &l.tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &l.tileHeight);
    }
    if (l.orientation < 1 || l.orientation > 8) l.orientation = ORIENTATION_TOPLEFT;

    switch (l.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_PALETTE: l.colours = 1; break;
    case PHOTOMETRIC_RGB: l.colours = 3; break;
    case PHOTOMETRIC_SEPARATED: l.colours = l.inkSet == INKSET_CMYK ? 4 : 0; break;
    default: l.colours = 0; break;  // YCbCr, Lab...: the RGBA reader
    }
    const bool integer = l.sampleFormat == SAMPLEFORMAT_UINT || l.sampleFormat == SAMPLEFORMAT_INT;
    const bool depthOk = integer ? (l.bits >= 1 && l.bits <= 16) || l.bits == 24 || l.bits == 32
                                 : l.sampleFormat == SAMPLEFORMAT_IEEEFP && (l.bits == 16 || l.bits == 32 || l.bits == 64);
    if (!depthOk || l.spp < l.colours || (l.photometric == PHOTOMETRIC_PALETTE && (!integer || l.bits > 16)))
        l.colours = 0;
    if (l.tiled && (l.tileWidth == 0 || l.tileHeight == 0)) l.colours = 0;

    // The first extra sample is alpha, whatever the writer called it, as
    // other viewers take it; only associated alpha has premultiplied colour.
    if (l.colours > 0 && l.spp > l.colours) {
        uint16_t count = 0;
        uint16_t* kinds = nullptr;
        l.alpha = l.colours;
        if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count > 0 && kinds)
            l.associated = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return l;
}

// Straight colour from premultiplied.
void unpremultiply(uchar* rgba, int pixels) {
    for (int x = 0; x < pixels; ++x, rgba += 4) {
        const int a = rgba[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) rgba[c] = a ? uchar(std::min(255, (rgba[c] * 255 + a / 2) / a)) : 0;
    }
}

// Pages of a kind the scan-line path does not read, through libtiff's RGBA
// reader, in the order the pixels are stored (the turn is ours).
bool readRgba(TIFF* tif, const Layout& l, QImage& image, QString* why, bool* damaged) {
    char message[1024] = {0};
    if (!TIFFRGBAImageOK(tif, message)) {
        *why = QString::fromLocal8Bit(message);
        return false;
    }
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, tif, 0, message)) {
        *why = QString::fromLocal8Bit(message);
        return false;
    }
    img.req_orientation = img.orientation;
    image = NewPageImage(int(l.width), int(l.height), QImage::Format_RGBA8888, why);
    if (image.isNull()) {
        TIFFRGBAImageEnd(&img);
        return false;
    }
    image.fill(Qt::white);
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the RGBA raster is read as bytes on a little-endian machine");
    // The raster's rows are as wide as the image; RGBA8888 rows are too.
    const bool ok = TIFFRGBAImageGet(&img, reinterpret_cast<uint32_t*>(image.bits()), l.width, l.height) == 1;
    // The reader gives colour premultiplied by alpha.
    if (img.alpha)
        for (int y = 0; y < image.height(); ++y) unpremultiply(image.scanLine(y), image.width());
    TIFFRGBAImageEnd(&img);
    if (!ok) *damaged = true;
    return true;
}

QList<QRgb> paletteOf(TIFF* tif, int entries, bool* ok) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    QList<QRgb> colours(entries, qRgb(0, 0, 0));
    *ok = TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) == 1 && red && green && blue;
    if (!*ok) return colours;
    // Some writers store 8-bit values in the 16-bit map.
    bool eightBit = true;
    for (int i = 0; i < entries && eightBit; ++i) eightBit = red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const auto level = [&](uint16_t v) { return eightBit ? int(v) : (int(v) + 128) / 257; };
    for (int i = 0; i < entries; ++i) colours[i] = qRgb(level(red[i]), level(green[i]), level(blue[i]));
    return colours;
}

// What of the file lies beyond its end, looked for in every directory: the
// directory itself, the values its entries point to, and the strips or
// tiles it names. A file whose end is gone loses its last directory, the
// values written after it, or the offset of the next one; libtiff looks at
// none of these for the pages it is not asked for. Empty when all is there.
QString beyondTheEnd(const uchar* d, uint64_t size) {
    if (size < 8) return QObject::tr("the file is cut short");
    const bool little = d[0] == 'I';
    const auto get = [&](uint64_t at, int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint64_t(d[at + uint64_t(i)]) << (little ? 8 * i : 8 * (n - 1 - i));
        return v;
    };
    const bool big = get(2, 2) == 43;
    if (big && size < 16) return QObject::tr("the file is cut short");
    const int offsetBytes = big ? 8 : 4, countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
    const auto inside = [&](uint64_t at, uint64_t bytes) { return at <= size && bytes <= size - at; };
    const QString lostDirectory = QObject::tr("a directory lies beyond the end of the file");
    // A sound file holds its entries and strile values each in bytes of its
    // own; a made-up one that points many directories at the same bytes is
    // looked at only as far as a sound one of its size would be.
    uint64_t budget = size + 65536;
    std::set<uint64_t> seen;
    for (uint64_t at = get(big ? 8 : 4, offsetBytes); at != 0;) {
        if (!inside(at, uint64_t(countBytes))) return lostDirectory;
        const uint64_t count = get(at, countBytes);
        if (count > (size - at - uint64_t(countBytes)) / uint64_t(entryBytes)) return lostDirectory;
        const uint64_t nextAt = at + uint64_t(countBytes) + count * uint64_t(entryBytes);
        if (!inside(nextAt, uint64_t(offsetBytes))) return lostDirectory;
        if (count > budget) return {};
        budget -= count;
        // Where each entry's values are: in the entry, or where it points.
        struct Values {
            uint64_t at = 0, count = 0;
            int size = 0;
        } offsets, byteCounts;
        for (uint64_t e = at + uint64_t(countBytes); e < nextAt; e += uint64_t(entryBytes)) {
            const int tag = int(get(e, 2)), type = int(get(e + 2, 2));
            const uint64_t n = get(e + 4, big ? 8 : 4);
            static const int sizes[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
            const int typeSize = type < 19 ? sizes[type] : 0;
            if (typeSize == 0) continue;  // a type libtiff passes over
            if (n > size) return QObject::tr("a directory's values lie beyond the end of the file");
            Values v{e + 4 + uint64_t(big ? 8 : 4), n, typeSize};
            if (n * uint64_t(typeSize) > uint64_t(offsetBytes)) {
                v.at = get(v.at, offsetBytes);
                if (!inside(v.at, n * uint64_t(typeSize)))
                    return QObject::tr("a directory's values lie beyond the end of the file");
            }
            if (tag == TIFFTAG_STRIPOFFSETS || tag == TIFFTAG_TILEOFFSETS) offsets = v;
            if (tag == TIFFTAG_STRIPBYTECOUNTS || tag == TIFFTAG_TILEBYTECOUNTS) byteCounts = v;
        }
        const uint64_t striles = std::min(offsets.count, byteCounts.count);
        if (striles > budget) return {};
        budget -= striles;
        for (uint64_t i = 0; i < striles; ++i) {
            const uint64_t off = get(offsets.at + i * uint64_t(offsets.size), std::min(offsets.size, 8));
            const uint64_t bytes = get(byteCounts.at + i * uint64_t(byteCounts.size), std::min(byteCounts.size, 8));
            if (bytes > 0 && !inside(off, bytes)) return QObject::tr("the image data is cut short");
        }
        // A chain that comes back on itself ends there, as libtiff ends it.
        if (!seen.insert(at).second) break;
        at = get(nextAt, offsetBytes);
    }
    return {};
}

}  // namespace

Result DecodeTiff(const QString& path, int rotation) {
    Result r;
    QFile file(NativePageFile(path));
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = QObject::tr("Cannot open %1: %2").arg(path, OpenFailure(file));
        return r;
    }
    // Read rather than mapped: a file cut short by someone else while it is
    // decoded must not bring the program down.
    const QByteArray bytes = file.readAll();
    Memory memory{reinterpret_cast<const uchar*>(bytes.constData()), toff_t(bytes.size())};

    TiffMessages messages;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, &messages);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt(QFile::encodeName(file.fileName()).constData(), "r",
                                                            &memory, memRead, memWrite, memSeek, memClose, memSize,
                                                            memMap, memUnmap, options));
    TIFFOpenOptionsFree(options);
    const auto fail = [&](const QString& fallback) {
        r.error = QStringLiteral("%1: %2").arg(path, messages.error.isEmpty() ? fallback : messages.error);
        r.image = QImage();
        return r;
    };
    if (!tif) return fail(QObject::tr("not a TIFF file"));

    const Layout l = readLayout(tif.get());
    if (l.width == 0 || l.height == 0 || l.width > 0x7fffffff / 4 || l.height > 0x7fffffff)
        return fail(QObject::tr("the image has no valid size"));
    const bool swap = l.orientation >= ORIENTATION_LEFTTOP;
    r.fullSize = swap ? QSize(int(l.height), int(l.width)) : QSize(int(l.width), int(l.height));
    messages.error.clear();
    messages.readingPixels = true;

    QString why;
    QImage stored;
    bool damaged = false;
    if (l.colours == 0) {
        if (!readRgba(tif.get(), l, stored, &why, &damaged)) return fail(why);
    } else {
        const bool grey = l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK;
        const bool palette = l.photometric == PHOTOMETRIC_PALETTE;
        const bool uint = l.sampleFormat == SAMPLEFORMAT_UINT;
        const bool single = l.spp == 1;
        // The page's own format where the stored row is already one of ours.
        QImage::Format format = QImage::Format_RGB888;
        bool direct = false;
        if (single && l.bits == 1 && (grey || palette) && uint) format = QImage::Format_Mono, direct = true;
        else if (single && l.bits == 8 && grey && uint) format = QImage::Format_Grayscale8, direct = true;
        else if (single && l.bits <= 8 && palette) format = QImage::Format_Indexed8, direct = l.bits == 8;
        else if (l.spp == 3 && l.bits == 8 && l.photometric == PHOTOMETRIC_RGB && uint) direct = true;
        else if (l.alpha >= 0) format = QImage::Format_RGBA8888;
        else if (grey) format = QImage::Format_Grayscale8;
        // A bilevel scan stored upright is turned band by band as it is read.
        const bool turnHere = rotation >= 1 && rotation <= 3 && format == QImage::Format_Mono && direct &&
                              l.orientation == ORIENTATION_TOPLEFT;
        const bool quarter = turnHere && rotation != 3;
        // A page turned by a quarter has rows of whole cache lines: its
        // turner writes them a line at a time.
        stored = NewPageImage(int(quarter ? l.height : l.width), int(quarter ? l.width : l.height), format, &why,
                              quarter ? 64 : 4);
        if (stored.isNull()) return fail(why);
        std::optional<PageTransform::MonoRowTurner> turner;
        if (turnHere) turner.emplace(&stored, int(l.width), int(l.height), rotation);
        r.turned = turnHere;

        bool ok = true;
        std::vector<QRgb> colourMap;
        if (palette) {
            const QList<QRgb> map = paletteOf(tif.get(), 1 << l.bits, &ok);
            if (!ok) return fail(QObject::tr("the palette image has no colour map"));
            if (format == QImage::Format_RGB888) colourMap.assign(map.begin(), map.end());
            else stored.setColorTable(map);
        } else if (format == QImage::Format_Mono) {
            // Bit 1 is black in a min-is-white scan, white in a min-is-black one.
            if (l.photometric == PHOTOMETRIC_MINISWHITE) stored.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
            else stored.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        }

        // Undecodable rows come out as paper: white, or no ink.
        const uchar blank = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_RGB ? 0xff : 0;
        const bool invert = l.photometric == PHOTOMETRIC_MINISWHITE;
        const std::vector<uchar> table = levelTable(l.bits);
        const Samples samples(l);
        const std::size_t spp = l.spp, width = l.width;
        const std::size_t directBytes = std::size_t((qint64(l.width) * l.bits * l.spp + 7) / 8);

        const auto target = [&](uint32_t y) -> uchar* {
            if (turner) return TIFFScanlineSize(tif.get()) <= turner->RowBytes() ? turner->Row(int(y)) : nullptr;
            return direct && TIFFScanlineSize(tif.get()) <= stored.bytesPerLine() ? stored.scanLine(int(y)) : nullptr;
        };
        const auto sink = [&](uint32_t y, const uchar* row) {
            if (turner) {
                uchar* into = turner->Row(int(y));
                if (row != into) std::memcpy(into, row, directBytes);
                turner->Done(int(y));
                return;
            }
            uchar* out = stored.scanLine(int(y));
            if (direct) {
                if (row != out) std::memcpy(out, row, directBytes);
                if (invert && format == QImage::Format_Grayscale8)
                    for (std::size_t x = 0; x < width; ++x) out[x] = uchar(~out[x]);
                return;
            }
            const auto level = [&](std::size_t i) {
                const uchar v = samples.level(row, i, table);
                return invert ? uchar(255 - v) : v;
            };
            if (format == QImage::Format_Indexed8) {
                for (std::size_t x = 0; x < width; ++x) out[x] = uchar(samples.raw(row, x));
            } else if (format == QImage::Format_Grayscale8) {
                for (std::size_t x = 0; x < width; ++x) out[x] = level(x * spp);
            } else if (!colourMap.empty()) {
                for (std::size_t x = 0; x < width; ++x, out += 3) {
                    const QRgb c = colourMap[std::min<std::size_t>(samples.raw(row, x), colourMap.size() - 1)];
                    out[0] = uchar(qRed(c)), out[1] = uchar(qGreen(c)), out[2] = uchar(qBlue(c));
                }
            } else {
                const int outBytes = format == QImage::Format_RGBA8888 ? 4 : 3;
                for (std::size_t x = 0; x < width; ++x, out += outBytes) {
                    const std::size_t at = x * spp;
                    if (l.colours == 1) {
                        out[0] = out[1] = out[2] = level(at);
                    } else if (l.colours == 3) {
                        out[0] = level(at), out[1] = level(at + 1), out[2] = level(at + 2);
                    } else {  // CMYK: no ink is white
                        const int k = 255 - level(at + 3);
                        for (int c = 0; c < 3; ++c) out[c] = uchar(((255 - level(at + c)) * k + 127) / 255);
                    }
                    if (outBytes == 4) out[3] = level(std::size_t(at + l.alpha));
                }
                if (outBytes == 4 && l.associated) unpremultiply(stored.scanLine(int(y)), int(width));
            }
        };
        RowReader reader(tif.get(), l, memory.data, memory.size, blank);
        if (!reader.read(target, sink)) return fail(QObject::tr("the image data cannot be read"));
        damaged = reader.damaged();
    }

    r.image = Oriented(stored, l.orientation, &why);
    if (r.image.isNull()) return fail(why);
    // A page whose pixels all came out can still be short of the rest of
    // its file.
    QString detail = messages.damage;
    if (detail.isEmpty() && damaged) detail = QObject::tr("the image data is cut short");
    if (detail.isEmpty()) detail = messages.directoryDamage;
    if (detail.isEmpty()) detail = beyondTheEnd(memory.data, memory.size);
    if (!detail.isEmpty()) {
        r.warning = QStringLiteral("%1: %2 (%3)").arg(path, QObject::tr("the file is damaged"), detail);
    }
    return r;
}

}  // namespace PageDecoder
