#include "livedecoder.h"
#include "picturedecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent>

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
    connect(&watcher, &QFutureWatcher<Result>::finished, this, &LiveDecoder::onFinished);
}

LiveDecoder::~LiveDecoder()
{
    watcher.waitForFinished();
}

void LiveDecoder::submit(const QByteArray &jpeg)
{
    if (inFlight) {
        if (hasPending)
            ++dropped; // replaced before it could be shown
        pending = jpeg;
        hasPending = true;
        return;
    }
    start(jpeg);
}

int LiveDecoder::droppedSinceLastAsked()
{
    const int n = dropped;
    dropped = 0;
    return n;
}

void LiveDecoder::start(const QByteArray &jpeg)
{
    inFlight = true;
    QImage buffer = std::move(scratch); // lent to the job, handed back with its result
    scratch = QImage();
    watcher.setFuture(QtConcurrent::run(&LiveDecoder::decode, jpeg, viewSize, buffer));
}

void LiveDecoder::onFinished()
{
    if (!inFlight)
        return;
    inFlight = false;
    Result result = watcher.result();
    watcher.setFuture(QFuture<Result>());
    if (!result.view.isNull())
        Q_EMIT decoded(result);
    // Once shown, the picture's buffer serves the next decode.
    scratch = std::move(result.view);
    if (hasPending) {
        hasPending = false;
        const QByteArray next = std::move(pending);
        pending = QByteArray();
        start(next);
    }
}

void LiveDecoder::keepPictureBuffersInHeap()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

LiveDecoder::Result LiveDecoder::decode(const QByteArray &jpeg, const QSize &viewSize, QImage scratch)
{
    Result result;
    result.jpeg = jpeg;
    if (!PictureDecoder::endsWhole(jpeg))
        return result;
    QBuffer device;
    device.setData(jpeg);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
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
    result.view = scratch;
    return result;
}
