// PNG pages through libpng's simplified reading interface, which keeps its
// own error recovery and prints nothing.
#include <QFile>
#include <QObject>

#include <png.h>

#include "PageDecoder.h"
#include "PageImageBuffer.h"

namespace PageDecoder {

// Reads the whole file into memory, lets libpng parse the header, then asks for one of three
// layouts by the header's flags: any alpha gives RGBA, colour without alpha gives RGB, anything
// else grey, so a grey PNG with an alpha channel also comes out as Format_RGBA8888.
Result DecodePng(const QString& path) {
    Result r;
    QFile file(NativePageFile(path));
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = QObject::tr("Cannot open %1: %2").arg(path, file.errorString());
        return r;
    }
    const QByteArray bytes = file.readAll();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // Used once begin has run, so libpng's own message is reported and the state it allocated is
    // freed before returning.
    const auto fail = [&] {
        r.error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(png.message));
        r.image = QImage();
        png_image_free(&png);
        return r;
    };
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), std::size_t(bytes.size()))) return fail();
    r.fullSize = QSize(int(png.width), int(png.height));

    QImage::Format format;
    if (png.format & PNG_FORMAT_FLAG_ALPHA) {
        png.format = PNG_FORMAT_RGBA;
        format = QImage::Format_RGBA8888;
    } else if (png.format & PNG_FORMAT_FLAG_COLOR) {
        png.format = PNG_FORMAT_RGB;
        format = QImage::Format_RGB888;
    } else {
        png.format = PNG_FORMAT_GRAY;
        format = QImage::Format_Grayscale8;
    }
    QString why;
    r.image = NewPageImage(int(png.width), int(png.height), format, &why);
    if (r.image.isNull()) {
        png_image_free(&png);
        r.error = QStringLiteral("%1: %2").arg(path, why);
        return r;
    }
    // libpng writes straight into the image with Qt's stride, so row padding is kept: a 3-pixel
    // RGB row fills 9 bytes of a 12-byte line.
    if (!png_image_finish_read(&png, nullptr, r.image.bits(), png_int_32(r.image.bytesPerLine()), nullptr))
        return fail();
    // A warning still leaves the decoded image in the result.
    if (png.warning_or_error & PNG_IMAGE_WARNING)
        r.warning = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(png.message));
    png_image_free(&png);
    return r;
}

}  // namespace PageDecoder
