#pragma once

#include "commandline.h"
#include "recordingsession.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class SerialRevice;
class httpconnect;

// A snapshot or a recording from the command line, with no window: connects
// over the link asked for, waits for pictures, writes the file and reports how
// it went once, through finished().
class HeadlessCapture : public QObject
{
    Q_OBJECT
public:
    // A module just powered takes some seconds to boot, join its network and
    // send; longer than this without a picture means it will not.
    static constexpr int kFirstPictureTimeoutMs = 15000;

    explicit HeadlessCapture(const CommandLine &options, QObject *parent = nullptr);
    ~HeadlessCapture() override;

    void start();

Q_SIGNALS:
    // 0 when the file was written; otherwise `reason` is one line saying why not.
    void finished(int exitCode, const QString &reason);
    void openSerial(const QString &port, int state);
    void sendSerial(uchar cmd, ushort value, ushort retry);

private:
    void startSerial();
    bool startWifi();
    void onPicture(const QByteArray &jpeg);
    void onLinkLost(const QString &why);
    void writeSnapshot(const QByteArray &jpeg);
    void record(const QByteArray &jpeg);
    void endRecording();
    void finish(int exitCode, const QString &reason = QString());
    QString source() const;
    QString nextRecordingPath();

    CommandLine options;
    SerialRevice *serial = nullptr;
    httpconnect *wifi = nullptr;
    QTimer firstPictureTimer;
    QTimer recordTimer;
    QElapsedTimer clock;
    std::unique_ptr<RecordingSession> session;
    int recordingFiles = 0;
    bool done = false;
};
