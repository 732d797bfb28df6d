#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

// Reads a video file back with libavformat, for checking what was recorded.
struct VideoProbe
{
    struct Packet
    {
        QByteArray bytes;
        qint64 ms;
    };

    bool opened = false;
    QString codec; // libavcodec's name, e.g. "mjpeg"
    QSize size;
    QList<Packet> packets;

    static VideoProbe read(const QString &path);
};
