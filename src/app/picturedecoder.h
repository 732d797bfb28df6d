#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Decodes pictures that come from outside (the module's live pictures, files
// in the photo folder) only after reading their header: a few hundred bytes can
// declare a picture of gigabytes. The largest frame the module makes is
// 1600 x 1200; anything over kMaxSide on a side or kMaxPixels in all is
// refused, logged the first time.
namespace PictureDecoder {

constexpr int kMaxSide = 8192;
constexpr qint64 kMaxPixels = 4096 * 4096; // about nine times UXGA

bool withinLimits(const QSize &size);
// withinLimits, and the first picture refused is logged.
bool admits(const QSize &size);
// Null when undecodable or over the limits. With `scaledTo`, the decoder
// produces that size directly (JPEG scales while it decodes).
QImage decode(const QByteArray &bytes, const QSize &scaledTo = QSize());
QImage decodeFile(const QString &path, const QSize &scaledTo = QSize());
// The size the header declares, or an invalid size.
QSize declaredSize(const QByteArray &bytes);
// Whether the bytes end with the end-of-image marker (trailing zero padding
// allowed). A picture cut short on the wire lacks it, and the decoder would
// grey out its lower part rather than fail.
bool endsWhole(const QByteArray &jpeg);

} // namespace PictureDecoder
