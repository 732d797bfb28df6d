#pragma once

#include "commandset.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVector>

// The camera module's side of the command set: its settings, its mode, the
// stored Wi-Fi network and the join that follows new credentials. Both links of
// the emulator (and the tests' scripted peers) answer through this one class.
class ModuleState
{
public:
    enum Mode { WifiHttp = Command::WifiHttp, Serial = Command::Serial };

    struct Options
    {
        int mode = Serial;
        QString ssid;             // network stored at start ("" = none)
        int joinPolls = 2;        // status queries answered "not yet joined" per join
        int joinStatus = 5;       // what the join ends in: 5 joined, or 1, 3, 4
        quint32 address = 0x7F000001; // reported by command 33
    };

    ModuleState();
    explicit ModuleState(const Options &options);

    // Answers one command; the reply carries the same code with bit 7 set.
    QByteArray handle(uchar cmd, const QByteArray &payload);
    static uchar replyCode(uchar cmd) { return Command::replyCode(cmd); }

    QByteArray configRecord() const;
    int setting(int code) const { return settings.value(code); }
    int mode() const { return m_mode; }
    QString ssid() const { return storedSsid; }
    QString password() const { return storedPassword; }
    void setJoinStatus(int status) { options.joinStatus = status; }
    QSize frameSize() const;

    static QSize sizeForDatum(int datum);

private:
    void storeCredentials(const QByteArray &payload);

    Options options;
    QVector<qint16> settings;
    int m_mode;
    QString storedSsid;
    QString storedPassword;
    int pollsLeft = 0;
};
