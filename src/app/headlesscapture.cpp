/*
 * Runs one command-line capture with no window. It checks the output path, opens the serial link
 * when a port is given and otherwise the Wi-Fi link, and takes each whole picture with a valid
 * declared size. In snapshot mode the first picture is written and the run ends; otherwise
 * pictures go into a RecordingSession for options.seconds. Every outcome goes through finish(),
 * which the done flag limits to one finished() signal and which stops both timers, so late
 * pictures, timeouts and link losses are ignored after it.
 */
#include "headlesscapture.h"
#include "commandset.h"
#include "httpconnect.h"
#include "picturedecoder.h"
#include "serialrevice.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

HeadlessCapture::HeadlessCapture(const CommandLine &options, QObject *parent)
    : QObject(parent), options(options)
{
    firstPictureTimer.setSingleShot(true);
    // Stopped by the first accepted picture; pictures that are cut short or lack a valid size do
    // not stop it, so a stream of broken pictures still ends in this timeout.
    connect(&firstPictureTimer, &QTimer::timeout, this, [this] {
        finish(1, QStringLiteral("no picture from %1 within %2 s").arg(source()).arg(kFirstPictureTimeoutMs / 1000));
    });
    recordTimer.setSingleShot(true);
    // Precise, so a recording's length stays close to the seconds asked for.
    recordTimer.setTimerType(Qt::PreciseTimer);
    connect(&recordTimer, &QTimer::timeout, this, &HeadlessCapture::endRecording);
}

HeadlessCapture::~HeadlessCapture()
{
    session.reset();
    delete wifi;
    if (serial) {
        serial->shutdown();
        delete serial;
    }
}

QString HeadlessCapture::source() const
{
    return options.serialPort.isEmpty() ? options.address : options.serialPort;
}

void HeadlessCapture::start()
{
    // Checked before any link is opened, so a bad path such as out/clip.mkv with no out folder
    // fails at once rather than after the first picture.
    const QFileInfo target(options.outputFile);
    if (!target.absoluteDir().exists()) {
        finish(1, QStringLiteral("cannot write %1: no such folder").arg(QDir::toNativeSeparators(options.outputFile)));
        return;
    }
    if (target.isDir()) {
        finish(1, QStringLiteral("cannot write %1: it is a folder").arg(QDir::toNativeSeparators(options.outputFile)));
        return;
    }
    // A serial port wins over an address. When startWifi() fails it has already called finish(),
    // so the timeout is not started.
    if (!options.serialPort.isEmpty())
        startSerial();
    else if (!startWifi())
        return;
    firstPictureTimer.start(kFirstPictureTimeoutMs);
}

void HeadlessCapture::startSerial()
{
    serial = new SerialRevice();
    connect(this, &HeadlessCapture::openSerial, serial, &SerialRevice::SerialCtrl);
    connect(this, &HeadlessCapture::sendSerial, serial, &SerialRevice::sendData);
    connect(serial, &SerialRevice::revicePack, this, [this](uchar cmd, const QByteArray &payload) {
        // Only command 0 carries a picture; every other reply is ignored.
        if (cmd == 0)
            onPicture(payload);
    });
    connect(serial, &SerialRevice::serialState, this, [this](int state) {
        // State 0 is the port being open; any other state ends the run.
        if (state != 0)
            return onLinkLost(QStringLiteral("serial port %1 closed").arg(options.serialPort));
        // The module sends pictures once it has been spoken to.
        Q_EMIT sendSerial(Command::GetConfig, 0, Command::Retry::Normal);
        Q_EMIT sendSerial(Command::GetMode, 0, Command::Retry::Normal);
    });
    connect(serial, &SerialRevice::openFailed, this, [this](const QString &reason) {
        finish(1, QStringLiteral("cannot open serial port %1: %2").arg(options.serialPort, reason));
    });
    connect(serial, &SerialRevice::serialError, this, [this] {
        onLinkLost(QStringLiteral("serial port %1 cannot be used (missing, busy or unplugged)").arg(options.serialPort));
    });
    Q_EMIT openSerial(options.serialPort, 0);
}

bool HeadlessCapture::startWifi()
{
    if (!httpconnect::isHostAddress(options.address)) {
        finish(1, QStringLiteral("%1 is not a host name or IPv4 address").arg(options.address));
        return false;
    }
    wifi = new httpconnect(); // never shown: the link without its window
    connect(wifi, &httpconnect::sendPicture, this, &HeadlessCapture::onPicture);
    connect(wifi, &httpconnect::streamEnded, this, [this] {
        onLinkLost(QStringLiteral("the picture stream from %1 ended").arg(options.address));
    });
    wifi->setDeviceAddress(options.address, true);
    return true;
}

void HeadlessCapture::onPicture(const QByteArray &jpeg)
{
    // Checked first, so nothing is written or recorded once the run has ended.
    if (done || !PictureDecoder::endsWhole(jpeg) || !PictureDecoder::declaredSize(jpeg).isValid())
        return;
    firstPictureTimer.stop();
    if (options.mode == CommandLine::Mode::Snapshot)
        writeSnapshot(jpeg);
    else
        record(jpeg);
}

void HeadlessCapture::onLinkLost(const QString &why)
{
    if (done)
        return;
    // A session with frames is stopped so its file is finished; the exit code is still 1.
    if (session && session->frames() > 0) {
        // What was recorded is kept and finished; the run still failed.
        session->stop();
        session.reset();
    }
    finish(1, why);
}

void HeadlessCapture::writeSnapshot(const QByteArray &jpeg)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was.
    QSaveFile file(options.outputFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
        finish(1, QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(options.outputFile), file.errorString()));
        return;
    }
    finish(0);
}

// The first file takes the name given (replacing one of that name); a change of
// frame size goes on in NAME-2.mkv, NAME-3.mkv, ... beside it.
QString HeadlessCapture::nextRecordingPath()
{
    // For clip.mkv: first call clip.mkv, second clip-2.mkv. With no suffix, clip gives clip-2.
    ++recordingFiles;
    if (recordingFiles == 1)
        return options.outputFile;
    const QFileInfo info(options.outputFile);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // completeBaseName() keeps every dot but the last, so a.b.mkv gives a.b-2.mkv.
    return info.dir().filePath(QStringLiteral("%1-%2%3").arg(info.completeBaseName()).arg(recordingFiles).arg(suffix));
}

void HeadlessCapture::record(const QByteArray &jpeg)
{
    if (!session) {
        // The session asks for each file's path through this callback. The clock starts on the
        // first accepted picture, so length and frame times count from it, not from start().
        session = std::make_unique<RecordingSession>([this] { return nextRecordingPath(); }, true);
        clock.start();
        recordTimer.start(options.seconds * 1000);
    } else if (clock.elapsed() >= options.seconds * 1000) {
        return endRecording(); // came in before the timer could fire
    }
    if (session->add(jpeg, clock.elapsed()) == RecordingSession::Outcome::Failed) {
        // The error text is read before reset() destroys the session.
        const QString why = session->errorString();
        session.reset();
        finish(1, why);
    }
}

void HeadlessCapture::endRecording()
{
    // stop() decides the exit code; errorString() is read before the session is destroyed.
    const bool finished = session->stop();
    const QString why = session->errorString();
    session.reset();
    finish(finished ? 0 : 1, why);
}

void HeadlessCapture::finish(int exitCode, const QString &reason)
{
    if (done)
        return;
    done = true;
    // Both timers stop so neither can fire after the run has ended.
    firstPictureTimer.stop();
    recordTimer.stop();
    Q_EMIT finished(exitCode, reason);
}
