// The command line: options read into what the program does, and the program
// itself run without a window for snapshots and recordings against module
// stand-ins, with its exit code and its one line of standard error.
#include "commandline.h"
#include "httppeer.h"
#include "ptypeer.h"
#include "testsupport.h"
#include "videoprobe.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class tst_CommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void optionsAreRead_data();
    void optionsAreRead();
    void wrongOptionsAreRefused_data();
    void wrongOptionsAreRefused();
    void helpNeedsNoDisplay();
    void badOptionGivesTheUsage();
    void snapshotIsTheModulesBytes_data();
    void snapshotIsTheModulesBytes();
    void recordRunsForTheSecondsAsked();
    void failuresSayWhyOnOneLine_data();
    void failuresSayWhyOnOneLine();
};

namespace {

using Mode = CommandLine::Mode;

// exitCode stays -1 when the program did not start, was killed after the timeout or ended
// abnormally, so comparisons with 0, 1 or 2 fail in those cases.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program, serving the test's stand-ins meanwhile.
Run runProgram(const QStringList &arguments, QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    // The two TestPorts values go to the program as "command,stream". They are added to whatever
    // environment the caller passes, including one stripped of display variables.
    env.insert(QStringLiteral("VISTREL_TEST_PORTS"),
               QStringLiteral("%1,%2").arg(TestPorts::command).arg(TestPorts::stream));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VISTREL_BINARY), arguments);
    Run run;
    if (!process.waitForStarted())
        return run;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // An abnormal exit counts as -1 rather than whatever exitCode() would report for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the program has ended, so each holds everything it wrote.
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Gives an empty array when the file cannot be opened, so a missing output never equals the
// non-empty expected bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void tst_CommandLine::initTestCase()
{
    TestPorts::use();
}

// The link column holds whichever of serialPort and address was given, matching how optionsAreRead
// compares it. The seconds column is 0 on every row without --record.
void tst_CommandLine::optionsAreRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("link"); // port or address
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("seconds");
    QTest::newRow("nothing") << QStringList{} << int(Mode::Window) << "" << "" << 0;
    QTest::newRow("serial at start") << QStringList{"--serial", "COM3"} << int(Mode::Window) << "COM3" << "" << 0;
    // The folder leaves outputFile empty; photoDir is checked separately for this row only.
    QTest::newRow("address and folder") << QStringList{"--address", "192.168.4.1", "--photo-dir", "/tmp/p"}
                                        << int(Mode::Window) << "192.168.4.1" << "" << 0;
    QTest::newRow("snapshot") << QStringList{"--serial", "/dev/ttyUSB0", "--snapshot", "a.jpg"} << int(Mode::Snapshot)
                              << "/dev/ttyUSB0" << "a.jpg" << 0;
    // The options come in a different order here, to show that parsing does not depend on it.
    QTest::newRow("record") << QStringList{"--record", "c.mkv", "--seconds", "30", "--address", "cam.local"}
                            << int(Mode::Record) << "cam.local" << "c.mkv" << 30;
    QTest::newRow("help") << QStringList{"--help"} << int(Mode::Help) << "" << "" << 0;
    QTest::newRow("version") << QStringList{"--version"} << int(Mode::Version) << "" << "" << 0;
}

void tst_CommandLine::optionsAreRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(QString, link);
    QFETCH(QString, output);
    QFETCH(int, seconds);
    // parse takes an argv-style list whose first entry is the program name, hence the leading
    // "vistrel".
    const CommandLine options = CommandLine::parse(QStringList{"vistrel"} + arguments);
    QCOMPARE(int(options.mode), mode);
    // With neither link given, both fields are empty and match the empty column.
    QCOMPARE(options.serialPort.isEmpty() ? options.address : options.serialPort, link);
    QCOMPARE(options.outputFile, output);
    QCOMPARE(options.seconds, seconds);
    if (arguments.contains("--photo-dir"))
        QCOMPARE(options.photoDir, QString("/tmp/p"));
}

