#pragma once

#include "serialside.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class ModuleState;
class PatternRenderer;
class QTcpSocket;
class QTimer;

// The module's web server: "/config" commands on port 80 and the multipart
// picture stream at "/" on port 81, served while the module is in Wi-Fi mode,
// to at most behaviour.maxStreams clients at once (others get 503).
class HttpSide : public QObject
{
    Q_OBJECT
public:
    HttpSide(ModuleState &state, PatternRenderer &renderer, const Behaviour &behaviour, QObject *parent = nullptr);
    bool listen(const QHostAddress &address, quint16 commandPort = 80, quint16 streamPort = 81);

private:
    void onCommandConnection();
    void onStreamConnection();
    void answerCommand(QTcpSocket *socket);
    void sendPictures();
    void answerStreamRequest(QTcpSocket *socket);

    ModuleState &state;
    PatternRenderer &renderer;
    Behaviour behaviour;
    QTcpServer commandServer;
    QTcpServer streamServer;
    QList<QPointer<QTcpSocket>> streams;
    QTimer *pictureTimer;
    int picturesSent = 0;
};
