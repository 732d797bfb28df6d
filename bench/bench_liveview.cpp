// The live view end to end: the real window fed through the real Wi-Fi link by
// a loopback module streaming one photo-like JPEG at a fixed rate. Prints CPU
// of all the program's threads per picture shown against a single-threaded
// full decode of the same JPEG measured in the same run, and the ratio (each
// side the best of three windows: this machine's noise only adds). Then a
// flood: the link fed as fast as it takes bytes, with pictures received, shown
// and dropped and the memory growth.
//   bench_liveview [seconds per size [picture file name: that size alone]]   (pictures from tests/data)
#include "apppaths.h"
#include "testbasics.h"
#include "httpconnect.h"
#include "livedecoder.h"
#include "mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

const char kAddress[] = "127.0.0.77";
constexpr quint16 kCommandPort = 18280;
constexpr quint16 kStreamPort = 18281;
const QByteArray kBoundary = "\r\n--123456789000000000000987654321\r\n";



void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The module's stream, run as a child process of its own so that its sending
// is not counted as the program's work: every client gets the response head,
// then parts at the rate given (0: as fast as the client takes them).
class Streamer : public QObject
{
public:
    Streamer()
    {
        server.listen(QHostAddress(QString::fromLatin1(kAddress)), kStreamPort);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (s->readAll().contains("\r\n\r\n") && !clients.contains(s)) {
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary="
                                 "123456789000000000000987654321\r\n\r\n" + kBoundary);
                        clients.append(s);
                    }
                });
            }
        });
        connect(&timer, &QTimer::timeout, this, [this] { pump(); });
    }
    void start(const QByteArray &jpeg, int perSecond)
    {
        part = "Content-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(jpeg.size()) + "\r\n\r\n" + jpeg +
               kBoundary;
        flood = perSecond <= 0;
        timer.start(flood ? 1 : 1000 / perSecond);
    }
    void stop() { timer.stop(); }

private:
    void pump()
    {
        for (QTcpSocket *s : qAsConst(clients)) {
            if (flood) {
                while (s->bytesToWrite() < 512 * 1024)
                    s->write(part);
            } else if (s->bytesToWrite() < 4 * 1024 * 1024) {
                s->write(part);
            }
        }
    }
    QTcpServer server;
    QList<QTcpSocket *> clients;
    QTimer timer;
    QByteArray part;
    bool flood = false;
};

int serve(const QString &path, int perSecond)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    Streamer streamer;
    streamer.start(file.readAll(), perSecond);
    return QCoreApplication::exec();
}

// Starts the stream in a child process; it ends with the returned object.
class StreamProcess
{
public:
    StreamProcess(const QString &file, int perSecond)
    {
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--serve"), file, QString::number(perSecond)});
        process.waitForStarted();
        // Listening before the window connects: a refused stream is not retried.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            QTcpSocket probe;
            probe.connectToHost(QString::fromLatin1(kAddress), kStreamPort);
            if (probe.waitForConnected(500))
                break;
            wait(50);
        }
        wait(100);
    }
    ~StreamProcess()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

// This machine's noise only ever adds time, so both sides of a ratio are the
// best of a few windows.
constexpr int kWindows = 3;

double fullDecodeMs(const QByteArray &jpeg)
{
    double best = 1e9;
    for (int window = 0; window < kWindows; ++window) {
        int runs = 0;
        const double start = ProcessStats::cpuSeconds();
        while (ProcessStats::cpuSeconds() - start < 0.4) {
            QImage::fromData(jpeg);
            ++runs;
        }
        best = qMin(best, (ProcessStats::cpuSeconds() - start) * 1000 / runs);
    }
    return best;
}

// For context, not the ratio: the same decode one picture at a time at the
// stream's pace (CPU per decode, its sleep and wake-up included), and what one
// sleep and wake-up of a thread costs on this machine. The program needs three
// per picture (the window for the bytes and for the picture, the decoder).
double pacedDecodeMs(const QByteArray &jpeg, int perSecond)
{
    double best = 1e9;
    for (int window = 0; window < kWindows; ++window) {
        const double start = ProcessStats::cpuSeconds();
        const int runs = perSecond / 2;
        for (int i = 0; i < runs; ++i) {
            QThread::msleep(unsigned(1000 / perSecond));
            QImage::fromData(jpeg);
        }
        best = qMin(best, (ProcessStats::cpuSeconds() - start) * 1000 / runs);
    }
    return best;
}

