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
    // Fills in the platform only when it is unset, so a caller can still choose one.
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
    const QCommandLineOption fault("fault",
                                   "none, silent, garbage, truncated or stall; hostile: marker-flood, header-flood, "
                                   "endless-part, bomb, endless-reply, status-storm or drip.",
                                   "mode", "none");
    const QCommandLineOption ackDelay("ack-delay", "Serial: replies wait this many ms (over 500 makes the program retransmit).", "ms", "0");
    const QCommandLineOption duplicate("duplicate-replies", "Serial: every reply goes out twice.");
    const QCommandLineOption drop("drop-replies", "Serial: share of commands left unanswered, 0 to 1.", "fraction", "0");
    const QCommandLineOption unasked("unasked", "Serial: a join report (34, status 5) nobody asked for, every so many ms.", "ms", "0");
    const QCommandLineOption midPicture("open-mid-picture", "Serial: the program's first bytes find half a picture on the line.");
    const QCommandLineOption maxStreams("max-streams", "Wi-Fi: picture streams served at once; others get 503 (default 1).", "n", "1");
    const QCommandLineOption partHeaders("part-headers", "Wi-Fi: standard, reordered, lowercase, timestamp or no-length.", "style", "standard");
    const QCommandLineOption silentCommands("silent-commands", "Wi-Fi: command requests are accepted and never answered.");
    parser.addOptions({device, listen, commandPort, streamPort, noHttp, fps, mode, ssid, joinStatus, joinPolls, fault,
                       ackDelay, duplicate, drop, unasked, midPicture, maxStreams, partHeaders, silentCommands});
    // process prints help or an error and exits for --help and for unknown options, so every
    // option has to be added before this call.
    parser.process(app);

    // An unparsable address is null, which isLoopback rejects, so it also exits with 2.
    const QHostAddress address(parser.value(listen));
    if (!address.isLoopback()) {
        std::fprintf(stderr, "refusing to listen on %s: use a loopback address\n", qPrintable(parser.value(listen)));
        return 2;
    }
    const QMap<QString, Behaviour::Fault> faults = {{"none", Behaviour::Fault::None},
                                                   {"silent", Behaviour::Fault::Silent},
                                                   {"garbage", Behaviour::Fault::Garbage},
                                                   {"truncated", Behaviour::Fault::Truncated},
                                                   {"stall", Behaviour::Fault::Stall},
                                                   {"marker-flood", Behaviour::Fault::MarkerFlood},
                                                   {"header-flood", Behaviour::Fault::HeaderFlood},
                                                   {"endless-part", Behaviour::Fault::EndlessPart},
                                                   {"bomb", Behaviour::Fault::Bomb},
                                                   {"endless-reply", Behaviour::Fault::EndlessReply},
                                                   {"status-storm", Behaviour::Fault::StatusStorm},
                                                   {"drip", Behaviour::Fault::Drip}};
    const QMap<QString, Behaviour::PartStyle> styles = {{"standard", Behaviour::PartStyle::Standard},
                                                       {"reordered", Behaviour::PartStyle::Reordered},
                                                       {"lowercase", Behaviour::PartStyle::LowerCase},
                                                       {"timestamp", Behaviour::PartStyle::Timestamp},
                                                       {"no-length", Behaviour::PartStyle::NoLength}};
    // Unknown fault or style names stop the program with exit status 2 instead of falling back to
    // defaults.
    if (!faults.contains(parser.value(fault)) || !styles.contains(parser.value(partHeaders))) {
        std::fprintf(stderr, "unknown --fault or --part-headers value\n");
        return 2;
    }
    ModuleState::Options options;
    // Any value other than "wifi", typos included, starts in serial mode.
    options.mode = parser.value(mode) == "wifi" ? ModuleState::WifiHttp : ModuleState::Serial;
    options.ssid = parser.value(ssid);
    // Non-numeric values become 0 through toInt.
    options.joinStatus = parser.value(joinStatus).toInt();
    options.joinPolls = parser.value(joinPolls).toInt();
    // toIPv4Address gives 0 for an IPv6 loopback such as ::1.
    options.address = address.toIPv4Address();
    ModuleState state(options);
    PatternRenderer renderer;
    Behaviour behaviour;
    behaviour.fault = faults.value(parser.value(fault));
    // Clamped to 1..60: "120" gives 60, and "abc" gives 0 and then 1.
    behaviour.fps = qBound(1, parser.value(fps).toInt(), 60);
    behaviour.ackDelayMs = qMax(0, parser.value(ackDelay).toInt());
    behaviour.duplicateReplies = parser.isSet(duplicate);
    // Clamped to 0..1, so "2" behaves like 1.
    behaviour.dropFraction = qBound(0.0, parser.value(drop).toDouble(), 1.0);
    behaviour.unaskedMs = qMax(0, parser.value(unasked).toInt());
    behaviour.openMidPicture = parser.isSet(midPicture);
    // At least one stream is always allowed.
    behaviour.maxStreams = qMax(1, parser.value(maxStreams).toInt());
    behaviour.partStyle = styles.value(parser.value(partHeaders));
    behaviour.silentCommands = parser.isSet(silentCommands);

    // The serial side is required: its path is printed, and an empty path ends the program with
    // status 1.
    SerialSide serial(state, renderer, behaviour);
    const QString path = serial.open(parser.value(device));
    if (path.isEmpty()) {
        std::fprintf(stderr, "cannot open the serial side\n");
        return 1;
    }
    std::printf("serial: %s\n", qPrintable(path));
    // Built even with --no-http; if listen is never called, no client can reach it.
    HttpSide http(state, renderer, behaviour);
    if (!parser.isSet(noHttp)) {
        // Port text is cut to 16 bits: 70000 becomes 4464, and a non-number becomes 0, which lets
        // QTcpServer pick any free port.
        const quint16 ports[] = {quint16(parser.value(commandPort).toUInt()), quint16(parser.value(streamPort).toUInt())};
        // A failed listen is reported but is not fatal, and the serial side keeps running.
        if (http.listen(address, ports[0], ports[1]))
            std::printf("http: %s\n", qPrintable(address.toString()));
        else
            std::fprintf(stderr, "cannot listen on %s ports %d/%d (below 1024 needs root)\n",
                         qPrintable(address.toString()), ports[0], ports[1]);
    }
    // Stdout is fully buffered when piped, so flushing lets a script read the serial path before
    // the event loop starts.
    std::fflush(stdout);
    return app.exec();
}
