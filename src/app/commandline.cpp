/*
 * Turns the argument list into a CommandLine by deciding its mode and copying the option values.
 * Help and version are answered before any other check, so they win even alongside conflicting
 * options. Every failure returns an Invalid result whose text is the reason, a blank line and the
 * usage. Without --snapshot or --record the mode stays Window, even when --serial, --address or
 * --photo-dir is given.
 */
#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// For example, "--seconds needs a value" becomes that line, a blank line and the full help text.
CommandLine invalid(const QString &why, const QCommandLineParser &parser)
{
    CommandLine result;
    result.mode = CommandLine::Mode::Invalid;
    result.text = why + QStringLiteral("\n\n") + parser.helpText();
    return result;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Live view, settings, photos and recordings for the camera module.\n"
                       "With --snapshot or --record it runs without a window and exits when done:\n"
                       "0 on success, otherwise 1 with the reason on one line of standard error."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Connect over this serial port at start."),
                                    QStringLiteral("port"));
    const QCommandLineOption address(QStringLiteral("address"),
                                     QStringLiteral("Connect over Wi-Fi to this module at start (kept as its address)."),
                                     QStringLiteral("host"));
    const QCommandLineOption photoDir(QStringLiteral("photo-dir"),
                                      QStringLiteral("Keep photos and recordings in this folder for this run."),
                                      QStringLiteral("folder"));
    const QCommandLineOption snapshot(QStringLiteral("snapshot"),
                                      QStringLiteral("Write the first picture, as the module sent it, to this file."),
                                      QStringLiteral("file"));
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Record the live pictures to this video file (Matroska)."),
                                    QStringLiteral("file"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("How long --record records."),
                                     QStringLiteral("n"));
    parser.addOptions({serial, address, photoDir, snapshot, record, seconds});

    // parse, unlike process, returns on an unknown option or a missing value instead of exiting
    // the program, so the caller decides how to report it.
    if (!parser.parse(arguments))
        return invalid(parser.errorText(), parser);
    CommandLine result;
    // addHelpOption returns only the --help option, so --help-all is tested by its name.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.mode = Mode::Help;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.mode = Mode::Version;
        result.text = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
        return result;
    }
    // Only the first unexpected word is named in the message.
    if (!parser.positionalArguments().isEmpty())
        return invalid(QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().constFirst()), parser);
    // Each value option is checked the same way. An option given twice is rejected rather than
    // resolved to its last value. An option set to nothing, as in "--serial=", is rejected rather
    // than read as unset.
    for (const QCommandLineOption *option : {&serial, &address, &photoDir, &snapshot, &record, &seconds}) {
        if (parser.values(*option).size() > 1)
            return invalid(QStringLiteral("--%1 given more than once").arg(option->names().constFirst()), parser);
        if (parser.isSet(*option) && parser.value(*option).isEmpty())
            return invalid(QStringLiteral("--%1 needs a value").arg(option->names().constFirst()), parser);
    }
    // Unset options read as empty strings, which connectsAtStart treats as absent.
    result.serialPort = parser.value(serial);
    result.address = parser.value(address);
    result.photoDir = parser.value(photoDir);
    if (parser.isSet(serial) && parser.isSet(address))
        return invalid(QStringLiteral("Give --serial or --address, not both."), parser);
    if (parser.isSet(snapshot) && parser.isSet(record))
        return invalid(QStringLiteral("Give --snapshot or --record, not both."), parser);
    // The two must appear together: "--record out.mkv" alone fails, as does "--seconds 5" alone.
    if (parser.isSet(seconds) != parser.isSet(record))
        return invalid(QStringLiteral("--record and --seconds go together."), parser);
    if (parser.isSet(snapshot) || parser.isSet(record)) {
        // This relies on the port and address copied just above.
        if (!result.connectsAtStart())
            return invalid(QStringLiteral("--snapshot and --record need --serial or --address."), parser);
        result.mode = parser.isSet(snapshot) ? Mode::Snapshot : Mode::Record;
        // outputFile takes the value of whichever of the two options was given.
        result.outputFile = parser.value(parser.isSet(snapshot) ? snapshot : record);
    }
    if (result.mode == Mode::Record) {
        bool number = false;
        // toInt accepts only a whole number. "10" gives 10, while "1.5" or "ten" leave number
        // false. "0" and 86401 fail the range, since kMaxSeconds is 86400.
        result.seconds = parser.value(seconds).toInt(&number);
        if (!number || result.seconds < 1 || result.seconds > kMaxSeconds)
            return invalid(QStringLiteral("--seconds takes a whole number from 1 to %1.").arg(kMaxSeconds), parser);
    }
    return result;
}