// Each why is a fragment that the refusal text must contain, not the whole message.
void tst_CommandLine::wrongOptionsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why");
    QTest::newRow("unknown") << QStringList{"--frobnicate"} << "Unknown option 'frobnicate'";
    QTest::newRow("stray word") << QStringList{"now"} << "Unexpected argument: now";
    QTest::newRow("no value") << QStringList{"--serial"} << "Missing value after '--serial'";
    QTest::newRow("both links") << QStringList{"--serial", "p", "--address", "h"} << "not both";
    QTest::newRow("twice") << QStringList{"--serial", "p", "--serial", "q"} << "more than once";
    QTest::newRow("snapshot, no link") << QStringList{"--snapshot", "a.jpg"} << "need --serial or --address";
    QTest::newRow("record, no seconds") << QStringList{"--serial", "p", "--record", "c.mkv"} << "go together";
    QTest::newRow("seconds alone") << QStringList{"--serial", "p", "--seconds", "3"} << "go together";
    // Zero is refused in the same way as text that is not a number.
    QTest::newRow("zero seconds") << QStringList{"--serial", "p", "--record", "c.mkv", "--seconds", "0"}
                                  << "whole number";
    QTest::newRow("seconds not a number") << QStringList{"--serial", "p", "--record", "c.mkv", "--seconds", "3s"}
                                          << "whole number";
    // Asking for both tasks gives the same fragment as giving both links.
    QTest::newRow("snapshot and record")
        << QStringList{"--serial", "p", "--snapshot", "a.jpg", "--record", "c.mkv", "--seconds", "3"} << "not both";
}

void tst_CommandLine::wrongOptionsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    const CommandLine options = CommandLine::parse(QStringList{"vistrel"} + arguments);
    // Every refusal ends in Invalid mode, and its text carries the usage along with the reason.
    QCOMPARE(int(options.mode), int(Mode::Invalid));
    QVERIFY2(options.text.contains(why), qPrintable(options.text));
    QVERIFY(options.text.contains("Usage:"));
}

void tst_CommandLine::helpNeedsNoDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no display or platform variables set, --help and --version must still exit 0 and print
    // their text on standard output.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    const Run help = runProgram({"--help"}, env);
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.out.contains("--snapshot <file>") && help.out.contains("--record <file>"), help.out.constData());
    const Run version = runProgram({"--version"}, env);
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.out.startsWith("vistrel "));
}

void tst_CommandLine::badOptionGivesTheUsage()
{
    const Run run = runProgram({"--frobnicate"});
    // A bad option exits with 2 and puts both the reason and the usage on standard error.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains("Unknown option 'frobnicate'"));
    QVERIFY(run.err.contains("Usage:"));
}

void tst_CommandLine::snapshotIsTheModulesBytes_data()
{
    QTest::addColumn<bool>("wifi");
    QTest::newRow("serial") << false;
    QTest::newRow("wifi") << true;
}

void tst_CommandLine::snapshotIsTheModulesBytes()
{
    QFETCH(bool, wifi);
    QTemporaryDir dir;
    const QString file = dir.filePath("snap.jpg");
    const QByteArray jpeg = TestMedia::file("vga-640x480.jpg");
    PtyPeer pty;
    HttpPeer http(QStringLiteral("127.0.0.201"));
    // A cut-short picture first: it must not be what is written.
    pty.setScript([&](PtyPeer &peer, const PtyPeer::Frame &) {
        // Only the first frame the program sends is answered, so the short picture and the whole
        // one each go out exactly once.
        if (peer.frames.size() == 1) {
            peer.reply(0, jpeg.left(jpeg.size() / 3));
            peer.reply(0, jpeg);
        }
    });
    // The pictures are pushed only once the program has opened the stream, in the same
    // short-then-whole order.
    connect(&http, &HttpPeer::streamOpened, this, [&] {
        http.sendPicture(jpeg.left(jpeg.size() / 3));
        http.sendPicture(jpeg);
    });
    const Run run = runProgram(wifi ? QStringList{"--address", http.address(), "--snapshot", file}
                                    : QStringList{"--serial", pty.portPath(), "--snapshot", file});
    // Standard error is checked first so that a failure shows the program's own message.
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QCOMPARE(run.exitCode, 0);
    // A byte-for-byte comparison: the saved file must be the module's whole JPEG, neither the
    // cut-short one nor a re-encoded copy.
    QVERIFY(readAll(file) == jpeg);
}

