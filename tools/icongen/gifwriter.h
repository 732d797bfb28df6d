#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

// Minimal animated GIF89a encoder: one global palette (6x6x6 colour cube plus a
// transparent entry), LZW-compressed frames, endless looping.
class GifWriter
{
public:
    GifWriter(int width, int height, int delayCentiseconds);
    void addFrame(const QImage &frame);
    QByteArray finish();

private:
    static int paletteIndex(QRgb pixel);
    QByteArray lzw(const QVector<quint8> &indices) const;

    int m_width;
    int m_height;
    int m_delay;
    QByteArray m_out;
};
