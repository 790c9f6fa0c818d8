// Pixel memory for decoded pages. A large page's buffer is kept when its
// image is released and handed to the next page of at most that size:
// paging through a document then writes into memory that is already
// mapped, instead of faulting in a fresh 100 MB for every page.
#pragma once
#include <QImage>

namespace PageDecoder {

// An uninitialised image of that size and format; null when out of memory.
QImage NewPageImage(int width, int height, QImage::Format format);

}  // namespace PageDecoder
