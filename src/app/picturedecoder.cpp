/*
 * Guards the decoding of pictures from outside by reading the header's size first and refusing an
 * oversized picture before any pixel is decoded. decode and decodeFile both end in readChecked,
 * which checks the size through admits and then reads, scaled when asked. declaredSize and
 * endsWhole let a caller vet bytes without decoding them.
 */
#include "picturedecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>

namespace PictureDecoder {

namespace {

// Shared by every caller, so only the first refusal in the process is logged, even across threads.
std::atomic<bool> refusalLogged{false};

// The module only sends JPEG: naming the format skips asking every image
// plugin whether it can read the bytes, which costs more than reading a small
// picture's header. Other bytes are still probed.
QByteArray formatOf(const QByteArray &bytes)
{
    // Every JPEG stream opens with FF D8 FF: the start-of-image marker and the first byte of the
    // next marker.
    return bytes.startsWith("\xFF\xD8\xFF") ? QByteArrayLiteral("jpeg") : QByteArray();
}

QImage readChecked(QImageReader &reader, const QSize &scaledTo)
{
    const QSize size = reader.size();
    // An unreadable header gives an invalid size and skips this check; only a declared oversize is
    // refused here.
    if (size.isValid() && !admits(size))
        return QImage();
    if (scaledTo.isValid())
        reader.setScaledSize(scaledTo);
    return reader.read();
}

} // namespace

bool withinLimits(const QSize &size)
{
    // Example: 8192x2048 is exactly 4096x4096 pixels and passes; 8192x2049 fails the pixel count
    // although both sides are within kMaxSide.
    return size.width() <= kMaxSide && size.height() <= kMaxSide &&
           qint64(size.width()) * size.height() <= kMaxPixels;
}

bool admits(const QSize &size)
{
    if (withinLimits(size))
        return true;
    if (!refusalLogged.exchange(true))
        qInfo("picture of %dx%d refused: over the %d-pixel limit (logged once)", size.width(), size.height(),
              int(kMaxPixels));
    return false;
}

QSize declaredSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, formatOf(bytes)).size();
}

bool endsWhole(const QByteArray &jpeg)
{
    int end = jpeg.size();
    // Example: bytes ending FF D9 00 00 are trimmed back to FF D9 and count as whole.
    while (end > 2 && jpeg.at(end - 1) == '\0')
        --end;
    return end >= 4 && uchar(jpeg.at(end - 2)) == 0xFF && uchar(jpeg.at(end - 1)) == 0xD9;
}

QImage decode(const QByteArray &bytes, const QSize &scaledTo)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatOf(bytes));
    return readChecked(reader, scaledTo);
}

QImage decodeFile(const QString &path, const QSize &scaledTo)
{
    QImageReader reader(path);
    return readChecked(reader, scaledTo);
}

} // namespace PictureDecoder
