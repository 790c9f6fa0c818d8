// Rotation and region copies on scan lines.
#include "PageTransform.h"

#include <QObject>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
// Processors with the Galois-field instructions turn an 8 x 8 block of bits
// in one: they are asked for at run time, the program being built for any
// x86-64.
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LV_BIT_MATRIX 1
#endif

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

// Runs work(begin, end) over the parts of [0, count), a few at once when the
// page is large enough to gain from it; each part writes rows of its own.
// Without a thread to spare the parts run here, one after the other.
template <class F>
void inParts(int count, qsizetype bytes, F work) {
    constexpr qsizetype PartBytes = qsizetype(1) << 20;
    const int cores = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
    const int parts = int(std::min<qsizetype>({qsizetype(cores), std::max<qsizetype>(1, bytes / PartBytes), qsizetype(count)}));
    std::vector<std::thread> helpers;
    for (int p = 1; p < parts; ++p) {
        const int begin = int(qint64(count) * p / parts), end = int(qint64(count) * (p + 1) / parts);
        try {
            helpers.emplace_back(work, begin, end);
        } catch (const std::system_error&) {
            work(begin, end);
        }
    }
    work(0, parts > 1 ? int(qint64(count) / parts) : count);
    for (std::thread& t : helpers) t.join();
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
    const qsizetype bytes = sLine * h;
    if (rotation == 3) {
        inParts(h, bytes, [=](int yBegin, int yEnd) {
            for (int y = yBegin; y < yEnd; ++y) {
                const P* in = reinterpret_cast<const P*>(sBits + y * sLine);
                P* out = reinterpret_cast<P*>(dBits + (h - 1 - y) * dLine);
                for (int x = 0; x < w; ++x) out[w - 1 - x] = in[x];
            }
        });
        return;
    }
    // Tiles keep both the rows read and the rows written in the cache; the
    // parts take columns of the source, which are rows of the target.
    constexpr int Tile = 64;
    inParts((w + Tile - 1) / Tile, bytes, [=](int tBegin, int tEnd) {
    for (int y0 = 0; y0 < h; y0 += Tile) {
        const int y1 = std::min(h, y0 + Tile);
        for (int x0 = tBegin * Tile; x0 < std::min(w, tEnd * Tile); x0 += Tile) {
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
    });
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

#if defined(__SSE2__)
// The first two steps of turning N rows (8 or 16) of 16 bytes into columns:
// the rows' bytes paired, then their pairs of bytes.
template <int N>
inline void interleaveRows(const __m128i (&r)[N], __m128i (&c)[N]) {
    __m128i a[N];
    for (int p = 0; p < N / 2; ++p) {
        a[p] = _mm_unpacklo_epi8(r[2 * p], r[2 * p + 1]);
        a[p + N / 2] = _mm_unpackhi_epi8(r[2 * p], r[2 * p + 1]);
    }
    for (int q = 0; q < N / 4; ++q) {
        c[q] = _mm_unpacklo_epi16(a[2 * q], a[2 * q + 1]);
        c[q + N / 4] = _mm_unpackhi_epi16(a[2 * q], a[2 * q + 1]);
        c[q + N / 2] = _mm_unpacklo_epi16(a[N / 2 + 2 * q], a[N / 2 + 2 * q + 1]);
        c[q + 3 * N / 4] = _mm_unpackhi_epi16(a[N / 2 + 2 * q], a[N / 2 + 2 * q + 1]);
    }
}
#endif

#if defined(LV_BIT_MATRIX)
std::atomic<bool>& bitMatrixWanted() {
    static std::atomic<bool> wanted{true};
    return wanted;
}

bool bitMatrixPresent() {
    static const bool present = __builtin_cpu_supports("gfni");
    return present;
}

// Eight blocks of eight rows, sixteen source bytes wide, into eight whole
// target bytes of each of 128 target rows. rows[s] are the rows of the
// block whose byte comes s-th in each target row, the row meant for the
// top bit first; at is where the target row of pixel 0 of byte bx takes
// them, step the distance to the next target row.
__attribute__((target("gfni"))) void eightBlocks(const uchar* const rows[8][8], int bx, uchar* at, qsizetype step) {
    // A block as a 64-bit matrix (byte i: row i) times these bytes picks
    // column j of it: bit i of byte j is row 7-i's pixel j.
    const __m128i pick = _mm_set1_epi64x(0x0102040810204080LL);
    __m128i turned[8][8];  // [block][m]: source bytes 2m and 2m+1, each a pixel a byte
    for (int s = 0; s < 8; ++s) {
        __m128i r[8], c[8];
        for (int i = 0; i < 8; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[s][i] + bx));
        interleaveRows(r, c);
        // Source bytes 2m and 2m+1 of the eight rows, row i in byte i.
        for (int k = 0; k < 4; ++k) {
            turned[s][2 * k] = _mm_gf2p8affine_epi64_epi8(pick, _mm_unpacklo_epi32(c[2 * k], c[2 * k + 1]), 0);
            turned[s][2 * k + 1] = _mm_gf2p8affine_epi64_epi8(pick, _mm_unpackhi_epi32(c[2 * k], c[2 * k + 1]), 0);
        }
    }
    // The eight blocks' bytes for one target row side by side.
    for (int m = 0; m < 8; ++m)
        for (int h = 0; h < 2; ++h) {
            __m128i p[4];
            for (int t = 0; t < 4; ++t)
                p[t] = h ? _mm_unpackhi_epi8(turned[2 * t][m], turned[2 * t + 1][m])
                         : _mm_unpacklo_epi8(turned[2 * t][m], turned[2 * t + 1][m]);
            const __m128i q0 = _mm_unpacklo_epi16(p[0], p[1]), q1 = _mm_unpackhi_epi16(p[0], p[1]);
            const __m128i q2 = _mm_unpacklo_epi16(p[2], p[3]), q3 = _mm_unpackhi_epi16(p[2], p[3]);
            const __m128i o[4] = {_mm_unpacklo_epi32(q0, q2), _mm_unpackhi_epi32(q0, q2), _mm_unpacklo_epi32(q1, q3),
                                  _mm_unpackhi_epi32(q1, q3)};
            uchar* out = at + qsizetype(2 * m + h) * 8 * step;
            for (int j = 0; j < 4; ++j, out += 2 * step) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), o[j]);
                // Not _mm_storeh_pd: a double store, which a target row's
                // byte address need not be aligned for.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + step), _mm_unpackhi_epi64(o[j], o[j]));
            }
        }
}
#endif

