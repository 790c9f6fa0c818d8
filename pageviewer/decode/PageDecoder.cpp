// Choosing the decoder by raster type.
#include "PageDecoder.h"

#include "Log.h"

#include "PathUnit.h"

namespace PageDecoder {

QString NativePageFile(const QString& path) {
    const QString native = PathUnit::toNative(path);
    return native.isEmpty() ? path : native;
}

QString OpenFailure(const QFile& file) {
    return file.exists() ? file.errorString() : QObject::tr("No such file or directory");
}

namespace {

Result DecodeByType(const QString& path, const QString& type, int scaleDivisor, int rotation) {
    if (type == QLatin1String("JPG") || type == QLatin1String("JPEG")) return DecodeJpeg(path, scaleDivisor);
    if (type == QLatin1String("PNG")) return DecodePng(path);
    if (type == QLatin1String("TIF") || type == QLatin1String("TIFF")) return DecodeTiff(path, rotation);
    if (type == QLatin1String("GIF")) return DecodeGif(path);
    if (type == QLatin1String("BMP")) return DecodeBmp(path);
    return {};
}

}  // namespace

Result DecodePage(const QString& path, const QString& rasterType, int scaleDivisor, int rotation) {
    Result r = DecodeByType(path, rasterType.toUpper(), scaleDivisor, rotation);
    // The viewer shows a refused page as missing and a damaged one as far
    // as it decoded: the decoder's words are kept in the log.
    if (!r.error.isEmpty()) qCWarning(lcDecoding).noquote() << r.error;
    if (!r.warning.isEmpty()) qCInfo(lcDecoding).noquote() << r.warning;
    return r;
}

}  // namespace PageDecoder
