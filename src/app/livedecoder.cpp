#include "livedecoder.h"
#include "jpegviewdecoder.h"
#include "picturedecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QThread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif


LiveDecoder::LiveDecoder(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<LiveDecoder::Result>();
    thread = QThread::create([this] { work(); });
    thread->setObjectName(QStringLiteral("LiveDecoder"));
    thread->start();
}

LiveDecoder::~LiveDecoder()
{
    {
        QMutexLocker lock(&mutex);
        stopping = true;
        wake.wakeAll();
    }
    thread->wait();
    delete thread;
}

void LiveDecoder::setViewSize(const QSize &size)
{
    QMutexLocker lock(&mutex);
    viewSize = size;
}

void LiveDecoder::submit(const QByteArray &jpeg)
{
    QMutexLocker lock(&mutex);
    if (hasPending)
        ++dropped; // replaced before it could be shown
    pending = jpeg;
    hasPending = true;
    if (!inFlight)
        wake.wakeOne();
}

int LiveDecoder::droppedSinceLastAsked()
{
    QMutexLocker lock(&mutex);
    const int n = dropped;
    dropped = 0;
    return n;
}

// The decode thread: takes the newest picture once the window has taken the
// last result, so at most one decoded picture ever waits in the event queue.
void LiveDecoder::work()
{
    // Two buffers in turn: the one the view still shows is left alone, the
    // other one is free again by the time it is needed.
    QImage scratch[2];
    int next = 0;
    QMutexLocker lock(&mutex);
    for (;;) {
        while (!stopping && (!hasPending || inFlight))
            wake.wait(&mutex);
        if (stopping)
            return;
        const QByteArray jpeg = std::move(pending);
        pending = QByteArray();
        hasPending = false;
        inFlight = true;
        const QSize view = viewSize;
        lock.unlock();
        Result result = decode(jpeg, view, scratch[next]);
        next ^= 1;
        QMetaObject::invokeMethod(this, [this, result] { deliver(result); }, Qt::QueuedConnection);
        lock.relock();
    }
}

void LiveDecoder::deliver(const Result &result)
{
    if (!result.view.isNull())
        Q_EMIT decoded(result);
    QMutexLocker lock(&mutex);
    inFlight = false;
    if (hasPending)
        wake.wakeOne();
}

void LiveDecoder::keepPictureBuffersInHeap()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

LiveDecoder::Result LiveDecoder::decode(const QByteArray &jpeg, const QSize &viewSize, QImage &scratch)
{
    Result result;
    result.jpeg = jpeg;
    if (!PictureDecoder::endsWhole(jpeg))
        return result;
    switch (JpegViewDecoder::decode(jpeg, viewSize, scratch, &result.fullSize)) {
    case JpegViewDecoder::Outcome::Decoded:
        result.view = scratch; // the view scales it the rest of the way as it paints
        return result;
    case JpegViewDecoder::Outcome::Refused:
        return result;
    case JpegViewDecoder::Outcome::Unsupported:
        break;
    }
    QBuffer device;
    device.setData(jpeg);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, QByteArrayLiteral("jpeg")); // no probing of every image plugin per picture
    const QSize full = reader.size();
    if (!full.isValid() || !PictureDecoder::admits(full))
        return result;
    const int eighths = JpegViewDecoder::scaleEighths(full, viewSize);
    if (eighths < 8)
        reader.setScaledSize(QSize((full.width() * eighths + 7) / 8, (full.height() * eighths + 7) / 8));
    if (!reader.read(&scratch))
        return result;
    result.fullSize = full;
    result.view = scratch;
    return result;
}