// A quarter turn of a bilevel page, in one pass. Blocks of eight rows are
// turned about their diagonal and land whole in one byte of each target
// row: s's pixel (x, y) goes to column y of row W-1-x (counter-clockwise)
// or to column H-1-y of row x (clockwise). For the clockwise turn the rows
// are counted from eight-row blocks that end at the page's last row, with
// blank rows above the first, so that every block fills whole target bytes.
template <class RowAt>
void quarterMono(const RowAt& rowAt, int w, int h, qsizetype sLine, QImage& d, bool clockwise, int bBegin, int bEnd,
                 bool parallel) {
    uchar* dBits = d.bits();
    const qsizetype dLine = d.bytesPerLine();
    const int blocks = (h + 7) / 8;
    const int pad = clockwise ? blocks * 8 - h : 0;
    const int columns = (w + 7) / 8;   // source bytes of a row
    const int wholeColumns = w / 8;    // of them, those with eight pixels
    const QByteArray blank(sLine + 16, '\0');
    const auto* blankRow = reinterpret_cast<const uchar*>(blank.constData());
    // The target row and byte of pixel x of block b.
    // Pixel x of block b lands in the byte origin + targetByte(b) + x * step.
    // (Kept in locals: the byte stores below could alias anything else.)
    const qsizetype step = clockwise ? dLine : -dLine;
    uchar* const origin = clockwise ? dBits : dBits + qsizetype(w - 1) * dLine;
    const auto targetByte = [blocks, clockwise](int b) { return clockwise ? blocks - 1 - b : b; };
    // The eight source rows of block b, the row meant for the top bit of
    // the target byte first.
    const auto blockRows = [&](int b, const uchar* rows[8]) {
        for (int i = 0; i < 8; ++i) {
            const int y = b * 8 + (clockwise ? 7 - i : i) - pad;
            rows[i] = y >= 0 && y < h ? rowAt(y) : blankRow;
        }
    };
    const auto scalarBlock = [&](const uchar* const rows[8], int b, int bx) {
        quint64 v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | rows[i][bx];
        v = transpose8(v);
        uchar* out = origin + targetByte(b) + qsizetype(bx) * 8 * step;
        for (int j = 0; j < 8 && bx * 8 + j < w; ++j, out += step) *out = uchar(v >> (56 - 8 * j));
    };
    // Groups of source bytes whose target rows stay in the cache while all
    // blocks of rows pass through them; the parts of a split take groups.
    constexpr int Group = 64;
    constexpr int Ahead = 4;  // blocks of rows fetched ahead
#if defined(__SSE2__)
    const int vectorEnd = wholeColumns / 16 * 16;  // sixteen whole source bytes at a time up to here
#else
    const int vectorEnd = 0;
#endif
#if defined(LV_BIT_MATRIX)
    const bool bitMatrix = bitMatrixWanted() && bitMatrixPresent();
#endif
    const auto work = [&](int gBegin, int gEnd) {
    for (int bx0 = gBegin * Group; bx0 < std::min(columns, gEnd * Group); bx0 += Group) {
        const int bx1 = std::min(columns, bx0 + Group);
        for (int b = bBegin; b < bEnd;) {
            const uchar* rows[8];
            blockRows(b, rows);
            int bx = bx0;
#if defined(LV_BIT_MATRIX)
            if (bitMatrix && b + 8 <= bEnd) {
                // Eight blocks at once, in the order their bytes take in a target row.
                const uchar* eight[8][8];
                for (int k = 0; k < 8; ++k) blockRows(clockwise ? b + 7 - k : b + k, eight[k]);
                uchar* const at = origin + std::min(targetByte(b), targetByte(b + 7));
                for (; bx + 16 <= std::min(bx1, vectorEnd); bx += 16) {
                    // The target rows of the next sixteen bytes are fetched
                    // meanwhile: stores into rows a page apart wait for each
                    // line otherwise.
                    if (bx + 32 <= std::min(bx1, vectorEnd))
                        for (int t = 0; t < 128; ++t)
                            _mm_prefetch(reinterpret_cast<const char*>(at + qsizetype((bx + 16) * 8 + t) * step),
                                         _MM_HINT_T0);
                    eightBlocks(eight, bx, at + qsizetype(bx) * 8 * step, step);
                }
                for (; bx < bx1; ++bx)
                    for (int k = 0; k < 8; ++k) scalarBlock(eight[k], clockwise ? b + 7 - k : b + k, bx);
                b += 8;
                continue;
            }
#endif
#if defined(__SSE2__)
            // The rows a few blocks further down lie a page or more apart,
            // which the processor's own prefetching does not follow.
            if (b + Ahead < bEnd) {
                const uchar* later[8];
                blockRows(b + Ahead, later);
                for (const uchar* row : later) {
                    _mm_prefetch(reinterpret_cast<const char*>(row + bx0), _MM_HINT_T0);
                    _mm_prefetch(reinterpret_cast<const char*>(row + std::min(bx1, columns) - 1), _MM_HINT_T0);
                }
            }
            const qsizetype by = step;
            if (b + 1 < bEnd) {
                // Two blocks at once: sixteen rows give two neighbouring
                // target bytes, written together.
                const uchar* below[8];
                blockRows(b + 1, below);
                if (b + 1 + Ahead < bEnd) {
                    const uchar* later[8];
                    blockRows(b + 1 + Ahead, later);
                    for (const uchar* row : later) {
                        _mm_prefetch(reinterpret_cast<const char*>(row + bx0), _MM_HINT_T0);
                        _mm_prefetch(reinterpret_cast<const char*>(row + std::min(bx1, columns) - 1), _MM_HINT_T0);
                    }
                }
                // The byte at the lower address takes lanes 0 to 7, bit 7 on top.
                const uchar* const* low = clockwise ? below : rows;
                const uchar* const* high = clockwise ? rows : below;
                uchar* const at = origin + std::min(targetByte(b), targetByte(b + 1));
                for (; bx + 16 <= std::min(bx1, vectorEnd); bx += 16) {
                    __m128i r[16];
                    for (int i = 0; i < 8; ++i) {
                        r[7 - i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low[i] + bx));
                        r[15 - i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high[i] + bx));
                    }
                    // c[4g + q]: lanes 4q to 4q+3 of source bytes 4g to 4g+3.
                    __m128i c[16];
                    interleaveRows(r, c);
                    for (int g = 0; g < 4; ++g) {
                        const __m128i* q = c + 4 * g;
                        const __m128i lo01 = _mm_unpacklo_epi32(q[0], q[1]), lo23 = _mm_unpacklo_epi32(q[2], q[3]);
                        const __m128i hi01 = _mm_unpackhi_epi32(q[0], q[1]), hi23 = _mm_unpackhi_epi32(q[2], q[3]);
                        // The sixteen rows of source bytes 4g to 4g+3.
                        const __m128i column[4] = {_mm_unpacklo_epi64(lo01, lo23), _mm_unpackhi_epi64(lo01, lo23),
                                                   _mm_unpacklo_epi64(hi01, hi23), _mm_unpackhi_epi64(hi01, hi23)};
                        for (int k = 0; k < 4; ++k) {
                            __m128i v = column[k];
                            uchar* out = at + qsizetype(bx + 4 * g + k) * 8 * by;
                            for (int j = 0; j < 8; ++j, out += by) {
                                const quint16 bits = quint16(_mm_movemask_epi8(v));
                                const uchar pair[2] = {uchar(bits), uchar(bits >> 8)};
                                std::memcpy(out, pair, 2);
                                v = _mm_add_epi8(v, v);
                            }
                        }
                    }
                }
                for (; bx < bx1; ++bx) {
                    scalarBlock(rows, b, bx);
                    scalarBlock(below, b + 1, bx);
                }
                b += 2;
                continue;
            }
            uchar* const at = origin + targetByte(b);
            for (; bx + 16 <= std::min(bx1, vectorEnd); bx += 16) {
                // Lane i of a source vector for the target bit i (bit 7 on top).
                __m128i r[8];
                for (int i = 0; i < 8; ++i) r[7 - i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + bx));
                __m128i c[8], t[8];
                interleaveRows(r, c);
                // t[m]: source bytes 2m and 2m+1 of the eight rows.
                for (int k = 0; k < 4; ++k) {
                    t[2 * k] = _mm_unpacklo_epi32(c[2 * k], c[2 * k + 1]);
                    t[2 * k + 1] = _mm_unpackhi_epi32(c[2 * k], c[2 * k + 1]);
                }
                for (int m = 0; m < 8; ++m) {
                    __m128i v = t[m];
                    uchar* out = at + qsizetype(bx + 2 * m) * 8 * by;
                    const qsizetype next = 8 * by;  // the byte after: eight pixels on
                    for (int j = 0; j < 8; ++j, out += by) {
                        const int bits = _mm_movemask_epi8(v);
                        out[0] = uchar(bits);
                        out[next] = uchar(bits >> 8);
                        v = _mm_add_epi8(v, v);
                    }
                }
            }
#endif
            for (; bx < bx1; ++bx) scalarBlock(rows, b, bx);
            ++b;
        }
    }
    };
    const int groups = (columns + Group - 1) / Group;
    if (parallel) inParts(groups, sLine * (bEnd - bBegin) * 8, work);
    else work(0, groups);
    (void)vectorEnd;
}

