#include "commandline.h"
#include "headlesscapture.h"
#include "httpconnect.h"
#include "livedecoder.h"
#include "mainwindow.h"
#include "resources.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace {

void setNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("vistrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VISTREL_VERSION));
}

// The module serves on ports 80 and 81; the test suite's stand-ins cannot
// listen there as an ordinary user and name theirs here ("command,stream").
void applyTestPorts()
{
    const QList<QByteArray> ports = qgetenv("VISTREL_TEST_PORTS").split(',');
    if (ports.size() == 2)
        httpconnect::setPortsOverride(quint16(ports[0].toUInt()), quint16(ports[1].toUInt()));
}

// Without a window, standard error carries the one line that says why a run
// failed; the program's log joins it only when asked for.
void quietLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const bool verbose = !qEnvironmentVariableIsEmpty("VISTREL_VERBOSE");
    if (verbose || type == QtFatalMsg)
        qt_message_output(type, context, message);
}

int runWithoutWindow(QApplication &app, const CommandLine &options)
{
    HeadlessCapture capture(options);
    QObject::connect(&capture, &HeadlessCapture::finished, &app, [&app](int code, const QString &reason) {
        if (!reason.isEmpty())
            std::fprintf(stderr, "vistrel: %s\n", qPrintable(reason));
        app.exit(code);
    });
    // Started from the event loop: a failure found at once must still end it.
    QTimer::singleShot(0, &capture, &HeadlessCapture::start);
    return app.exec();
}

int runWindow(QApplication &app, const CommandLine &options)
{
    Resources::init();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/vistrel.png")));
    auto *window = new MainWindow(nullptr, options.photoDir);
    window->setWindowFlags(Qt::FramelessWindowHint);
    window->show();
    if (!options.serialPort.isEmpty())
        window->connectSerial(options.serialPort);
    else if (!options.address.isEmpty())
        window->connectAddress(options.address);
    const int code = app.exec();
    delete window;
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    LiveDecoder::keepPictureBuffersInHeap();
    CommandLine options;
    {
        // The options are read before any display is opened, so --help and the
        // runs without a window need none.
        QCoreApplication reader(argc, argv);
        setNames();
        options = CommandLine::parse(QCoreApplication::arguments());
    }
    switch (options.mode) {
    case CommandLine::Mode::Help:
    case CommandLine::Mode::Version:
        std::fprintf(stdout, "%s\n", qPrintable(options.text));
        return 0;
    case CommandLine::Mode::Invalid:
        std::fprintf(stderr, "%s\n", qPrintable(options.text));
        return 2;
    default:
        break;
    }
    if (options.runsWithoutWindow()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietLog);
    }
    QApplication app(argc, argv);
    setNames();
    applyTestPorts();
    return options.runsWithoutWindow() ? runWithoutWindow(app, options) : runWindow(app, options);
}