double wakeUpUs()
{
    constexpr int kRuns = 100;
    const double start = ProcessStats::cpuSeconds();
    for (int i = 0; i < kRuns; ++i)
        QThread::msleep(5);
    return (ProcessStats::cpuSeconds() - start) * 1e6 / kRuns;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && QByteArray(argv[1]) == "--serve") {
        QCoreApplication app(argc, argv);
        return serve(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    }
    LiveDecoder::keepPictureBuffersInHeap();
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const int seconds = argc > 1 ? qMax(2, atoi(argv[1])) : 6;
    QTemporaryDir dir;
    AppPaths::setApplicationDirOverride(dir.path());
    httpconnect::setPortsOverride(kCommandPort, kStreamPort);

    MainWindow window;
    window.show();
    int shown = 0;
    QObject::connect(window.findChild<LiveDecoder *>(), &LiveDecoder::decoded, [&] { ++shown; });

    const struct { const char *name; const char *file; int rate; double target; } sizes[] = {
        {"1600 x 1200", "uxga-1600x1200.jpg", 15, 0.8},
        {"640 x 480", "vga-640x480.jpg", 30, 1.5},
        {"320 x 240", "qvga-320x240.jpg", 30, 2.5},
    };
    wait(500);
    const double idleBefore = ProcessStats::cpuSeconds();
    wait(3000);
    std::printf("window idle: %.2f ms CPU per second\n", (ProcessStats::cpuSeconds() - idleBefore) * 1000 / 3);
    std::printf("one sleep and wake-up of a thread: %.1f us CPU\n", wakeUpUs());
    std::printf("%-12s %6s %6s %14s %14s %7s %28s %13s\n", "frame size", "rate", "shown", "program ms/pic",
                "decode ms/pic", "ratio", "", "paced decode");
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray(); // a file name: that size alone
    for (const auto &size : sizes) {
        if (!only.isEmpty() && only != size.file)
            continue;
        const QString path = QStringLiteral(VISTREL_MEDIA_DIR "/") + QLatin1String(size.file);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray jpeg = file.readAll();
        auto *streamer = new StreamProcess(path, size.rate);
        window.wifiLink()->setDeviceAddress(QString::fromLatin1(kAddress), true);
        wait(1500); // settle: the stream is up and the buffers are warm
        double programMs = 1e9;
        int count = 0;
        for (int window = 0; window < kWindows; ++window) {
            const int shownBefore = shown;
            const double cpuBefore = ProcessStats::cpuSeconds();
            wait(seconds * 1000 / kWindows);
            const int n = shown - shownBefore;
            programMs = qMin(programMs, (ProcessStats::cpuSeconds() - cpuBefore) * 1000 / qMax(1, n));
            count += n;
        }
        delete streamer;
        wait(300);
        const double decodeMs = fullDecodeMs(jpeg);
        const double ratio = programMs / decodeMs;
        const double pacedMs = pacedDecodeMs(jpeg, size.rate);
        std::printf("%-12s %4d/s %6d %14.2f %14.2f %6.2fx  [target <= %.1fx: %6s] %13.2f\n", size.name, size.rate,
                    count, programMs, decodeMs, ratio, size.target, ratio <= size.target ? "met" : "MISSED", pacedMs);
        std::fflush(stdout);
    }

    if (!only.isEmpty())
        return 0;
    // Flood: VGA pictures as fast as the link takes them.
    const long idle = ProcessStats::residentKb();
    long peak = idle;
    const int shownBefore = shown;
    QFile vga(QStringLiteral(VISTREL_MEDIA_DIR "/vga-640x480.jpg"));
    int received = 0;
    QObject::connect(window.wifiLink(), &httpconnect::sendPicture, [&](const QByteArray &) { ++received; });
    auto *flood = new StreamProcess(vga.fileName(), 0);
    window.wifiLink()->setDeviceAddress(QString::fromLatin1(kAddress), true);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        wait(200);
        peak = qMax(peak, ProcessStats::residentKb());
    }
    delete flood;
    const int shownFlood = shown - shownBefore;
    std::printf("flood 10 s: %d pictures received, %d shown, %d dropped unseen; memory %+ld KB over idle "
                "[target <= 65536 KB: %s]\n",
                received, shownFlood, received - shownFlood, peak - idle, peak - idle <= 65536 ? "met" : "MISSED");
    return 0;
}
