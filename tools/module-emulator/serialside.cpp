#include "serialside.h"
#include "modulestate.h"
#include "patternrenderer.h"

#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr double kLineBytesPerSecond = 1500000.0 / 10.0; // 8N1: ten bits a byte
constexpr int kStallAfter = 3;
}

SerialSide::SerialSide(ModuleState &s, PatternRenderer &r, Fault f, int fps, QObject *parent)
    : QObject(parent), state(s), renderer(r), fault(f)
{
    pictureTimer = new QTimer(this);
    pictureTimer->setInterval(qMax(1, 1000 / qMax(1, fps)));
    connect(pictureTimer, &QTimer::timeout, this, &SerialSide::sendPicture);
    lineClock.start();
}

SerialSide::~SerialSide()
{
    if (fd >= 0)
        ::close(fd);
    if (slaveFd >= 0)
        ::close(slaveFd);
}

QString SerialSide::open(const QString &device)
{
    QString path = device;
    if (device.isEmpty()) {
        char name[256] = {};
        if (openpty(&fd, &slaveFd, name, nullptr, nullptr) != 0)
            return QString();
        termios tio;
        tcgetattr(slaveFd, &tio);
        cfmakeraw(&tio);
        tcsetattr(slaveFd, TCSANOW, &tio);
        path = QString::fromLocal8Bit(name);
    } else {
        fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return QString();
        termios tio;
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        cfsetspeed(&tio, B1500000);
        tcsetattr(fd, TCSANOW, &tio);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(readNotifier, &QSocketNotifier::activated, this, &SerialSide::onReadable);
    writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    writeNotifier->setEnabled(false);
    connect(writeNotifier, &QSocketNotifier::activated, this, &SerialSide::onWritable);
    pictureTimer->start();
    return path;
}

void SerialSide::onReadable()
{
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0)
        return;
    programSeen = true;
    decoder.feed(buf, int(n), [this](uchar cmd, const QByteArray &payload) {
        if (fault == Fault::Silent)
            return;
        const QByteArray reply = state.handle(cmd, payload);
        queue(ModuleWire::frame(ModuleState::replyCode(cmd), reply));
    });
}

void SerialSide::queue(const QByteArray &bytes)
{
    outgoing.append(bytes);
    onWritable();
}

void SerialSide::onWritable()
{
    while (!outgoing.isEmpty()) {
        const ssize_t n = ::write(fd, outgoing.constData(), size_t(qMin(outgoing.size(), 65536)));
        if (n <= 0)
            break;
        outgoing.remove(0, int(n));
    }
    writeNotifier->setEnabled(!outgoing.isEmpty());
}

void SerialSide::sendPicture()
{
    // Pictures flow once the program has spoken, in serial mode, one at a time
    // and no faster than 1,500,000 baud could carry them.
    if (!programSeen || state.mode() != ModuleState::Serial || !outgoing.isEmpty())
        return;
    if (lineClock.nsecsElapsed() < lineBusyUntilNs)
        return;
    if (fault == Fault::Stall && picturesSent >= kStallAfter)
        return;
    QByteArray jpeg = renderer.nextJpeg(state);
    if (fault == Fault::Truncated && picturesSent % 2 == 1)
        jpeg.truncate(jpeg.size() * 3 / 4);
    QByteArray bytes = ModuleWire::frame(0, jpeg);
    if (fault == Fault::Garbage) {
        QByteArray noise(64, Qt::Uninitialized);
        for (char &c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        bytes.prepend(noise);
    }
    ++picturesSent;
    lineBusyUntilNs = lineClock.nsecsElapsed() + qint64(bytes.size() / kLineBytesPerSecond * 1e9);
    queue(bytes);
}
