// JPEG pages through libjpeg-turbo, decoded at 1/1, 1/2, 1/4 or 1/8 by the
// library itself, so a page shown small is never built at full size.
#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <QFile>
#include <QObject>

#include <jpeglib.h>
#include <jerror.h>

#include "PageDecoder.h"
#include "PageImageBuffer.h"

namespace PageDecoder {
namespace {

// libjpeg's default error_exit calls exit(); ours jumps back to the decoder
// and keeps the library's message.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char warning[JMSG_LENGTH_MAX];
};

extern "C" void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Corrupt-data warnings: the first is kept for the caller, none is printed.
extern "C" void jpegEmitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    if (level < 0) {
        if (err->mgr.num_warnings == 0) (*cinfo->err->format_message)(cinfo, err->warning);
        err->mgr.num_warnings++;
    }
}

extern "C" void jpegOutputMessage(j_common_ptr) {}

// Adobe writes CMYK inverted (255 = no ink); plain CMYK counts ink upwards.
void cmykRowToRgb(const uchar* in, uchar* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = uchar((c * k + 127) / 255);
        out[1] = uchar((m * k + 127) / 255);
        out[2] = uchar((y * k + 127) / 255);
    }
}

// Variants of the format that the JPEG library built here does not read,
// named, so that the user knows what the page is; empty for other errors.
QString variantText(const jpeg_error_mgr& mgr) {
    QString variant;
    if (mgr.msg_code == JERR_BAD_PRECISION) {
        variant = QObject::tr("%1-bit JPEG").arg(mgr.msg_parm.i[0]);
    } else if (mgr.msg_code == JERR_SOF_UNSUPPORTED) {
        const int marker = mgr.msg_parm.i[0];
        if (marker == 0xc3 || marker == 0xcb) variant = QObject::tr("lossless JPEG");
        else if ((marker >= 0xc5 && marker <= 0xc7) || marker >= 0xcd) variant = QObject::tr("hierarchical JPEG");
        else variant = QObject::tr("JPEG of process SOF%1").arg(marker - 0xc0);
    } else {
        return {};
    }
    return QObject::tr("the page is a %1, a variant the JPEG library cannot read").arg(variant);
}

// The decoding proper. Nothing with a destructor lives in this frame across
// the setjmp, so the jump back skips no clean-up; the image and the error
// text are the caller's.
bool decode(const uchar* data, unsigned long size, int divisor, QImage* image, QSize* fullSize, QString* error,
            JpegError* err) {
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&err->mgr);
    err->mgr.error_exit = jpegErrorExit;
    err->mgr.emit_message = jpegEmitMessage;
    err->mgr.output_message = jpegOutputMessage;
    err->message[0] = 0;
    err->warning[0] = 0;
    uchar* volatile cmykRow = nullptr;
    if (setjmp(err->jump)) {
        // Only a progressive page keeps the whole picture's coefficients,
        // whatever the scale; more than a page may take is refused.
        *error = err->mgr.msg_code == JERR_NO_BACKING_STORE ? TooLargeText(fullSize->width(), fullSize->height())
                                                            : variantText(err->mgr);
        if (error->isEmpty()) *error = QString::fromLocal8Bit(err->message);
        delete[] cmykRow;
        jpeg_destroy_decompress(&cinfo);
        *image = QImage();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = long(MaxPageBytes);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    *fullSize = QSize(int(cinfo.image_width), int(cinfo.image_height));

    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(divisor);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    QImage::Format format = QImage::Format_RGB888;
    bool cmyk = false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        cinfo.out_color_space = JCS_RGB;
        break;
    }
    jpeg_calc_output_dimensions(&cinfo);
    *image = NewPageImage(int(cinfo.output_width), int(cinfo.output_height), format, error);
    if (image->isNull()) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    if (cmyk) cmykRow = new uchar[std::size_t(cinfo.output_width) * 4];
    const bool inverted = cinfo.saw_Adobe_marker;
    uchar* const bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    while (cinfo.output_scanline < cinfo.output_height) {
        if (cmyk) {
            JSAMPROW row = cmykRow;
            const JDIMENSION y = cinfo.output_scanline;
            if (jpeg_read_scanlines(&cinfo, &row, 1) == 1)
                cmykRowToRgb(cmykRow, bits + y * stride, int(cinfo.output_width), inverted);
        } else {
            // Straight into the image's rows, several at a time.
            JSAMPROW rows[16];
            const JDIMENSION first = cinfo.output_scanline;
            const JDIMENSION n = std::min<JDIMENSION>(16, cinfo.output_height - first);
            for (JDIMENSION i = 0; i < n; ++i) rows[i] = bits + (first + i) * stride;
            jpeg_read_scanlines(&cinfo, rows, n);
        }
    }
    jpeg_finish_decompress(&cinfo);
    delete[] cmykRow;
    cmykRow = nullptr;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

Result DecodeJpeg(const QString& path, int scaleDivisor) {
    Result r;
    const int divisor = (scaleDivisor == 2 || scaleDivisor == 4 || scaleDivisor == 8) ? scaleDivisor : 1;
    QFile file(NativePageFile(path));
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = QObject::tr("Cannot open %1: %2").arg(path, file.errorString());
        return r;
    }
    // Read rather than mapped: a file cut short by someone else while it is
    // decoded must not bring the program down.
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    JpegError err;
    QString error;
    if (!decode(data, static_cast<unsigned long>(bytes.size()), divisor, &r.image, &r.fullSize, &error, &err)) {
        r.error = QStringLiteral("%1: %2").arg(path, error);
        return r;
    }
    if (err.warning[0])
        r.warning = QStringLiteral("%1: %2 (%3)")
                        .arg(path, QObject::tr("the file is damaged"), QString::fromLocal8Bit(err.warning));
    return r;
}

}  // namespace PageDecoder