void tst_CommandLine::recordRunsForTheSecondsAsked()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("clip.mkv");
    // Two different pictures, so the check at the end can tell that each packet is one of them
    // unchanged.
    const QList<QByteArray> jpegs{TestMedia::file("qvga-320x240.jpg"), TestMedia::jpeg(320, 240, 50)};
    PtyPeer pty;
    QTimer pictures;
    int sent = 0;
    connect(&pictures, &QTimer::timeout, this, [&] {
        // The two pictures alternate through sent % 2: 0, 1, 0, 1...
        pty.reply(0, jpegs[sent++ % 2]);
        if (sent == 60) // well past the recording's end
            pictures.stop();
    });
    // The first frame from the program starts a 100 ms timer; later frames find it active and do
    // nothing more.
    pty.setScript([&](PtyPeer &, const PtyPeer::Frame &) {
        if (!pictures.isActive())
            pictures.start(100);
    });
    const Run run = runProgram({"--serial", pty.portPath(), "--record", file, "--seconds", "3"});
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QCOMPARE(run.exitCode, 0);
    const VideoProbe probe = VideoProbe::read(file);
    QCOMPARE(probe.codec, QString("mjpeg"));
    // At 10 pictures a second, a 3 s recording gets about 30. The lower bound of 20 allows for a
    // slow start, and the upper bound of sent shows that no packets are added.
    QVERIFY2(probe.packets.size() >= 20 && probe.packets.size() <= sent, qPrintable(QString::number(probe.packets.size())));
    for (int i = 0; i < probe.packets.size(); ++i)
        QVERIFY(probe.packets[i].bytes == jpegs[0] || probe.packets[i].bytes == jpegs[1]);
    const qint64 span = probe.packets.last().ms - probe.packets.first().ms;
    // Thirty pictures 100 ms apart span 29 × 100 = 2900 ms from the first to the last. The 2500 to
    // 3000 window allows a few pictures to be missed at either end, but none beyond the 3 s asked
    // for.
    QVERIFY2(span >= 2500 && span <= 3000, qPrintable(QString::number(span)));
}

// A link that is neither "pty" nor "answering" is used as the port path as it stands, and
// "answering" replies to every frame with a JPEG. A leading "@" in a task argument becomes the
// temporary folder, and a %1 in why becomes the port path.
void tst_CommandLine::failuresSayWhyOnOneLine_data()
{
    QTest::addColumn<QString>("link");     // "pty" for a line that never answers
    QTest::addColumn<QStringList>("task");
    QTest::addColumn<QString>("why");
    QTest::newRow("no such port") << "/dev/vistrel-no-such-port" << QStringList{"--snapshot", "@/s.jpg"}
                                  << "cannot open serial port /dev/vistrel-no-such-port: ";
    QTest::newRow("no such folder") << "pty" << QStringList{"--snapshot", "@/none/s.jpg"} << "no such folder";
    // "@" alone becomes the temporary folder itself as the snapshot target.
    QTest::newRow("a folder") << "pty" << QStringList{"--snapshot", "@"} << "it is a folder";
    // Every write to /dev/full fails with no space left, so this error comes from writing the
    // recording rather than from opening it.
    QTest::newRow("full disk") << "answering" << QStringList{"--record", "/dev/full", "--seconds", "2"}
                               << "No space left on device";
    QTest::newRow("no answer") << "pty" << QStringList{"--record", "@/r.mkv", "--seconds", "2"}
                               << "no picture from %1 within 15 s";
}

void tst_CommandLine::failuresSayWhyOnOneLine()
{
    QFETCH(QString, link);
    QFETCH(QStringList, task);
    QFETCH(QString, why);
    QTemporaryDir dir;
    PtyPeer pty;
    if (link == "answering")
        pty.setScript([](PtyPeer &peer, const PtyPeer::Frame &) { peer.reply(0, TestMedia::file("qvga-320x240.jpg")); });
    const QString port = link == "pty" || link == "answering" ? pty.portPath() : link;
    // For example, "@/none/s.jpg" becomes "<tmp>/none/s.jpg".
    task.replaceInStrings(QRegularExpression("^@"), dir.path());
    const Run run = runProgram(QStringList{"--serial", port} + task);
    QCOMPARE(run.exitCode, 1);
    // Trimming first means a trailing newline does not count as a second line.
    const QList<QByteArray> lines = run.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    // The line must carry the program's prefix, with %1 in why filled with the port used.
    QVERIFY2(lines[0].startsWith("vistrel: ") && lines[0].contains(why.arg(port).toUtf8()), run.err.constData());
    QVERIFY(QFileInfo::exists("/dev/full"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList()); // nothing half-written left behind
}

QTEST_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
