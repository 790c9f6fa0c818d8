// GIF pages through giflib: the first image of the file, placed on the
// file's logical screen, as an 8-bit indexed image.
#include <algorithm>
#include <cstring>

#include <QFile>
#include <QObject>
#include <memory>
#include <vector>

#include <gif_lib.h>

#include "PageDecoder.h"
#include "PageImageBuffer.h"

namespace PageDecoder {
namespace {

struct GifCloser {
    void operator()(GifFileType* g) const {
        int err = 0;
        DGifCloseFile(g, &err);
    }
};

QString gifError(int code) {
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QObject::tr("GIF error %1").arg(code);
}

}  // namespace

Result DecodeGif(const QString& path) {
    Result r;
    const QString native = NativePageFile(path);
    int openError = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(QFile::encodeName(native).constData(), &openError));
    const auto fail = [&](const QString& why) {
        r.error = QStringLiteral("%1: %2").arg(path, why);
        r.image = QImage();
        return r;
    };
    if (!gif) {
        if (openError == D_GIF_ERR_OPEN_FAILED) return fail(QObject::tr("No such file or directory"));
        return fail(gifError(openError));
    }

    // Extensions before the first image are skipped.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return fail(gifError(gif->Error));
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type == TERMINATE_RECORD_TYPE) return fail(QObject::tr("the file holds no image"));
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return fail(gifError(gif->Error));
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return fail(gifError(gif->Error));
        }
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail(gifError(gif->Error));

    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0) return fail(QObject::tr("the image has no valid size"));
    // The logical screen, unless it is too small to hold the image at all.
    const bool onScreen = gif->SWidth > 0 && gif->SHeight > 0 && desc.Left < gif->SWidth && desc.Top < gif->SHeight;
    const int width = onScreen ? gif->SWidth : desc.Width;
    const int height = onScreen ? gif->SHeight : desc.Height;
    const int left = onScreen ? desc.Left : 0;
    const int top = onScreen ? desc.Top : 0;
    r.fullSize = QSize(width, height);
    QString why;
    r.image = NewPageImage(width, height, QImage::Format_Indexed8, &why);
    if (r.image.isNull()) return fail(why);

    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i) colours[i] = qRgb(i, i, i);
    if (map && map->Colors)
        for (int i = 0; i < map->ColorCount && i < 256; ++i)
            colours[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    r.image.setColorTable(colours);
    r.image.fill(uint(gif->SBackGroundColor & 0xff));

    std::vector<GifPixelType> line(std::size_t(desc.Width));
    const int visible = std::max(0, std::min(desc.Width, width - left));
    const auto readLine = [&](int row) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return false;
        const int y = top + row;
        if (y < height && visible > 0) std::memcpy(r.image.scanLine(y) + left, line.data(), std::size_t(visible));
        return true;
    };
    if (desc.Interlace) {
        static const int offsets[4] = {0, 4, 2, 1};
        static const int steps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = offsets[pass]; row < desc.Height; row += steps[pass])
                if (!readLine(row)) return fail(gifError(gif->Error));
    } else {
        for (int row = 0; row < desc.Height; ++row)
            if (!readLine(row)) return fail(gifError(gif->Error));
    }
    return r;
}

}  // namespace PageDecoder
