#include "livedecoder.h"
#include "picturedecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QThread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The decode size: the smallest of the JPEG decoder's own reductions (1/2,
// 1/4, 1/8, which cost nothing extra) that still covers the view. Asking for
// the view's exact size instead would add a smooth scaling pass.
QSize decodeSize(const QSize &full, const QSize &view)
{
    if (!view.isValid())
        return full;
    const QSize fit = full.scaled(view, Qt::KeepAspectRatio);
    int denominator = 1;
    while (denominator < 8 && (full.width() + 2 * denominator - 1) / (2 * denominator) >= fit.width() &&
           (full.height() + 2 * denominator - 1) / (2 * denominator) >= fit.height())
        denominator *= 2;
    return QSize((full.width() + denominator - 1) / denominator, (full.height() + denominator - 1) / denominator);
}

} // namespace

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
    QBuffer device;
    device.setData(jpeg);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, QByteArrayLiteral("jpeg")); // no probing of every image plugin per picture
    const QSize full = reader.size();
    if (!full.isValid())
        return result;
    if (!PictureDecoder::withinLimits(full)) {
        PictureDecoder::decode(jpeg); // refused by the header, and logged once
        return result;
    }
    result.fullSize = full;
    const QSize target = decodeSize(full, viewSize);
    if (target != full)
        reader.setScaledSize(target);
    if (!reader.read(&scratch))
        return result;
    result.view = scratch; // the view scales it the rest of the way as it paints
    return result;
}
