// Long-running soak: the real window streams from the module emulator over each
// link while the emulator injects faults. Prints pictures shown per phase, memory
// at start and end, and CPU; fails when memory grows, something stops recovering,
// or the program crashes.
//   vistrel_soak [minutes]
#include "apppaths.h"
#include "testbasics.h"
#include "clickedcombobox.h"
#include "httpconnect.h"
#include "livedecoder.h"
#include "mainwindow.h"
#include "serialconnect.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// A loopback address of its own, passed to the emulator as --listen and to the Wi-Fi link as the
// device address.
const char kAddress[] = "127.0.0.99";
// Unprivileged ports, so the soak runs as an ordinary user too.
constexpr quint16 kCommandPort = 18180;
constexpr quint16 kStreamPort = 18181;

// Drops every message below critical, so the table on stdout stays readable; critical and fatal
// messages still reach stderr.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}



// Runs a local event loop instead of sleeping, so the window, sockets and timers keep working
// during the wait.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Emulator
{
public:
    ~Emulator() { stop(); }
    // Restarts the emulator with the soak's address, frame rate and ports appended, and returns
    // the serial path it prints. Reading stops once "http:" has arrived, after 5 s, or when a
    // second passes with no output.
    QString start(const QStringList &args)
    {
        stop();
        process.start(EMULATOR_PATH, QStringList(args) << "--listen" << kAddress << "--fps" << "15"
                                                    << "--command-port" << QString::number(kCommandPort)
                                                    << "--stream-port" << QString::number(kStreamPort));
        process.waitForStarted();
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("http:") && t.elapsed() < 5000 && process.waitForReadyRead(1000))
            out += process.readAllStandardOutput();
        const int at = out.indexOf("serial: ");
        // The text between "serial: " (8 characters) and the end of that line.
        return QString::fromLatin1(out.mid(at + 8, out.indexOf('\n', at) - at - 8));
    }
    void stop()
    {
        // Kills the process and waits for it to exit, so the next start never overlaps the old
        // one.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

private:
    QProcess process;
};

struct Phase
{
    const char *name;
    bool serial;
    QStringList args;
    // Hostile: the module misbehaves for the first half, then a good module
    // takes its place and pictures must come back.
    enum Event { None, KillAndRestart, Hostile } event;
};

