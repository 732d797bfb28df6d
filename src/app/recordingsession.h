#pragma once

#include "videofile.h"

#include <QFile>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>

// Records live pictures as they come, one video file per frame size: a picture
// of another size closes the file and starts the next. Time stamps are the
// pictures' arrival times, counted from each file's first picture. Pictures
// that are not whole JPEGs are left out. A file that ends up with no picture is
// removed; any other file is always finished so that it plays to its last one.
class RecordingSession
{
public:
    enum class Outcome { Written, Skipped, NextFile, Failed };

    // Gives the path for each new file. With `replace`, an existing file of
    // that name is overwritten; otherwise it is never touched and taking it fails.
    using PathMaker = std::function<QString()>;
    explicit RecordingSession(PathMaker nextPath, bool replace = false);
    ~RecordingSession();
    RecordingSession(const RecordingSession &) = delete;
    RecordingSession &operator=(const RecordingSession &) = delete;

    Outcome add(const QByteArray &jpeg, qint64 arrivalMs);
    // Finishes the open file; false (see errorString) when it could not be.
    bool stop();

    bool failed() const { return !error.isEmpty(); }
    QString errorString() const { return error; }
    QString currentPath() const { return file.fileName(); }
    QStringList files() const { return written; }
    qint64 currentBytes() const;
    int frames() const { return frameTotal; }
    QSize frameSize() const { return size; }

private:
    bool open(const QSize &frameSize);
    bool closeFile();
    bool failWith(const QString &text);

    PathMaker nextPath;
    bool replace;
    QFile file;
    std::unique_ptr<VideoFile> video;
    QSize size;
    qint64 fileStartMs = 0;
    int frameTotal = 0;
    QStringList written;
    QString error;
};
