#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do at start. With no arguments: open the
// window as always. --snapshot and --record run without a window.
class CommandLine
{
public:
    enum class Mode { Window, Snapshot, Record, Help, Version, Invalid };
    // The longest recording asked for in one run: a day.
    static constexpr int kMaxSeconds = 24 * 60 * 60;

    // Needs an application object (for the program's name), not a display.
    static CommandLine parse(const QStringList &arguments);

    Mode mode = Mode::Window;
    QString serialPort;
    QString address;
    QString photoDir;
    QString outputFile; // --snapshot or --record
    int seconds = 0;
    QString text; // the help or version text, or what is wrong followed by the usage

    bool runsWithoutWindow() const { return mode != Mode::Window; }
    bool connectsAtStart() const { return !serialPort.isEmpty() || !address.isEmpty(); }
};
