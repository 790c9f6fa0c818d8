// Choosing the decoder by raster type, and BMP pages through Qt's reader.
#include "PageDecoder.h"

#include <cstdlib>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QObject>

#include "PathUnit.h"

namespace PageDecoder {

QString NativePageFile(const QString& path) {
    const QString native = PathUnit::toNative(path);
    return native.isEmpty() ? path : native;
}

namespace {

quint32 le32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }

// Qt's reader shows a cut uncompressed bitmap without complaint; the headers
// say how long the pixel data must be, so a short file is caught here.
bool bmpCutShort(const QString& nativeFile) {
    QFile f(nativeFile);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(34);
    if (head.size() < 34 || !head.startsWith("BM")) return false;
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    const quint32 offBits = le32(h + 10), infoSize = le32(h + 14);
    if (infoSize < 40) return false;  // the old core header: left to the reader
    const qint64 width = qint32(le32(h + 18)), height = qint32(le32(h + 22));
    const int bitCount = h[28] | h[29] << 8;
    const quint32 compression = le32(h + 30);
    if (compression != 0 && compression != 3) return false;  // run-length data has no fixed length
    const qint64 rowBytes = (std::abs(width) * bitCount + 31) / 32 * 4, rows = std::abs(height);
    // Divided rather than multiplied: the header's sizes may be anything.
    const qint64 data = f.size() - qint64(offBits);
    return data < 0 || (rows > 0 && data / rows < rowBytes);
}

}  // namespace

Result DecodeBmp(const QString& path) {
    Result r;
    if (bmpCutShort(NativePageFile(path))) {
        r.error = QStringLiteral("%1: %2").arg(path, QObject::tr("the bitmap data is cut short"));
        return r;
    }
    QImageReader reader(NativePageFile(path), "bmp");
    reader.setDecideFormatFromContent(false);
    r.fullSize = reader.size();
    if (!reader.read(&r.image)) {
        const QString why = QFileInfo::exists(NativePageFile(path)) ? reader.errorString()
                                                                    : QObject::tr("No such file or directory");
        r.error = QStringLiteral("%1: %2").arg(path, why);
        r.image = QImage();
        return r;
    }
    r.fullSize = r.image.size();
    return r;
}

Result DecodePage(const QString& path, const QString& rasterType, int scaleDivisor) {
    const QString type = rasterType.toUpper();
    if (type == QLatin1String("JPG") || type == QLatin1String("JPEG")) return DecodeJpeg(path, scaleDivisor);
    if (type == QLatin1String("PNG")) return DecodePng(path);
    if (type == QLatin1String("TIF") || type == QLatin1String("TIFF")) return DecodeTiff(path);
    if (type == QLatin1String("GIF")) return DecodeGif(path);
    if (type == QLatin1String("BMP")) return DecodeBmp(path);
    return {};
}

}  // namespace PageDecoder
