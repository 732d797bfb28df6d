/*
 * Test helpers that need no widgets. A log capture keeps each message in a shared, mutex-guarded
 * list and still hands it to the handler it replaced. Media helpers read sample pictures or paint
 * a gradient JPEG, optionally patching its declared size. Hex helpers convert bytes to spaced text
 * and back, and ProcessStats reads this process's memory and CPU time from the system.
 */
#include "testbasics.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>

#include <sys/resource.h>

namespace {
// One list and one saved handler serve every capture; the mutex guards the list because messages
// may come from any thread.
QMutex logMutex;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&logMutex);
    logLines.clear();
    // The handler being replaced is kept, both to chain to and to restore on destruction.
    previousHandler = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&logMutex);
        // The lock is released before chaining, so the previous handler runs outside it.
        logLines.append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&logMutex);
    return logLines;
}

bool LogCapture::contains(const QString &line) const
{
    return count(line) > 0;
}

int LogCapture::count(const QString &line) const
{
    QMutexLocker lock(&logMutex);
    return logLines.count(line);
}

void LogCapture::clear()
{
    QMutexLocker lock(&logMutex);
    logLines.clear();
}

namespace TestMedia {

QByteArray file(const QString &name)
{
    QFile f(QStringLiteral(VISTREL_MEDIA_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing sample picture %s", qPrintable(name));
    return f.readAll();
}

QByteArray jpeg(int width, int height, int quality)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(20, 120, 200));
    g.setColorAt(1, QColor(240, 180, 40));
    p.fillRect(image.rect(), g);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

QByteArray bomb(int width, int height)
{
    QByteArray bytes = jpeg(16, 16, 50);
    // Finds the SOF0 marker of the small JPEG; Q_ASSERT checks it only in debug builds.
    const int sof = bytes.indexOf("\xFF\xC0");
    Q_ASSERT(sof > 0);
    // SOF0: FF C0, length (2), precision (1), height (2), width (2)
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

} // namespace TestMedia

QString hex(const QByteArray &bytes)
{
    // Space-separated upper-case pairs: bytes 0x01 0xAB give "01 AB".
    return QString::fromLatin1(bytes.toHex(' ')).toUpper();
}

QByteArray fromHex(const char *spaced)
{
    // The inverse of hex: "01 ab" gives bytes 0x01 0xAB.
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

namespace ProcessStats {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time, with microseconds turned into fractions of a second.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace ProcessStats
