#include "livedecoder.h"
#include "jpegviewdecoder.h"
#include "picturedecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QThread>

#include <cstring>
#include <vector>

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
    }
    toTake.release();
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
    startIfIdle(lock);
}

// A semaphore, not a wait condition: the latter signals under a lock of its
// own, and the woken thread's first act was to wait for that lock.
void LiveDecoder::startIfIdle(QMutexLocker &lock)
{
    const bool start = hasPending && !inFlight && !started;
    started = started || start;
    lock.unlock();
    if (start)
        toTake.release();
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
    // The decoder's output stays on this thread (only a picture that needs no
    // resizing is handed on as it is, and then replaced next time). The shown
    // pictures alternate between two buffers: the one the view still shows is
    // left alone, the other one is free again by the time it is needed.
    QImage scratch;
    QImage fitted[2];
    int next = 0;
    for (;;) {
        toTake.acquire();
        QMutexLocker lock(&mutex);
        started = false;
        if (stopping)
            return;
        if (!hasPending || inFlight)
            continue;
        const QByteArray jpeg = std::move(pending);
        pending = QByteArray();
        hasPending = false;
        inFlight = true;
        const QSize view = viewSize;
        lock.unlock();
        Result result = decode(jpeg, view, scratch);
        if (!result.view.isNull())
            result.view = fitToView(result.view, view, fitted[next]);
        next ^= 1;
        QMetaObject::invokeMethod(this, [this, result] { deliver(result); }, Qt::QueuedConnection);
    }
}

void LiveDecoder::deliver(const Result &result)
{
    if (!result.view.isNull())
        Q_EMIT decoded(result);
    QMutexLocker lock(&mutex);
    inFlight = false;
    startIfIdle(lock);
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
        result.view = scratch;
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
        reader.setScaledSize(JpegViewDecoder::scaledSize(full, eighths));
    if (!reader.read(&scratch))
        return result;
    result.fullSize = full;
    result.view = scratch;
    return result;
}

QImage LiveDecoder::fitToView(const QImage &picture, const QSize &view, QImage &into)
{
    if (!view.isValid() || picture.isNull() || picture.format() != QImage::Format_RGB32)
        return picture;
    const QSize size = picture.size().scaled(view, Qt::KeepAspectRatio);
    if (size == picture.size() || size.isEmpty())
        return picture;
    if (into.size() != size || into.format() != QImage::Format_RGB32 || !into.isDetached())
        into = QImage(size, QImage::Format_RGB32);
    if (into.isNull())
        return picture;
    const int sw = picture.width();
    const int sh = picture.height();
    const int dw = size.width();
    const int dh = size.height();
    // Each target pixel takes the source pixel under its centre. Close to the
    // same width, that is long runs of neighbouring source pixels: copied as
    // runs, not pixel by pixel.
    const auto nearest = [](int at, int targetSize, int sourceSize) {
        return int((qint64(2 * at + 1) * sourceSize) / (2 * qint64(targetSize)));
    };
    std::vector<int> column(static_cast<size_t>(dw));
    struct Run { int to, from, length; };
    std::vector<Run> runs;
    for (int x = 0; x < dw; ++x) {
        column[size_t(x)] = nearest(x, dw, sw);
        if (x > 0 && column[size_t(x)] == column[size_t(x) - 1] + 1)
            ++runs.back().length;
        else
            runs.push_back({x, column[size_t(x)], 1});
    }
    const bool copyRuns = runs.size() * 8 <= size_t(dw);
    const qsizetype rowBytes = qsizetype(dw) * 4;
    uchar *const target = into.bits();
    const qsizetype targetStride = into.bytesPerLine();
    int lastRow = -1;
    for (int y = 0; y < dh; ++y) {
        const int sy = nearest(y, dh, sh);
        auto *out = reinterpret_cast<quint32 *>(target + y * targetStride);
        if (sy == lastRow) {
            std::memcpy(out, target + (y - 1) * targetStride, size_t(rowBytes));
            continue;
        }
        const auto *in = reinterpret_cast<const quint32 *>(picture.constScanLine(sy));
        if (copyRuns) {
            for (const Run &run : runs)
                std::memcpy(out + run.to, in + run.from, size_t(run.length) * 4);
        } else {
            for (int x = 0; x < dw; ++x)
                out[x] = in[column[size_t(x)]];
        }
        lastRow = sy;
    }
    return into;
}
