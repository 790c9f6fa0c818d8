// Kept buffers of the largest recently released pages.
#include "PageImageBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <mutex>

#include <QObject>

namespace PageDecoder {
namespace {

// Smaller pages come and go through malloc, which reuses them by itself.
// A bilevel A4 page at 600 dpi takes 4.3 MB.
constexpr std::size_t MinKept = std::size_t(4) << 20;

// Large pixel memory is taken in huge pages where the system has them: the
// first page of a document then faults in fifty pages of 2 MB, not 25,000
// of 4 KB, which cost more than decoding it. The size is rounded up to them.
void* allocatePixels(std::size_t* size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t Huge = std::size_t(2) << 20;
    const std::size_t rounded = (*size + Huge - 1) / Huge * Huge;
    if (void* p = std::aligned_alloc(Huge, rounded)) {
        ::madvise(p, rounded, MADV_HUGEPAGE);  // only a hint: without it the pages are small
        *size = rounded;
        return p;
    }
#endif
    return std::malloc(*size);
}

// Smaller pages start on a cache line too.
void* smallPixels(std::size_t size) {
    constexpr std::size_t Line = 64;
    return std::aligned_alloc(Line, (size + Line - 1) / Line * Line);
}

// Two buffers: a page turned as it is shown needs its decoded form and its
// turned form at once, and fresh memory costs more than the decode itself.
constexpr int KeptCount = 2;

struct Kept {
    std::mutex lock;
    void* data[KeptCount] = {};
    std::size_t size[KeptCount] = {};
};

Kept& kept() {
    static Kept k;
    return k;
}

struct Block {
    void* data;
    std::size_t size;
};

void releaseBlock(void* info) {
    auto* block = static_cast<Block*>(info);
    if (block->size >= MinKept) {
        Kept& k = kept();
        std::lock_guard<std::mutex> guard(k.lock);
        // Into an empty place, else in place of the smallest one kept.
        int slot = 0;
        for (int i = 1; i < KeptCount; ++i)
            if (k.size[i] < k.size[slot]) slot = i;
        if (block->size > k.size[slot]) std::swap(block->data, k.data[slot]), std::swap(block->size, k.size[slot]);
    }
    std::free(block->data);
    delete block;
}

}  // namespace

QString TooLargeText(qint64 width, qint64 height) {
    return QObject::tr("the image of %1 x %2 pixels is too large to show").arg(width).arg(height);
}

QImage NewPageImage(int width, int height, QImage::Format format, QString* error, int rowAlign) {
    if (width <= 0 || height <= 0) {
        *error = QObject::tr("the image has no valid size");
        return {};
    }
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 align = std::clamp(rowAlign, 4, 64);
    const qint64 stride = ((qint64(width) * depth + 7) / 8 + align - 1) / align * align;
    // Qt counts a row's bits in an int: a wider row makes no image.
    if (stride > MaxPageBytes / height || qint64(width) * depth > std::numeric_limits<int>::max() - 31) {
        *error = TooLargeText(width, height);
        return {};
    }
    const std::size_t size = std::size_t(stride) * std::size_t(height);
    auto* block = new Block{nullptr, 0};
    if (size >= MinKept) {
        Kept& k = kept();
        std::lock_guard<std::mutex> guard(k.lock);
        // The smallest kept buffer that holds the page.
        int slot = -1;
        for (int i = 0; i < KeptCount; ++i)
            if (k.data[i] && k.size[i] >= size && (slot < 0 || k.size[i] < k.size[slot])) slot = i;
        if (slot >= 0) {
            block->data = k.data[slot];
            block->size = k.size[slot];
            k.data[slot] = nullptr;
            k.size[slot] = 0;
        }
    }
    if (!block->data) {
        block->size = size;
        block->data = size >= MinKept ? allocatePixels(&block->size) : smallPixels(size);
    }
    if (!block->data) {
        delete block;
        *error = QObject::tr("not enough memory for an image of %1 x %2 pixels").arg(width).arg(height);
        return {};
    }
    QImage image(static_cast<uchar*>(block->data), width, height, qsizetype(stride), format, releaseBlock, block);
    // An image Qt refuses neither keeps nor frees the buffer it was given.
    if (image.isNull()) {
        std::free(block->data);
        delete block;
        *error = TooLargeText(width, height);
    }
    return image;
}

void KeepPixelMemory() { kept(); }

void ReleaseCachedMemory() {
    Kept& k = kept();
    std::lock_guard<std::mutex> guard(k.lock);
    for (int i = 0; i < KeptCount; ++i) {
        std::free(k.data[i]);
        k.data[i] = nullptr;
        k.size[i] = 0;
    }
}

}  // namespace PageDecoder