#if defined(LV_BIT_MATRIX)
// A quarter turn of the 64 blocks of rows from bBegin on (those before the
// first or after the last are blank), whose bytes fill one whole cache line
// of every target row: target rows start on a line, and the blocks end on
// one in the order of the turn. The lines of 128 target rows are gathered
// in a tile and each is written whole, once, instead of eight bytes at a
// time into rows a page apart.
template <class RowAt>
void quarterMonoLines(const RowAt& rowAt, int w, int h, qsizetype sLine, uchar* dBits, qsizetype dLine, bool clockwise,
                      int bBegin) {
    constexpr int LineBytes = 64;
    const int blocks = (h + 7) / 8;
    const int pad = clockwise ? blocks * 8 - h : 0;
    const int columns = (w + 7) / 8, vectorEnd = w / 8 / 16 * 16;
    const QByteArray blank(sLine + 16, '\0');
    const auto* blankRow = reinterpret_cast<const uchar*>(blank.constData());
    const auto blockRows = [&](int b, const uchar* rows[8]) {
        for (int i = 0; i < 8; ++i) {
            const int y = b * 8 + (clockwise ? 7 - i : i) - pad;
            rows[i] = y >= 0 && y < h ? rowAt(y) : blankRow;
        }
    };
    // The first byte of the line in each target row.
    const qsizetype line = clockwise ? qsizetype(blocks) - bBegin - LineBytes : bBegin;
    // The rows of each eight blocks in the order their bytes take in a line.
    const uchar* chunks[LineBytes / 8][8][8];
    for (int c = 0; c < LineBytes / 8; ++c)
        for (int k = 0; k < 8; ++k) blockRows(bBegin + 8 * c + (clockwise ? 7 - k : k), chunks[c][k]);
    alignas(64) uchar tile[128 * LineBytes];  // the lines of the target rows of sixteen source bytes
    const auto sixteen = [&](int bx) {
        for (int c = 0; c < LineBytes / 8; ++c)
            eightBlocks(chunks[c], bx, tile + (clockwise ? LineBytes - 8 - 8 * c : 8 * c), LineBytes);
        for (int t = 0; t < 128; ++t) {
            const int x = bx * 8 + t;
            auto* out = reinterpret_cast<__m128i*>(dBits + qsizetype(clockwise ? x : w - 1 - x) * dLine + line);
            const auto* in = reinterpret_cast<const __m128i*>(tile + t * LineBytes);
            for (int q = 0; q < LineBytes / 16; ++q) _mm_store_si128(out + q, _mm_load_si128(in + q));
        }
    };
    for (int bx = 0; bx < vectorEnd; bx += 16) sixteen(bx);
    // The whole bytes after those go with the sixteen that end with them
    // (some target lines are written twice, alike).
    int tail = vectorEnd;
    if (tail < w / 8 && w / 8 >= 16) {
        sixteen(w / 8 - 16);
        tail = w / 8;
    }
    // The last source bytes, a block at a time.
    const qsizetype step = clockwise ? dLine : -dLine;
    uchar* const origin = clockwise ? dBits : dBits + qsizetype(w - 1) * dLine;
    for (int b = std::max(0, bBegin); b < std::min(blocks, bBegin + LineBytes); ++b) {
        const uchar* rows[8];
        blockRows(b, rows);
        for (int bx = tail; bx < columns; ++bx) {
            quint64 v = 0;
            for (int i = 0; i < 8; ++i) v = v << 8 | rows[i][bx];
            v = transpose8(v);
            uchar* out = origin + (clockwise ? blocks - 1 - b : b) + qsizetype(bx) * 8 * step;
            for (int j = 0; j < 8 && bx * 8 + j < w; ++j, out += step) *out = uchar(v >> (56 - 8 * j));
        }
    }
}
#endif

