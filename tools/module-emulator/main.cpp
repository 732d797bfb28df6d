// Plays the camera module on a pseudo-terminal and on a loopback web server, so
// that Vistrel can be tried and tested without the hardware.
#include "httpside.h"
#include "modulestate.h"
#include "patternrenderer.h"
#include "serialside.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QHostAddress>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName("module-emulator");

    QCommandLineParser parser;
    parser.setApplicationDescription("Camera module emulator for Vistrel");
    parser.addHelpOption();
    const QCommandLineOption device("device", "Serial device to use instead of a new pseudo-terminal.", "path");
    const QCommandLineOption listen("listen", "Loopback address for ports 80 and 81 (default 127.0.0.1).", "address",
                                    "127.0.0.1");
    const QCommandLineOption commandPort("command-port", "Port for /config commands (default 80).", "port", "80");
    const QCommandLineOption streamPort("stream-port", "Port for the picture stream (default 81).", "port", "81");
    const QCommandLineOption noHttp("no-http", "Do not serve the Wi-Fi side.");
    const QCommandLineOption fps("fps", "Picture rate cap (default 10).", "n", "10");
    const QCommandLineOption mode("mode", "Mode at start: serial or wifi (default serial).", "mode", "serial");
    const QCommandLineOption ssid("ssid", "Network stored at start (default none).", "name");
    const QCommandLineOption joinStatus("join-status", "How a join ends: 5 joined, 1, 3 or 4 failed.", "n", "5");
    const QCommandLineOption joinPolls("join-polls", "Status queries answered 'joining' first.", "n", "2");
    const QCommandLineOption fault("fault", "none, silent, garbage, truncated or stall.", "mode", "none");
    parser.addOptions({device, listen, commandPort, streamPort, noHttp, fps, mode, ssid, joinStatus, joinPolls, fault});
    parser.process(app);

    const QHostAddress address(parser.value(listen));
    if (!address.isLoopback()) {
        std::fprintf(stderr, "refusing to listen on %s: use a loopback address\n", qPrintable(parser.value(listen)));
        return 2;
    }
    const QMap<QString, SerialSide::Fault> faults = {{"none", SerialSide::Fault::None},
                                                    {"silent", SerialSide::Fault::Silent},
                                                    {"garbage", SerialSide::Fault::Garbage},
                                                    {"truncated", SerialSide::Fault::Truncated},
                                                    {"stall", SerialSide::Fault::Stall}};
    if (!faults.contains(parser.value(fault))) {
        std::fprintf(stderr, "unknown fault mode %s\n", qPrintable(parser.value(fault)));
        return 2;
    }
    ModuleState::Options options;
    options.mode = parser.value(mode) == "wifi" ? ModuleState::WifiHttp : ModuleState::Serial;
    options.ssid = parser.value(ssid);
    options.joinStatus = parser.value(joinStatus).toInt();
    options.joinPolls = parser.value(joinPolls).toInt();
    options.address = address.toIPv4Address();
    ModuleState state(options);
    PatternRenderer renderer;
    const SerialSide::Fault chosen = faults.value(parser.value(fault));
    const int rate = qBound(1, parser.value(fps).toInt(), 60);

    SerialSide serial(state, renderer, chosen, rate);
    const QString path = serial.open(parser.value(device));
    if (path.isEmpty()) {
        std::fprintf(stderr, "cannot open the serial side\n");
        return 1;
    }
    std::printf("serial: %s\n", qPrintable(path));
    HttpSide http(state, renderer, chosen, rate);
    if (!parser.isSet(noHttp)) {
        const quint16 ports[] = {quint16(parser.value(commandPort).toUInt()), quint16(parser.value(streamPort).toUInt())};
        if (http.listen(address, ports[0], ports[1]))
            std::printf("http: %s\n", qPrintable(address.toString()));
        else
            std::fprintf(stderr, "cannot listen on %s ports %d/%d (below 1024 needs root)\n",
                         qPrintable(address.toString()), ports[0], ports[1]);
    }
    std::fflush(stdout);
    return app.exec();
}
