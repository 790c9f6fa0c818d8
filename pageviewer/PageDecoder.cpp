// Choosing the decoder by raster type, and BMP pages through Qt's reader.
#include "PageDecoder.h"

#include <cstdlib>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QObject>

#include "Log.h"

#include "PageImageBuffer.h"
#include "PathUnit.h"

namespace PageDecoder {

QString NativePageFile(const QString& path) {
    const QString native = PathUnit::toNative(path);
    return native.isEmpty() ? path : native;
}

namespace {

quint32 le32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }

// A bitmap's header, checked before Qt's reader reads the file: false, with
// the reason, when the pixel data is cut short or the image too large.
bool bmpReadable(const QString& nativeFile, QString* why) {
    QFile f(nativeFile);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray head = f.read(34);
    if (head.size() < 34 || !head.startsWith("BM")) return true;
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    const quint32 offBits = le32(h + 10), infoSize = le32(h + 14);
    if (infoSize < 40) return true;  // the old core header: left to the reader
    const qint64 width = std::abs(qint64(qint32(le32(h + 18)))), rows = std::abs(qint64(qint32(le32(h + 22))));
    const int bitCount = h[28] | h[29] << 8;
    const quint32 compression = le32(h + 30);
    // Divided rather than multiplied: the header's sizes may be anything.
    // Qt's reader shows a cut uncompressed bitmap without complaint;
    // run-length data has no fixed length.
    if (compression == 0 || compression == 3) {
        const qint64 rowBytes = (width * bitCount + 31) / 32 * 4, data = f.size() - qint64(offBits);
        if (data < 0 || (rows > 0 && data / rows < rowBytes)) {
            *why = QObject::tr("the bitmap data is cut short");
            return false;
        }
    }
    // The reader keeps 1 bit, up to 8 bits as a palette index, else 32 bits.
    const int depth = bitCount <= 1 ? 1 : bitCount <= 8 ? 8 : 32;
    if (rows > 0 && (width * depth + 31) / 32 * 4 > MaxPageBytes / rows) {
        *why = TooLargeText(width, rows);
        return false;
    }
    return true;
}

// Qt's readers refuse images above 128 MB, less than a colour A4 page
// scanned at 600 dpi; while a bitmap page is read it may take what any
// other page may.
struct PageAllocationLimit {
    const int kept = QImageReader::allocationLimit();
    PageAllocationLimit() { QImageReader::setAllocationLimit(int(MaxPageBytes >> 20)); }
    ~PageAllocationLimit() { QImageReader::setAllocationLimit(kept); }
};

}  // namespace

Result DecodeBmp(const QString& path) {
    Result r;
    QString why;
    if (!bmpReadable(NativePageFile(path), &why)) {
        r.error = QStringLiteral("%1: %2").arg(path, why);
        return r;
    }
    QImageReader reader(NativePageFile(path), "bmp");
    reader.setDecideFormatFromContent(false);
    r.fullSize = reader.size();
    const PageAllocationLimit limit;
    if (!reader.read(&r.image)) {
        why = QFileInfo::exists(NativePageFile(path)) ? reader.errorString() : QObject::tr("No such file or directory");
        r.error = QStringLiteral("%1: %2").arg(path, why);
        r.image = QImage();
        return r;
    }
    r.fullSize = r.image.size();
    return r;
}

namespace {

Result DecodeByType(const QString& path, const QString& type, int scaleDivisor) {
    if (type == QLatin1String("JPG") || type == QLatin1String("JPEG")) return DecodeJpeg(path, scaleDivisor);
    if (type == QLatin1String("PNG")) return DecodePng(path);
    if (type == QLatin1String("TIF") || type == QLatin1String("TIFF")) return DecodeTiff(path);
    if (type == QLatin1String("GIF")) return DecodeGif(path);
    if (type == QLatin1String("BMP")) return DecodeBmp(path);
    return {};
}

}  // namespace

Result DecodePage(const QString& path, const QString& rasterType, int scaleDivisor) {
    Result r = DecodeByType(path, rasterType.toUpper(), scaleDivisor);
    // The viewer shows a refused page as missing and a damaged one as far
    // as it decoded: the decoder's words are kept in the log.
    if (!r.error.isEmpty()) qCWarning(lcDecoding).noquote() << r.error;
    if (!r.warning.isEmpty()) qCInfo(lcDecoding).noquote() << r.warning;
    return r;
}

}  // namespace PageDecoder
