/*
 * Plays the module on a pseudo-terminal pair. The slave side is set raw so bytes pass unchanged,
 * and the non-blocking master is watched: each read is added to raw and fed to the frame reader,
 * and each decoded frame is stored, handed to the script and signalled. send writes to the master,
 * and hangUp closes both ends, after which send writes nothing.
 */
#include "ptypeer.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer()
{
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        qFatal("openpty failed");
    slavePath = QString::fromLocal8Bit(name);
    termios tio;
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    // Non-blocking, so onReadable can read until the line is drained and send can see a full line
    // as EAGAIN.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    notifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &PtyPeer::onReadable);
}

PtyPeer::~PtyPeer()
{
    hangUp();
}

void PtyPeer::send(const QByteArray &bytes)
{
    // A program that has stopped reading (or exited) fills the line; what it
    // will never read is dropped rather than waited for.
    constexpr int kStalledMs = 2000;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    qsizetype done = 0;
    // Partial writes resume at done; EAGAIN and EINTR are retried every 200 µs until 2 s pass with
    // no progress, and any other error stops the send.
    while (master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            sinceProgress.restart();
        } else if (errno != EAGAIN && errno != EINTR) {
            break;
        } else if (sinceProgress.elapsed() > kStalledMs) {
            break;
        } else {
            usleep(200);
        }
    }
}

void PtyPeer::hangUp()
{
    // The notifier goes first, so it never watches a descriptor that has been closed.
    delete notifier;
    notifier = nullptr;
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
    master = slave = -1;
}

void PtyPeer::onReadable()
{
    char buf[4096];
    for (;;) {
        // Reads until the line is drained (read returns -1 with EAGAIN) or the far side is gone
        // (0).
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        raw.append(buf, int(n));
        decoder.feed(buf, int(n), [this](uchar cmd, const QByteArray &payload) {
            const Frame frame{cmd, payload};
            frames.append(frame);
            // The script runs inside the decoder callback and may answer at once through reply.
            if (m_script)
                m_script(*this, frame);
            Q_EMIT frameReceived();
        });
    }
}
