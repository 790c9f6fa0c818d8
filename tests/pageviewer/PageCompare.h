// Test support for the page decoders: an independent decoder to compare
// with (ImageMagick's convert), a pixel-by-pixel comparison, and GIF and
// run-length bitmap bytes written here so that the tests control every
// record of them; and the check that a file cut short never passes for
// whole.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "PageDecoder.h"
#include "TestSupport.h"

namespace PageCompare {

inline QString Magick() {
    for (const char* name : {"convert-im6.q16", "convert-im6", "convert"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

// ImageMagick's command line with the given arguments; its output.
inline QByteArray RunMagick(const QStringList& args) {
    QProcess p;
    p.start(Magick(), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "convert " << args.join(u' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// ImageMagick's reading of the file's first image as straight RGBA.
inline QImage MagickDecode(const QString& file, const QStringList& before = {}) {
    const QByteArray pam = RunMagick(QStringList{file + QStringLiteral("[0]")} + before +
                                     QStringList{QStringLiteral("-depth"), QStringLiteral("8"),
                                                 QStringLiteral("-alpha"), QStringLiteral("set"), QStringLiteral("-type"), QStringLiteral("TrueColorAlpha"),
                                                 QStringLiteral("pam:-")});
    const qsizetype end = pam.indexOf("ENDHDR\n");
    if (end < 0) return {};
    int w = 0, h = 0, depth = 0;
    for (const QByteArray& line : pam.left(end).split('\n')) {
        if (line.startsWith("WIDTH ")) w = line.mid(6).toInt();
        if (line.startsWith("HEIGHT ")) h = line.mid(7).toInt();
        if (line.startsWith("DEPTH ")) depth = line.mid(6).toInt();
    }
    if (depth != 4 || pam.size() < end + 7 + qsizetype(w) * h * 4) return {};
    QImage img(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y) std::memcpy(img.scanLine(y), pam.constData() + end + 7 + qsizetype(y) * w * 4, std::size_t(w) * 4);
    return img;
}

// Every pixel within the tolerance in each channel; the first miss is named.
inline ::testing::AssertionResult SamePixels(const QImage& got, const QImage& want, int tolerance = 0) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height() << ", expected "
                                             << want.width() << "x" << want.height();
    const QImage a = got.convertToFormat(QImage::Format_RGBA8888), b = want.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uchar* p = a.constScanLine(y) + 4 * x;
            const uchar* q = b.constScanLine(y) + 4 * x;
            for (int c = 0; c < 4; ++c)
                if (std::abs(p[c] - q[c]) > tolerance)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") channel " << c << " is " << int(p[c]) << ", expected "
                           << int(q[c]);
        }
    return ::testing::AssertionSuccess();
}

// GIF bytes made here, so that the code stream is under the test's control.
struct GifWriter {
    QByteArray bytes;

    void word(int v) {
        bytes.append(char(v & 0xff));
        bytes.append(char(v >> 8));
    }
    void screen(int w, int h, const QList<QRgb>& global, int background = 0) {
        bytes = "GIF89a";
        word(w);
        word(h);
        bytes.append(char(global.isEmpty() ? 0 : 0xf7));  // 256-entry table
        bytes.append(char(background));
        bytes.append('\0');
        table(global);
    }
    // A colour table of 2^(sizeBits + 1) entries.
    void table(const QList<QRgb>& colours, int sizeBits = 7) {
        if (colours.isEmpty()) return;
        for (int i = 0; i < 2 << sizeBits; ++i) {
            const QRgb c = i < colours.size() ? colours[i] : 0;
            bytes.append(char(qRed(c)));
            bytes.append(char(qGreen(c)));
            bytes.append(char(qBlue(c)));
        }
    }
    void control(int delay, int transparent) {
        bytes.append("\x21\xf9\x04", 3);
        bytes.append(char(transparent >= 0 ? 1 : 0));
        word(delay);
        bytes.append(char(transparent >= 0 ? transparent : 0));
        bytes.append('\0');
    }
    // An image block; `clearWhenFull` false keeps a full code table going,
    // as the format allows (a "deferred clear"). A local table holds the
    // first 2^(localBits + 1) entries of `local`.
    void image(int left, int top, int w, int h, const std::vector<uchar>& pixels, const QList<QRgb>& local = {},
               bool clearWhenFull = true, int localBits = 7) {
        bytes.append(',');
        word(left);
        word(top);
        word(w);
        word(h);
        bytes.append(char(local.isEmpty() ? 0 : 0x80 | localBits));
        table(local, localBits);
        bytes.append('\x08');
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        const auto put = [&](int code, int size) {
            acc |= quint32(code) << bits;
            bits += size;
            while (bits >= 8) {
                data.append(char(acc & 0xff));
                acc >>= 8;
                bits -= 8;
            }
        };
        const int clear = 256, end = 257;
        std::map<std::pair<int, int>, int> dict;
        int size = 9, next = 258, prefix = -1;
        put(clear, size);
        for (const uchar p : pixels) {
            if (prefix < 0) {
                prefix = p;
                continue;
            }
            const auto it = dict.find({prefix, p});
            if (it != dict.end()) {
                prefix = it->second;
                continue;
            }
            put(prefix, size);
            if (next < 4096) {
                dict[{prefix, p}] = next++;
                if (next > (1 << size) && size < 12) ++size;
            } else if (clearWhenFull) {
                put(clear, size);
                dict.clear();
                size = 9, next = 258;
            }
            prefix = p;
        }
        if (prefix >= 0) {
            put(prefix, size);
            // The decoder makes one more entry on this code, and may widen.
            if (next < 4096 && ++next > (1 << size) && size < 12) ++size;
        }
        put(end, size);
        if (bits > 0) put(0, 8 - bits);
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray chunk = data.mid(at, 255);
            bytes.append(char(chunk.size()));
            bytes.append(chunk);
        }
        bytes.append('\0');
    }
    // The application extension that makes the images loop as an animation.
    void loop() {
        bytes.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
        word(0);
        bytes.append('\0');
    }
    void end() { bytes.append(';'); }
};

inline QList<QRgb> Greys() {
    QList<QRgb> t;
    for (int i = 0; i < 256; ++i) t.append(qRgb(i, i, i));
    return t;
}

inline QList<QRgb> Reds() {
    QList<QRgb> t;
    for (int i = 0; i < 256; ++i) t.append(qRgb(i, 0, 0));
    return t;
}

inline void Put(QByteArray& b, qsizetype at, quint32 v, int bytes) {
    if (b.size() < at + bytes) b.resize(at + bytes, '\0');
    for (int i = 0; i < bytes; ++i) b[at + i] = char(v >> (8 * i));
}

// An 8-bit run-length bitmap with a grey palette.
inline QByteArray RleBitmap(int w, int h, const QByteArray& data) {
    QByteArray b("BM");
    const int off = 14 + 40 + 1024;
    Put(b, 10, quint32(off), 4);
    Put(b, 14, 40, 4);
    Put(b, 18, quint32(w), 4);
    Put(b, 22, quint32(h), 4);
    Put(b, 26, 1, 2);
    Put(b, 28, 8, 2);
    Put(b, 30, 1, 4);
    for (int i = 0; i < 256; ++i) Put(b, 54 + 4 * i, quint32(i * 0x010101), 4);
    b.resize(off);
    b.append(data);
    return b;
}

// The file cut to a third, to all but 2 and to all but 1 of its bytes: each
// is either refused or shown with the damage named.
inline void ExpectCutsSayDamaged(const TestDir& dir, const QByteArray& bytes, const QString& rasterType) {
    const qsizetype lengths[] = {bytes.size() / 3, bytes.size() - 2, bytes.size() - 1};
    for (const qsizetype length : lengths) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(bytes.size()) + " bytes");
        const QString file = dir.write(QStringLiteral("cut.") + rasterType.toLower(), bytes.left(length));
        const PageDecoder::Result r = PageDecoder::DecodePage(file, rasterType);
        if (r.error.isEmpty()) {
            EXPECT_FALSE(r.image.isNull());
            EXPECT_TRUE(r.warning.contains(QStringLiteral(": the file is damaged ("))) << "silent";
        }
    }
}

}  // namespace PageCompare