void rotateMono(const QImage& s, QImage& d, int rotation) {
    if (rotation == 1 || rotation == 2) {
        const uchar* sBits = s.constBits();
        const qsizetype sLine = s.bytesPerLine();
        quarterMono([=](int y) { return sBits + y * sLine; }, s.width(), s.height(), sLine, d, rotation == 2, 0,
                    (s.height() + 7) / 8, true);
        return;
    }
    const int w = s.width(), h = s.height();
    uchar* const dBits = d.bits();  // taken here: scanLine() is not for several threads at once
    const qsizetype dLine = d.bytesPerLine();
    inParts(h, s.bytesPerLine() * h, [&](int yBegin, int yEnd) {
        QByteArray scratch(w / 8 + 2, '\0');
        auto* tmp = reinterpret_cast<uchar*>(scratch.data());
        for (int y = yBegin; y < yEnd; ++y) mirrorRow(s.constScanLine(y), dBits + (h - 1 - y) * dLine, w, tmp);
    });
}

}  // namespace

bool Supported(QImage::Format format) { return bytesPerPixel(format) >= 0; }

bool UseBitMatrixInstructions(bool use) {
#if defined(LV_BIT_MATRIX)
    bitMatrixWanted() = use;
    return bitMatrixPresent();
#else
    (void)use;
    return false;
#endif
}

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

