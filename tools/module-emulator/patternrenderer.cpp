/*
 * Produces the emulator's pictures. render paints a gradient, colour bars, a moving disc, a
 * caption with the frame number and clock time, and a cached grain overlay at the requested size.
 * applySettings then tints, greys and mirrors that image according to the module's brightness,
 * contrast, saturation and flip settings. nextJpeg encodes the result at a quality mapped from the
 * module's quality setting. Each nextJpeg call advances the frame counter that drives the disc's
 * motion and the caption.
 */
#include "patternrenderer.h"
#include "modulestate.h"
#include "commandset.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QRandomGenerator>
#include <QtMath>


QByteArray PatternRenderer::nextJpeg(const ModuleState &state)
{
    // The counter advances before rendering, so the first picture is #1.
    ++frame;
    const QImage image = applySettings(render(state.frameSize()), state);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", jpegQuality(state.setting(Command::Quality)));
    return bytes;
}

QImage PatternRenderer::render(const QSize &size) const
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = size.width(), h = size.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(30, 60, 110));
    sky.setColorAt(1, QColor(200, 150, 90));
    p.fillRect(image.rect(), sky);
    // Colour bars along the bottom make mirror, flip and saturation visible.
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    for (int i = 0; i < 7; ++i)
        p.fillRect(i * w / 7, h * 3 / 4, w / 7 + 1, h / 4, bars[i]);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = frame / 10.0;
    // t grows by 0.1 per frame. The disc swings ±35% of the width around the centre, and ±20% of
    // the height around 40% down at 1.7 times the rate, so its path does not repeat simply.
    const QPointF ball(w / 2 + w * 0.35 * qCos(t), h * 0.4 + h * 0.2 * qSin(t * 1.7));
    p.setBrush(QColor(0, 173, 181));
    p.setPen(QPen(Qt::white, qMax(1, h / 100)));
    p.drawEllipse(ball, h / 10.0, h / 10.0);
    QFont font;
    font.setPixelSize(qMax(8, h / 14));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(w / 40, h / 40, w, h / 6), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("EMULATOR  #%1\n%2").arg(frame).arg(QTime::currentTime().toString("hh:mm:ss.zzz")));
    // Sensor grain, so pictures are as large as a camera's (a UXGA one takes
    // most of a second on the serial line, as on the real module).
    p.setRenderHint(QPainter::Antialiasing, false);
    // The overlay is drawn with antialiasing off, so each grain pixel lands on exactly one image
    // pixel.
    p.drawImage(0, 0, grain(size));
    return image;
}

const QImage &PatternRenderer::grain(const QSize &size) const
{
    // The grain is rebuilt only when the size changes; the fixed seed makes it identical on every
    // rebuild.
    if (grainCache.size() != size) {
        QRandomGenerator rng(7);
        grainCache = QImage(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(grainCache.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const int v = int(rng.bounded(256));
                // An alpha of 3 out of 255 keeps each grain pixel faint; the colour is
                // premultiplied to match the cache's format.
                line[x] = qPremultiply(qRgba(v, v, v, 3));
            }
        }
    }
    return grainCache;
}

QImage PatternRenderer::applySettings(QImage image, const ModuleState &state)
{
    QPainter p(&image);
    const int brightness = state.setting(Command::Brightness);
    // Each brightness step adds alpha 40 of white (positive) or black (negative), capped at 255;
    // for example, -2 gives black at alpha 80.
    if (brightness != 0)
        p.fillRect(image.rect(), QColor(brightness > 0 ? 255 : 0, brightness > 0 ? 255 : 0,
                                        brightness > 0 ? 255 : 0, qMin(255, qAbs(brightness) * 40)));
    const int contrast = state.setting(Command::Contrast);
    // Only negative contrast has an effect: a grey wash at alpha 50 per step.
    if (contrast < 0)
        p.fillRect(image.rect(), QColor(128, 128, 128, qMin(255, -contrast * 50)));
    const int saturation = state.setting(Command::Saturation);
    // Negative saturation blends in a greyscale copy at a quarter opacity per step, so -2 gives
    // 50% and -4 or lower gives full grey.
    if (saturation < 0) {
        p.setOpacity(qMin(1.0, -saturation / 4.0));
        p.drawImage(0, 0, image.convertToFormat(QImage::Format_Grayscale8));
    }
    p.end();
    // Mirroring runs after the painter has ended, on the finished image.
    return image.mirrored(state.setting(Command::HMirror) == 1, state.setting(Command::VFlip) == 1);
}

int PatternRenderer::jpegQuality(int setting)
{
    // The module's scale runs the other way: 15 is its best, 63 its worst.
    const int clamped = qBound(10, setting, 63);
    // Maps 10..63 linearly onto 95..10 with integer division; for example, 12 gives 95 - 170/53 =
    // 92, and 63 gives 10.
    return qBound(5, 95 - (clamped - 10) * 85 / 53, 95);
}
