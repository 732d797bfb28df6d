#pragma once

#include "modulewire.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// The module's end of a serial line: a pseudo-terminal whose slave side the
// program opens by its /dev/pts path. Decodes every frame the program sends and
// can answer through a script.
class PtyPeer : public QObject
{
    Q_OBJECT
public:
    struct Frame
    {
        uchar cmd;
        QByteArray payload;
    };
    using Script = std::function<void(PtyPeer &peer, const Frame &frame)>;

    PtyPeer();
    ~PtyPeer() override;

    QString portPath() const { return slavePath; }
    void setScript(Script script) { m_script = std::move(script); }

    void send(const QByteArray &bytes);
    void reply(uchar cmd, const QByteArray &payload) { send(ModuleWire::frame(cmd, payload)); }
    // The far end vanishes: the program's reads start failing.
    void hangUp();

    QList<Frame> frames;    // every frame received, in order
    QByteArray raw;         // every byte received

Q_SIGNALS:
    void frameReceived();

private:
    void onReadable();

    int master = -1;
    int slave = -1;
    QString slavePath;
    QSocketNotifier *notifier = nullptr;
    ModuleWire::Reader decoder;
    Script m_script;
};
