/*
 * Runs the module's end of a serial link. It opens a pseudo-terminal or a device in raw,
 * non-blocking mode, decodes incoming bytes into commands, answers them through ModuleState, and
 * streams pictures. Replies, pictures and unasked join reports all pass through queue into one
 * outgoing buffer, which pump drains every 2 ms no faster than the line rate allows. No pictures
 * or unasked reports are sent until the program's first bytes arrive. Behaviour options add
 * faults: silence, dropped, delayed or duplicated replies, stalls, truncated pictures and leading
 * noise.
 */
#include "serialside.h"
#include "modulestate.h"
#include "patternrenderer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
// 1,500,000 baud at 10 bits per byte is 150,000 bytes a second, or 0.00015 bytes per nanosecond.
constexpr double kLineBytesPerNs = 1500000.0 / 10.0 / 1e9; // 8N1: ten bits a byte
constexpr int kLineTickMs = 2;
// Under the Stall fault, pictures stop after this many have been sent.
constexpr int kStallAfter = 3;
}

SerialSide::SerialSide(ModuleState &s, PatternRenderer &r, const Behaviour &b, QObject *parent)
    : QObject(parent), state(s), renderer(r), behaviour(b)
{
    pictureTimer = new QTimer(this);
    // The interval is 1000/fps, with fps of 0 or less treated as 1; for example, fps 15 gives 66
    // ms.
    pictureTimer->setInterval(qMax(1, 1000 / qMax(1, behaviour.fps)));
    connect(pictureTimer, &QTimer::timeout, this, &SerialSide::sendPicture);
    lineTimer = new QTimer(this);
    lineTimer->setInterval(kLineTickMs);
    connect(lineTimer, &QTimer::timeout, this, &SerialSide::pump);
    unaskedTimer = new QTimer(this);
    connect(unaskedTimer, &QTimer::timeout, this, &SerialSide::sendUnasked);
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
        // With no device given, a new pty is made. The program opens the returned slave name,
        // while this side reads and writes the master fd. The slave fd stays open until
        // destruction.
        if (openpty(&fd, &slaveFd, name, nullptr, nullptr) != 0)
            return QString();
        termios tio;
        tcgetattr(slaveFd, &tio);
        // Raw mode on the slave keeps the terminal line discipline from altering binary frames.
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
    // Non-blocking mode keeps read in the notifier and write in pump from stalling the event loop.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(readNotifier, &QSocketNotifier::activated, this, &SerialSide::onReadable);
    pictureTimer->start();
    lineTimer->start();
    if (behaviour.unaskedMs > 0)
        unaskedTimer->start(behaviour.unaskedMs);
    return path;
}

void SerialSide::onReadable()
{
    char buf[4096];
    // A read of zero bytes or an error is ignored; the notifier fires again when more data comes.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0)
        return;
    // On the first data only, the back half of a picture frame is queued ahead of everything else,
    // so the program first sees a partial frame.
    if (!programSeen && behaviour.openMidPicture) {
        // As if the program had opened the port while a picture was on the wire.
        const QByteArray picture = ModuleWire::frame(0, renderer.nextJpeg(state));
        queue(picture.mid(picture.size() / 2));
    }
    programSeen = true;
    decoder.feed(buf, int(n), [this](uchar cmd, const QByteArray &payload) { onCommand(cmd, payload); });
}

void SerialSide::onCommand(uchar cmd, const QByteArray &payload)
{
    std::printf("command %d\n", cmd);
    std::fflush(stdout);
    if (behaviour.fault == Fault::Silent)
        return;
    // Setting values are sampled before and after handling, so only a real change is logged.
    const int before = cmd < 25 ? state.setting(cmd) : 0;
    const QByteArray reply = state.handle(cmd, payload);
    if (cmd >= 1 && cmd < 25 && cmd != 29 && state.setting(cmd) != before) {
        std::printf("applied %d=%d\n", cmd, state.setting(cmd));
        std::fflush(stdout);
    }
    // A dropped reply has already changed the state; only the answer is lost.
    if (behaviour.dropFraction > 0 && dropDice.generateDouble() < behaviour.dropFraction)
        return; // applied, but the answer never comes
    const QByteArray frame = ModuleWire::frame(ModuleState::replyCode(cmd), reply);
    // The delayed reply is captured by value and queued later, possibly behind pictures queued in
    // the meantime.
    if (behaviour.ackDelayMs > 0)
        QTimer::singleShot(behaviour.ackDelayMs, this, [this, frame] { sendReply(frame); });
    else
        sendReply(frame);
}

void SerialSide::sendReply(const QByteArray &frame)
{
    queue(frame);
    if (behaviour.duplicateReplies)
        queue(frame);
}

void SerialSide::sendUnasked()
{
    // A join report nobody asked for, as a module sends after reconnecting to its network.
    if (programSeen)
        queue(ModuleWire::frame(ModuleState::replyCode(Command::WifiStatus), QByteArray(1, char(Command::Join::Joined))));
}

void SerialSide::queue(const QByteArray &bytes)
{
    outgoing.append(bytes);
}

// Writes what the line rate allows since the last call; nothing jumps the queue.
void SerialSide::pump()
{
    const qint64 now = lineClock.nsecsElapsed();
    // Credit builds up with elapsed time and is capped at 64 KiB; one 2 ms tick earns about 300
    // bytes, so a 30,000-byte picture takes about 200 ms.
    lineCredit = qMin(lineCredit + (now - lastPumpNs) * kLineBytesPerNs, 65536.0);
    lastPumpNs = now;
    if (outgoing.isEmpty()) {
        // Resetting on idle stops a quiet spell from letting the next burst leave faster than the
        // line rate.
        lineCredit = 0; // an idle line saves nothing up
        return;
    }
    const int allowed = qMin(int(lineCredit), outgoing.size());
    if (allowed <= 0)
        return;
    const ssize_t n = ::write(fd, outgoing.constData(), size_t(allowed));
    if (n > 0) {
        // A partial write removes only what the fd took and spends only that much credit; the rest
        // waits for the next tick.
        outgoing.remove(0, int(n));
        lineCredit -= double(n);
    }
}

void SerialSide::sendPicture()
{
    // Pictures flow once the program has spoken, in serial mode, one at a time.
    if (!programSeen || state.mode() != ModuleState::Serial || outgoing.size() > 4096)
        return;
    if (behaviour.fault == Fault::Stall && picturesSent >= kStallAfter)
        return;
    QByteArray jpeg = renderer.nextJpeg(state);
    // Every second picture (odd counts) is cut to three quarters inside a correctly built frame,
    // so the frame checks pass but the JPEG is incomplete.
    if (behaviour.fault == Fault::Truncated && picturesSent % 2 == 1)
        jpeg.truncate(jpeg.size() * 3 / 4);
    QByteArray bytes = ModuleWire::frame(0, jpeg);
    // 64 random bytes before the frame force the reader to skip noise to find AA 55.
    if (behaviour.fault == Fault::Garbage) {
        QByteArray noise(64, Qt::Uninitialized);
        for (char &c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        bytes.prepend(noise);
    }
    ++picturesSent;
    queue(bytes);
}
