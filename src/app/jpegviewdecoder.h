#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Decodes a live picture straight into a kept 32-bit buffer with the JPEG
// library itself: scaled while decoding (M/8) to the smallest size that still
// covers the view, and written as the window's pixel format, with no
// intermediate 24-bit picture and no new buffer per picture. Pictures it cannot
// take this way (a build without the library, CMYK) are left to Qt's reader.
namespace JpegViewDecoder {

enum class Outcome {
    Decoded,     // `into` holds the picture, `fullSize` its size as sent
    Refused,     // not a JPEG it can read, or over the size limits
    Unsupported, // use Qt's reader instead
};

// The 1/8 steps the decoder scales by, chosen for a picture of `full` shown
// in `view` (an invalid view: the full size).
int scaleEighths(const QSize &full, const QSize &view);
// What the decoder makes of `full` at that many eighths (it rounds up).
inline QSize scaledSize(const QSize &full, int eighths)
{
    return QSize((full.width() * eighths + 7) / 8, (full.height() * eighths + 7) / 8);
}

Outcome decode(const QByteArray &jpeg, const QSize &view, QImage &into, QSize *fullSize);

} // namespace JpegViewDecoder
