#pragma once

// Test helpers that need no widgets: unit tests of the protocol classes link
// only these.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Collects every log line while alive and still passes them on.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool contains(const QString &line) const;
    int count(const QString &line) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
};

namespace TestMedia {
QByteArray file(const QString &name); // the project's photo-like pictures (tests/data)
QByteArray jpeg(int width, int height, int quality = 80);
// A few hundred bytes of JPEG whose header declares width x height.
QByteArray bomb(int width, int height);
}

QString hex(const QByteArray &bytes);
QByteArray fromHex(const char *spaced);

// This process's resident memory (Linux: /proc/self/status) and CPU time.
namespace ProcessStats {
long residentKb();
double cpuSeconds();
}