MonoRowTurner::MonoRowTurner(QImage* target, int width, int height, int rotation)
    : target_(target), width_(width), height_(height), rotation_(rotation),
      line_((qsizetype(width) + 31) / 32 * 4) {
    const int blocks = (height + 7) / 8;
    pad_ = rotation == 2 ? blocks * 8 - height : 0;
    // Clockwise the blocks of a band end where a line of the target rows
    // ends, counted back from the last block: the first band is short.
    lead_ = rotation == 2 ? (BandRows - blocks * 8 % BandRows) % BandRows : 0;
    band_.resize(line_ * (rotation == 3 ? 1 : BandRows));
    if (rotation == 3) scratch_.resize(width / 8 + 2);
}

uchar* MonoRowTurner::Row(int y) {
    auto* band = reinterpret_cast<uchar*>(band_.data());
    return rotation_ == 3 ? band : band + qsizetype((y + pad_ + lead_) % BandRows) * line_;
}

void MonoRowTurner::Done(int y) {
    uchar* dBits = target_->bits();
    const qsizetype dLine = target_->bytesPerLine();
    if (rotation_ == 3) {
        mirrorRow(Row(y), dBits + qsizetype(height_ - 1 - y) * dLine, width_, reinterpret_cast<uchar*>(scratch_.data()));
        return;
    }
    const int place = (y + pad_ + lead_) % BandRows;
    if (place != BandRows - 1 && y != height_ - 1) return;
    // The band is full, or the page ends: its blocks are turned.
    constexpr int BandBlocks = BandRows / 8;
    const int blocks = (height_ + 7) / 8;
    const int first = (y + pad_ + lead_) / BandRows * BandBlocks - lead_ / 8;  // before block 0 in a short first band
    const int top = first * 8 - pad_;  // the source row in the band's first place
    const uchar* band = reinterpret_cast<const uchar*>(band_.constData());
    const qsizetype line = line_;
    const auto rowAt = [=](int row) { return band + qsizetype(row - top) * line; };
#if defined(LV_BIT_MATRIX)
    static_assert(BandBlocks == 64, "a band fills one cache line of each target row");
    if (bitMatrixWanted() && bitMatrixPresent() && reinterpret_cast<quintptr>(dBits) % 64 == 0 && dLine % 64 == 0) {
        quarterMonoLines(rowAt, width_, height_, line_, dBits, dLine, rotation_ == 2, first);
        return;
    }
#endif
    quarterMono(rowAt, width_, height_, line_, *target_, rotation_ == 2, std::max(0, first),
                std::min(blocks, first + BandBlocks), false);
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
