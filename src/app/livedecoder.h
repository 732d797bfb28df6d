#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QWaitCondition>

class QThread;

// Decodes live pictures on a thread of its own, close to the size they are
// shown at: the JPEG decoder scales while it decodes (1/2, 1/4, 1/8), and the
// view does the last, small step as it paints. One picture is in flight at a time, from
// decoding until the window has taken it; pictures that arrive meanwhile
// replace each other, so when a module sends faster than pictures can be shown,
// the newest wins and the rest are dropped unseen (counted). The thread is
// started and stopped here and nowhere else.
class LiveDecoder : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QByteArray jpeg; // the module's own bytes, for photos
        QImage view;     // at or a little above the view's size (the decoder's own reduction)
        QSize fullSize;
    };

    explicit LiveDecoder(QObject *parent = nullptr);
    ~LiveDecoder() override;

    void setViewSize(const QSize &size);
    void submit(const QByteArray &jpeg);
    int droppedSinceLastAsked();

    // Picture-sized buffers come and go several times a second; by default the
    // C library hands each back to the kernel and faults it in again on the
    // next picture. Call once at start to keep them in the heap instead.
    static void keepPictureBuffersInHeap();

    // The whole job, on any thread: null view when the picture is not whole,
    // undecodable or over the size limits. `scratch` takes the decoder's output
    // and is reused from call to call when its size and format still fit.
    static Result decode(const QByteArray &jpeg, const QSize &viewSize, QImage &scratch);

Q_SIGNALS:
    void decoded(const LiveDecoder::Result &result);

private:
    void work();
    void deliver(const Result &result);

    QThread *thread = nullptr;
    mutable QMutex mutex;
    QWaitCondition wake;
    // Under the mutex:
    QByteArray pending;
    bool hasPending = false;
    bool inFlight = false;
    bool stopping = false;
    int dropped = 0;
    QSize viewSize;
};

Q_DECLARE_METATYPE(LiveDecoder::Result)
