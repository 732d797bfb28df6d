#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <memory>

class QIODevice;

// A Matroska file of MJPEG pictures, each stored exactly as the module sent it
// with its own time stamp (milliseconds), so playback runs at the rate the
// pictures came in, however uneven. Matroska rather than AVI: it keeps a time
// stamp per picture instead of a fixed frame rate, and a file cut short by a
// crash or a full disk still plays up to its last complete cluster, where an
// AVI's index sits at the end. Writes to any open QIODevice (seekable or not).
class VideoFile
{
public:
    static constexpr const char *kExtension = ".mkv";
    // Pictures are grouped in clusters of at most this long; it bounds what a
    // crash can lose.
    static constexpr int kClusterMs = 1000;

    // False when the program was built without a container library.
    static bool available();

    explicit VideoFile(QIODevice *device);
    ~VideoFile();
    VideoFile(const VideoFile &) = delete;
    VideoFile &operator=(const VideoFile &) = delete;

    bool begin(const QSize &frameSize);
    // Time stamps must not go back; an equal one is moved on by a millisecond.
    bool add(const QByteArray &jpeg, qint64 msec);
    // Writes the index and closing sizes; the device stays open.
    bool finish();

    bool isOpen() const;
    int frames() const { return frameCount; }
    QString errorString() const { return error; }

private:
    struct Muxer;
    bool fail(const QString &what, int code);

    QIODevice *device;
    std::unique_ptr<Muxer> muxer;
    int frameCount = 0;
    qint64 lastMs = -1;
    QString error;
};
