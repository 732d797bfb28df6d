/*
 * Checks each picture in add (a whole JPEG with a readable size within the limits) before writing
 * it to the current VideoFile. A change of size closes the file, and open starts the next one at
 * the path nextPath gives. Every file is closed through closeFile, which removes it if it holds no
 * picture and otherwise adds it to written. The first error is kept in error and makes every later
 * add fail at once.
 */
#include "recordingsession.h"
#include "picturedecoder.h"

#include <QDir>
#include <QFileInfo>

RecordingSession::RecordingSession(PathMaker nextPath, bool replace)
    : nextPath(std::move(nextPath)), replace(replace)
{
}

RecordingSession::~RecordingSession()
{
    stop();
}

qint64 RecordingSession::currentBytes() const
{
    return file.isOpen() ? file.size() : 0;
}

RecordingSession::Outcome RecordingSession::add(const QByteArray &jpeg, qint64 arrivalMs)
{
    // Failure is sticky: after the first error nothing more is written, not even to a new file.
    if (failed())
        return Outcome::Failed;
    if (!PictureDecoder::endsWhole(jpeg))
        return Outcome::Skipped;
    const QSize pictureSize = PictureDecoder::declaredSize(jpeg);
    // withinLimits rather than admits, so skipped pictures are not logged.
    if (!pictureSize.isValid() || !PictureDecoder::withinLimits(pictureSize))
        return Outcome::Skipped;
    Outcome outcome = Outcome::Written;
    if (video && pictureSize != size) {
        if (!closeFile())
            return Outcome::Failed;
        outcome = Outcome::NextFile;
    }
    if (!video) {
        if (!open(pictureSize))
            return Outcome::Failed;
        // Stamps count from the file's first picture: arrivals at 10000 and 10040 ms are written
        // as 0 and 40.
        fileStartMs = arrivalMs;
    }
    if (!video->add(jpeg, arrivalMs - fileStartMs)) {
        failWith(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file.fileName()), video->errorString()));
        closeFile();
        return Outcome::Failed;
    }
    // Counts pictures over all files of the session, not only the current one.
    ++frameTotal;
    return outcome;
}

bool RecordingSession::stop()
{
    if (!video)
        return !failed();
    return closeFile();
}

bool RecordingSession::open(const QSize &frameSize)
{
    file.setFileName(nextPath());
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (replace ? QIODevice::Truncate : QIODevice::NewOnly);
    if (!file.open(mode))
        return failWith(QStringLiteral("cannot create %1: %2")
                            .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    video = std::make_unique<VideoFile>(&file);
    if (!video->begin(frameSize)) {
        failWith(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file.fileName()), video->errorString()));
        // The file was created but holds no picture, so closeFile removes it.
        closeFile();
        return false;
    }
    size = frameSize;
    return true;
}

// Finishes the file when it can; a file left without any picture is removed
// rather than kept as an empty shell.
bool RecordingSession::closeFile()
{
    bool finished = true;
    if (video && video->isOpen() && !video->finish()) {
        finished = false;
        failWith(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file.fileName()), video->errorString()));
    }
    // A begin that failed leaves zero frames, so that file counts as empty too.
    const bool empty = !video || video->frames() == 0;
    video.reset();
    file.close();
    if (empty && QFileInfo(file).isFile()) // never a device named as the output
        file.remove();
    else
        written.append(file.fileName());
    return finished;
}

bool RecordingSession::failWith(const QString &text)
{
    // Keeps only the first error; returning false lets callers return this call directly.
    if (error.isEmpty())
        error = text;
    return false;
}
