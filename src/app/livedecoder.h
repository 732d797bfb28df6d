#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QSemaphore>

class QThread;

// Decodes live pictures on a thread of its own at the size they are shown
// at: the JPEG decoder scales while it decodes (M/8), then a nearest-pixel
// step makes the exact size, so the view only copies the picture as it
// paints. One picture is in flight at a time, from decoding until the window
// has taken it; pictures that arrive meanwhile replace each other, so when a
// module sends faster than pictures can be shown, the newest wins and the rest
// are dropped unseen (counted). The thread is started and stopped here and
// nowhere else.
class LiveDecoder : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QByteArray jpeg; // the module's own bytes, for photos
        QImage view;     // at the size it is shown at, or as decoded when there is no view size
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
    // The picture at the size it is shown at in `view` (aspect kept), nearest
    // pixel, written into `into` (reused when it fits). Rows that repeat are
    // copied whole, so enlarging costs little more than a copy.
    static QImage fitToView(const QImage &picture, const QSize &view, QImage &into);

Q_SIGNALS:
    void decoded(const LiveDecoder::Result &result);

private:
    void work();
    void deliver(const Result &result);
    void startIfIdle(QMutexLocker &lock);

    QThread *thread = nullptr;
    QMutex mutex;
    QSemaphore toTake; // released once per picture to take, or to stop
    // Under the mutex:
    QByteArray pending;
    bool hasPending = false;
    bool inFlight = false;
    bool started = false; // released for the pending picture, not yet taken
    bool stopping = false;
    int dropped = 0;
    QSize viewSize;
};

Q_DECLARE_METATYPE(LiveDecoder::Result)
