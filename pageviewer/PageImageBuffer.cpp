// One kept buffer of the largest recently released page.
#include "PageImageBuffer.h"

#include <cstdlib>
#include <mutex>

#include <QObject>

namespace PageDecoder {
namespace {

// Smaller pages come and go through malloc, which reuses them by itself.
constexpr std::size_t MinKept = std::size_t(16) << 20;

// The one kept buffer, shared by every thread that makes or releases pages; data is null when
// nothing is kept.
struct Kept {
    std::mutex lock;
    void* data = nullptr;
    std::size_t size = 0;
};

Kept& kept() {
    static Kept k;
    return k;
}

// The allocation behind one image, handed to QImage as its cleanup argument.
struct Block {
    void* data;
    std::size_t size;
};

// Runs when an image's last copy goes; a block of at least MinKept takes the kept place if it is
// larger, and whichever of the two lost is freed: with 40 MB kept and 64 MB released, 64 MB stays
// and 40 MB goes.
void releaseBlock(void* info) {
    auto* block = static_cast<Block*>(info);
    if (block->size >= MinKept) {
        Kept& k = kept();
        std::lock_guard<std::mutex> guard(k.lock);
        if (block->size > k.size) std::swap(block->data, k.data), std::swap(block->size, k.size);
    }
    std::free(block->data);
    delete block;
}

}  // namespace

QString TooLargeText(qint64 width, qint64 height) {
    return QObject::tr("the image of %1 x %2 pixels is too large to show").arg(width).arg(height);
}

// The stride is rounded to 32 bits as Qt's own lines are; the size check divides rather than
// multiplies so huge sizes cannot overflow: 2,480 Mono pixels give a 312-byte stride.
QImage NewPageImage(int width, int height, QImage::Format format, QString* error) {
    if (width <= 0 || height <= 0) {
        *error = QObject::tr("the image has no valid size");
        return {};
    }
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 stride = (qint64(width) * depth + 31) / 32 * 4;
    if (stride > MaxPageBytes / height) {
        *error = TooLargeText(width, height);
        return {};
    }
    const std::size_t size = std::size_t(stride) * std::size_t(height);
    auto* block = new Block{nullptr, 0};
    if (size >= MinKept) {
        Kept& k = kept();
        std::lock_guard<std::mutex> guard(k.lock);
        // The kept buffer is handed over whole even when larger than needed; its full size goes
        // with it so the release can keep it again.
        if (k.data && k.size >= size) {
            block->data = k.data;
            block->size = k.size;
            k.data = nullptr;
            k.size = 0;
        }
    }
    if (!block->data) {
        block->data = std::malloc(size);
        block->size = size;
    }
    if (!block->data) {
        delete block;
        *error = QObject::tr("not enough memory for an image of %1 x %2 pixels").arg(width).arg(height);
        return {};
    }
    // The image does not own the memory; releaseBlock frees or keeps it.
    return QImage(static_cast<uchar*>(block->data), width, height, qsizetype(stride), format, releaseBlock, block);
}

// Only the idle kept buffer is freed; buffers still behind images are untouched.
void ReleaseCachedMemory() {
    Kept& k = kept();
    std::lock_guard<std::mutex> guard(k.lock);
    std::free(k.data);
    k.data = nullptr;
    k.size = 0;
}

}  // namespace PageDecoder
