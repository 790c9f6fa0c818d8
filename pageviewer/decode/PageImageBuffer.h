// Pixel memory for decoded pages. The buffers of the two largest recent
// pages are kept when their images are released and handed to the next
// pages of at most that size (a turned page needs two at once):
// paging through a document then writes into memory that is already
// mapped, instead of faulting in a fresh 100 MB for every page.
#pragma once
#include <QImage>
#include <QString>

namespace PageDecoder {

// The most pixel memory one page may take: a colour scan of an A1 sheet at
// 600 dpi fits. A file whose header claims more (a damaged or hostile one
// of a few bytes can claim gigabytes) is refused before anything is taken.
constexpr qint64 MaxPageBytes = qint64(1) << 30;

// Why a page of that size cannot be shown.
QString TooLargeText(qint64 width, qint64 height);

// An uninitialised image of that size and format; null when the size is
// not valid, above MaxPageBytes, or memory runs out, with the reason in
// *error. Its pixels start on a 64-byte line, and its rows are a multiple
// of rowAlign bytes long (4, as Qt makes them, up to 64).
QImage NewPageImage(int width, int height, QImage::Format format, QString* error, int rowAlign = 4);

// Makes the store of kept buffers now: a thread that takes pages from it
// and is stopped at exit calls this first, so that the store outlives it.
void KeepPixelMemory();

}  // namespace PageDecoder