// Removes "--fault" and the value after it; arguments without "--fault" come back unchanged. E.g.
// {"--mode", "wifi", "--fault", "drip"} becomes {"--mode", "wifi"}.
QStringList withoutFault(QStringList args)
{
    const int at = args.indexOf("--fault");
    if (at >= 0)
        args.erase(args.begin() + at, args.begin() + at + 2);
    return args;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the window run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The soak's own ports, 18180 and 18181, differ from the test suite's 18080 and 18081.
    httpconnect::setPortsOverride(kCommandPort, kStreamPort);
    // Total run time in minutes (5 by default), split evenly over the phases.
    const double minutes = argc > 1 ? QByteArray(argv[1]).toDouble() : 5.0;
    QTemporaryDir dir;
    // The window's settings and files go to a temporary directory that is removed at exit.
    AppPaths::setApplicationDirOverride(dir.path());
    qInstallMessageHandler(quiet);

    MainWindow window;
    int pictures = 0;
    // Pictures shown, as the window decodes them (either link).
    QObject::connect(window.findChild<LiveDecoder *>(), &LiveDecoder::decoded, [&] { ++pictures; });
    QTimer modalCloser; // plays the operator closing error messages
    QObject::connect(&modalCloser, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    // Checks every 100 ms, so a message box never blocks a phase for long.
    modalCloser.start(100);

    // Each phase names a link, the emulator's arguments, and an event applied at half time.
    const QList<Phase> phases = {
        {"serial", true, {"--mode", "serial"}, Phase::None},
        {"serial garbage", true, {"--mode", "serial", "--fault", "garbage"}, Phase::None},
        {"serial truncated", true, {"--mode", "serial", "--fault", "truncated"}, Phase::None},
        {"serial device vanishes", true, {"--mode", "serial"}, Phase::KillAndRestart},
        {"http", false, {"--mode", "wifi", "--ssid", "soak"}, Phase::None},
        {"http garbage", false, {"--mode", "wifi", "--ssid", "soak", "--fault", "garbage"}, Phase::None},
        {"http stalls", false, {"--mode", "wifi", "--ssid", "soak", "--fault", "stall"}, Phase::None},
        {"http connection dropped", false, {"--mode", "wifi", "--ssid", "soak"}, Phase::KillAndRestart},
        {"hostile: marker flood", false, {"--mode", "wifi", "--ssid", "soak", "--fault", "marker-flood"}, Phase::Hostile},
        {"hostile: header flood", false, {"--mode", "wifi", "--ssid", "soak", "--fault", "header-flood"}, Phase::Hostile},
        {"hostile: endless part", false, {"--mode", "wifi", "--ssid", "soak", "--fault", "endless-part"}, Phase::Hostile},
        {"hostile: bomb pictures", false, {"--mode", "wifi", "--ssid", "soak", "--fault", "bomb"}, Phase::Hostile},
        {"hostile: endless reply", false, {"--mode", "wifi", "--ssid", "soak", "--fault", "endless-reply"}, Phase::Hostile},
        {"hostile: status storm", false, {"--mode", "wifi", "--ssid", "soak", "--fault", "status-storm"}, Phase::Hostile},
        {"hostile: drip", false, {"--mode", "wifi", "--ssid", "soak", "--fault", "drip"}, Phase::Hostile},
    };
    // The window must keep answering: the largest gap between ticks of a
    // 100 ms timer, per phase.
    QElapsedTimer sinceTick;
    qint64 worstGapMs = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        // Keeps the longest time between ticks; a busy event loop delays ticks, so a large gap
        // shows the window was not answering.
        worstGapMs = qMax(worstGapMs, sinceTick.restart());
    });
    sinceTick.start();
    heartbeat.start(100);
    // E.g. 5 minutes over 15 phases gives 20000 ms per phase: 10 s before the event and 10 s
    // after.
    const int phaseMs = int(minutes * 60000 / phases.size());
    Emulator emulator;
    auto *serialButton = window.serialLink()->findChild<QPushButton *>("bn_connect");
    auto *ports = window.serialLink()->findChild<ClickedComboBox *>("cb_serial");
    // The serial button is pressed only when the port is still closed, because disconnectLinks
    // presses the same button to close it; for Wi-Fi the link is just pointed at the address.
    auto connectLink = [&](const Phase &phase, const QString &path) {
        if (phase.serial) {
            ports->addItem(path);
            ports->setCurrentIndex(ports->count() - 1);
            if (!window.serialLink()->serialOpen)
                Q_EMIT serialButton->pressed();
        } else {
            window.wifiLink()->setDeviceAddress(kAddress, true);
        }
    };
    auto disconnectLinks = [&] {
        if (window.serialLink()->serialOpen)
            Q_EMIT serialButton->pressed();
        window.wifiLink()->stopStream();
        // Gives both links 700 ms to close before the emulator is stopped or replaced.
        wait(700);
    };

    const double cpuStart = ProcessStats::cpuSeconds();
    // Memory after the first phase is the baseline for the growth check, so start-up allocations
    // do not count as growth.
    long rssWarm = 0;
    const long rssStart = ProcessStats::residentKb();
    bool ok = true;
    std::printf("%-26s %9s %9s %10s %8s %8s\n", "phase", "pictures", "recovered", "rss (KB)", "cpu (s)", "gap (ms)");
    for (int round = 0; round < phases.size(); ++round) {
        const Phase &phase = phases[round];
        const double phaseCpu = ProcessStats::cpuSeconds();
        const QString path = emulator.start(phase.args);
        connectLink(phase, path);
        // Reset after the link is connected, so the gap covers only this phase's streaming and not
        // the start-up before it.
        worstGapMs = 0;
        sinceTick.restart();
        const int before = pictures;
        if (phase.args.contains("status-storm")) // as if the module had said "still joining"
            window.anaCMDData(34, QByteArray(1, '\0'));
        wait(phaseMs / 2);
        // The emulator is killed mid-phase and restarted 1.5 s later with the same arguments; the
        // link is then connected again.
        if (phase.event == Phase::KillAndRestart) {
            emulator.stop(); // the device or the server goes away
            wait(1500);
            connectLink(phase, emulator.start(phase.args)); // the operator connects again
        } else if (phase.event == Phase::Hostile) {
            // The links close and the faulty emulator is replaced by one started without its
            // --fault argument.
            disconnectLinks();
            emulator.stop();
            connectLink(phase, emulator.start(withoutFault(phase.args))); // a good module
        }
        const int midway = pictures;
        wait(phaseMs / 2);
        // Counts as recovered only when at least one picture arrives after the event, in the
        // second half.
        const bool recovered = pictures > midway;
        const bool answering = worstGapMs < 2000;
        // A phase holds when pictures arrived after the event and no gap between ticks reached
        // 2000 ms.
        ok &= recovered && answering && (pictures > before || phase.event == Phase::Hostile);
        disconnectLinks();
        if (round == 0)
            rssWarm = ProcessStats::residentKb();
        std::printf("%-26s %9d %9s %10ld %8.1f %8lld%s\n", phase.name, pictures - before, recovered ? "yes" : "NO",
                    ProcessStats::residentKb(), ProcessStats::cpuSeconds() - phaseCpu, worstGapMs, answering ? "" : "  window stopped answering");
        std::fflush(stdout);
    }
    emulator.stop();
    const long rssEnd = ProcessStats::residentKb();
    const double cpu = ProcessStats::cpuSeconds() - cpuStart;
    std::printf("pictures shown %d; memory at start %ld KB, after warm-up %ld KB, at end %ld KB; CPU %.1f s over %.1f min\n",
                pictures, rssStart, rssWarm, rssEnd, cpu, minutes);
    // Growth is measured from the warm-up point; more than 64 * 1024 KB (64 MiB) fails the soak.
    const long growth = rssEnd - rssWarm;
    if (growth > 64 * 1024) {
        std::printf("FAIL: memory grew by %ld KB\n", growth);
        ok = false;
    }
    std::printf("%s\n", ok ? "soak: held" : "soak: FAILED");
    // Exit status 0 when every phase held and memory stayed within bound, 1 otherwise.
    return ok ? 0 : 1;
}
