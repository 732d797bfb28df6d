#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>

// Decodes live pictures off the GUI thread, close to the size they will be
// shown: the JPEG decoder scales while it decodes (1/2, 1/4, 1/8) and only a
// cheap step is left to the exact view size. One decode is in flight at a
// time; pictures that arrive meanwhile replace each other, so when a module
// sends faster than the pictures can be shown, the newest wins and the rest
// are dropped unseen (counted). Buffers are kept from picture to picture.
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

    void setViewSize(const QSize &size) { viewSize = size; }
    void submit(const QByteArray &jpeg);
    int droppedSinceLastAsked();
    bool busy() const { return inFlight; }

    // Picture-sized buffers come and go several times a second; by default the
    // C library hands each back to the kernel and faults it in again on the
    // next picture. Call once at start to keep them in the heap instead.
    static void keepPictureBuffersInHeap();

    // The whole job, on any thread: null view when the picture is not whole,
    // undecodable or over the size limits. `scratch` is reused when it fits.
    static Result decode(const QByteArray &jpeg, const QSize &viewSize, QImage scratch);

Q_SIGNALS:
    void decoded(const LiveDecoder::Result &result);

private:
    void start(const QByteArray &jpeg);
    void onFinished();

    QFutureWatcher<Result> watcher;
    QByteArray pending;
    bool hasPending = false;
    bool inFlight = false;
    int dropped = 0;
    QSize viewSize;
    QImage scratch;
};

Q_DECLARE_METATYPE(LiveDecoder::Result)
