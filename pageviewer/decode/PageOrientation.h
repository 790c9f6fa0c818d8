// Turning a decoded page to the orientation its file records (TIFF and EXIF
// orientation 1 to 8), for every pixel format the decoders produce; a
// bilevel page stays one bit per pixel.
#pragma once
#include <QImage>
#include <QString>

namespace PageDecoder {

// The image as it is to be shown. Orientations 5 to 8 exchange width and
// height. Another value, or 1, gives the image back unchanged. A null image
// with the reason in *error when the turned copy cannot be made.
QImage Oriented(const QImage& stored, int orientation, QString* error);

}  // namespace PageDecoder
