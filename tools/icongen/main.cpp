// Draws Vistrel's embedded pictures and application icon.
// Usage: icongen <resources-dir>   (writes icon/icon/* and vistrel.png/.ico)
#include "gifwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace {

// The loading animation uses kAccent, which GifWriter rounds to its colour cube: (0x00,0xAD,0xB5)
// becomes levels 0, 3 and 4, drawn as (0,153,204).
const QColor kAccent(0x00, 0xAD, 0xB5);
const QColor kWhite(255, 255, 255);
const QColor kLight(0xEE, 0xEE, 0xEE);
const QColor kStroke(0xE6, 0xE6, 0xE6);

// Output root from the command line; main sets it before any save call builds a path from it.
QString g_dir;

// Renders one picture onto a transparent ARGB32 canvas of w by h and writes it as PNG under
// icon/icon. draw receives the sizes as qreal so shapes can scale with them. Returns false when
// the PNG write fails, for example if the directory is missing.
bool save(const QString &name, int w, int h, const std::function<void(QPainter &, qreal, qreal)> &draw)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, w, h);
    p.end();
    return img.save(g_dir + "/icon/icon/" + name, "PNG");
}

// Round caps and joins make single points draw as round dots, which drawSignDisc relies on for the
// dot of the exclamation mark.
QPen roundPen(const QColor &c, qreal width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Body and viewfinder bump are joined into one path by simplified, so they fill as a single shape.
void drawCamera(QPainter &p, qreal w, qreal h, const QColor &c)
{
    const QRectF body(w * 0.1, h * 0.3, w * 0.8, h * 0.52);
    QPainterPath path;
    path.addRoundedRect(body, w * 0.08, w * 0.08);
    path.addRect(QRectF(w * 0.34, h * 0.2, w * 0.32, h * 0.12));
    p.fillPath(path.simplified(), c);
    // Clear mode erases whatever the ring covers, cutting a transparent gap between body and lens.
    // SourceOver has to be restored before the lens is filled, or the lens would be erased too.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.5, h * 0.56), w * 0.19, w * 0.19);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(c);
    p.drawEllipse(QPointF(w * 0.5, h * 0.56), w * 0.12, w * 0.12);
}

// Only w is used for both axes, so callers pass square canvases.
void drawSignDisc(QPainter &p, qreal w, const QColor &disc, bool exclamation)
{
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(w * 0.04, w * 0.04, w * 0.92, w * 0.92));
    p.setPen(roundPen(kWhite, w * 0.1));
    if (exclamation) {
        p.drawLine(QPointF(w * 0.5, w * 0.24), QPointF(w * 0.5, w * 0.58));
        p.drawPoint(QPointF(w * 0.5, w * 0.76));
    } else {
        p.drawLine(QPointF(w * 0.32, w * 0.32), QPointF(w * 0.68, w * 0.68));
        p.drawLine(QPointF(w * 0.68, w * 0.32), QPointF(w * 0.32, w * 0.68));
    }
}

void drawSwitch(QPainter &p, qreal w, qreal h, bool on)
{
    const QRectF track(w * 0.05, h * 0.15, w * 0.9, h * 0.7);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(0, 173, 184) : QColor(173, 173, 173));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    p.setBrush(QColor(240, 240, 240));
    const qreal r = track.height() * 0.42;
    // On a 128x80 canvas the track spans x 6.4 to 121.6 with height 56, so the knob of radius
    // 23.52 sits at x 93.6 when on and x 34.4 when off.
    const qreal cx = on ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
    p.drawEllipse(QPointF(cx, h / 2), r, r);
}

// 60 frames at 2 centiseconds each, so one full turn takes 1.2 s. Frame 15 is turned 90 degrees.
QByteArray loadingGif(const QColor &colour, bool dots)
{
    const int size = 240;
    GifWriter gif(size, size, 2);
    for (int frame = 0; frame < 60; ++frame) {
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal turn = frame / 60.0 * 360.0;
        if (dots) {
            for (int i = 0; i < 8; ++i) {
                const qreal a = qDegreesToRadians(turn + i * 45.0);
                QColor c = colour;
                // Alpha rises from 80 to 80 + 7*22 = 234 and the radius from 8 to 18.5 around the
                // ring, so the dots form a fading tail.
                c.setAlpha(80 + i * 22);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawEllipse(QPointF(120 + 80 * qCos(a), 120 + 80 * qSin(a)), 8 + i * 1.5, 8 + i * 1.5);
            }
        } else {
            p.setPen(roundPen(QColor(57, 62, 70), 22));
            p.drawEllipse(QPointF(120, 120), 85, 85);
            p.setPen(roundPen(colour, 22));
            // Qt arc angles are in sixteenths of a degree. A 100 degree arc starts at -turn, so it
            // sweeps once around the grey ring over the 60 frames.
            p.drawArc(QRectF(35, 35, 170, 170), int(-turn * 16), 100 * 16);
        }
        p.end();
        gif.addFrame(img);
    }
    return gif.finish();
}

// True only if the file opens and every byte is written.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Concentric discs on a 256x256 canvas with a small light highlight disc; the same image feeds
// both the PNG and the ICO.
QImage appIcon()
{
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xDD, 0xDD, 0xDD));
    p.drawEllipse(QRectF(8, 8, 240, 240));
    p.setBrush(QColor(0x22, 0x28, 0x31));
    p.drawEllipse(QRectF(36, 36, 184, 184));
    p.setBrush(QColor(0x1E, 0x90, 0xD6));
    p.drawEllipse(QRectF(76, 76, 104, 104));
    p.setBrush(QColor(0x22, 0x28, 0x31));
    p.drawEllipse(QRectF(106, 106, 44, 44));
    p.setBrush(QColor(0xEE, 0xEE, 0xEE));
    p.drawEllipse(QRectF(136, 92, 18, 18));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QGuiApplication is built so no display is needed; it overrides any value already
    // in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        qCritical("usage: icongen <resources-dir>");
        return 2;
    }
    g_dir = QString::fromLocal8Bit(argv[1]);
    // Creates the nested directory first, because save and writeFile do not create it.
    QDir().mkpath(g_dir + "/icon/icon");
    // &= does not short-circuit, so every picture is attempted even after a failure; exit status 1
    // then reports that at least one write failed.
    bool ok = true;

    ok &= save("USB.png", 160, 128, [](QPainter &p, qreal w, qreal h) {
        p.setPen(roundPen(kWhite, 8));
        p.setBrush(Qt::NoBrush);
        const qreal cx = w / 2;
        p.drawLine(QPointF(cx, h * 0.12), QPointF(cx, h * 0.86));
        p.drawLine(QPointF(cx, h * 0.62), QPointF(cx - 34, h * 0.44));
        p.drawLine(QPointF(cx - 34, h * 0.44), QPointF(cx - 34, h * 0.34));
        p.drawLine(QPointF(cx, h * 0.52), QPointF(cx + 34, h * 0.36));
        p.drawLine(QPointF(cx + 34, h * 0.36), QPointF(cx + 34, h * 0.28));
        p.setBrush(kWhite);
        p.setPen(Qt::NoPen);
        QPolygonF arrow({QPointF(cx, h * 0.04), QPointF(cx - 12, h * 0.2), QPointF(cx + 12, h * 0.2)});
        p.drawPolygon(arrow);
        p.drawEllipse(QPointF(cx - 34, h * 0.3), 9, 9);
        p.drawRect(QRectF(cx + 26, h * 0.18, 16, 14));
        p.drawEllipse(QPointF(cx, h * 0.88), 12, 12);
    });
    // Three arcs of radius 42, 84 and 126 around (100,156), each running from 45 to 135 degrees,
    // above a dot at the same centre.
    ok &= save("wifi.png", 200, 200, [](QPainter &p, qreal w, qreal h) {
        p.setPen(roundPen(kWhite, 16));
        for (int i = 1; i <= 3; ++i) {
            const qreal r = i * 42.0;
            p.drawArc(QRectF(w / 2 - r, h * 0.78 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(w / 2, h * 0.78), 12, 12);
    });
    ok &= save("photo_w.png", 128, 128, [](QPainter &p, qreal w, qreal h) { drawCamera(p, w, h, kLight); });
    ok &= save("photo.png", 128, 128, [](QPainter &p, qreal w, qreal h) { drawCamera(p, w, h, kAccent); });
    ok &= save("phototimer.png", 128, 128, [](QPainter &p, qreal w, qreal h) {
        drawCamera(p, w, h, kAccent);
        p.setPen(roundPen(kAccent, 5));
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(w * 0.8, h * 0.22), 20, 20);
        p.drawLine(QPointF(w * 0.8, h * 0.22), QPointF(w * 0.8, h * 0.22 - 12));
        p.drawLine(QPointF(w * 0.8, h * 0.22), QPointF(w * 0.8 + 9, h * 0.22));
    });
    ok &= save("timer_icon.png", 64, 64, [](QPainter &p, qreal w, qreal h) {
        p.setPen(roundPen(kStroke, 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(w / 2, h * 0.56), 22, 22);
        p.drawLine(QPointF(w / 2 - 6, h * 0.08), QPointF(w / 2 + 6, h * 0.08));
        p.drawLine(QPointF(w / 2, h * 0.08), QPointF(w / 2, h * 0.56 - 22));
        p.drawLine(QPointF(w / 2, h * 0.56), QPointF(w / 2 + 10, h * 0.56 - 10));
    });
    // Clear mode cuts the label and shutter openings out of the filled disk, and then a small tab
    // is painted back into the top opening.
    ok &= save("save.png", 64, 64, [](QPainter &p, qreal, qreal) {
        QPainterPath disk;
        disk.moveTo(8, 8);
        disk.lineTo(46, 8);
        disk.lineTo(56, 18);
        disk.lineTo(56, 56);
        disk.lineTo(8, 56);
        disk.closeSubpath();
        p.fillPath(disk, kStroke);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(QRectF(16, 8, 24, 14), Qt::black);
        p.fillRect(QRectF(14, 34, 36, 22), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillRect(QRectF(32, 11, 5, 8), kStroke);
    });
    ok &= save("no.png", 128, 128, [](QPainter &p, qreal w, qreal h) {
        p.setPen(roundPen(kWhite, 14));
        p.drawLine(QPointF(w * 0.25, h * 0.25), QPointF(w * 0.75, h * 0.75));
        p.drawLine(QPointF(w * 0.75, h * 0.25), QPointF(w * 0.25, h * 0.75));
    });
    ok &= save("setting.png", 138, 128, [](QPainter &p, qreal w, qreal h) {
        QPainterPath gear;
        const QPointF c(w / 2, h / 2);
        // Sixteen steps of 22.5 degrees alternate between radius 56 and 44. Each step draws a
        // straight edge at one radius, and the lineTo into the next step forms the radial edge,
        // which gives 8 teeth.
        for (int i = 0; i < 16; ++i) {
            const qreal a0 = qDegreesToRadians(i * 22.5);
            const qreal r = (i % 2 == 0) ? 56 : 44;
            const qreal a1 = qDegreesToRadians(i * 22.5 + 22.5);
            const QPointF p0 = c + QPointF(r * qCos(a0), r * qSin(a0));
            const QPointF p1 = c + QPointF(r * qCos(a1), r * qSin(a1));
            if (i == 0)
                gear.moveTo(p0);
            else
                gear.lineTo(p0);
            gear.lineTo(p1);
        }
        gear.closeSubpath();
        p.setPen(roundPen(Qt::black, 7));
        p.setBrush(Qt::NoBrush);
        p.drawPath(gear);
        p.drawEllipse(c, 18, 18);
    });
    ok &= save("Warring.png", 200, 200, [](QPainter &p, qreal w, qreal) { drawSignDisc(p, w, QColor(0xF9, 0xD6, 0x5D), true); });
    ok &= save("error.png", 200, 200, [](QPainter &p, qreal w, qreal) { drawSignDisc(p, w, QColor(0xFE, 0x6D, 0x68), false); });
    ok &= save("switch-on.png", 128, 80, [](QPainter &p, qreal w, qreal h) { drawSwitch(p, w, h, true); });
    ok &= save("switch-off.png", 128, 80, [](QPainter &p, qreal w, qreal h) { drawSwitch(p, w, h, false); });
    ok &= save("disconnect.png", 128, 128, [](QPainter &p, qreal, qreal) {
        p.setPen(roundPen(kWhite, 10));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(14, 44, 40, 40), 12, 12);
        p.drawRoundedRect(QRectF(74, 44, 40, 40), 12, 12);
        p.drawLine(QPointF(54, 64), QPointF(58, 64));
        p.drawLine(QPointF(70, 64), QPointF(74, 64));
        p.drawLine(QPointF(60, 20), QPointF(54, 34));
        p.drawLine(QPointF(68, 108), QPointF(74, 94));
    });
    // Two GIF files: the arc spinner and the ring of dots, both in kAccent.
    ok &= writeFile(g_dir + "/icon/icon/loading (1).gif", loadingGif(kAccent, false));
    ok &= writeFile(g_dir + "/icon/icon/loading.gif", loadingGif(kAccent, true));

    const QImage icon = appIcon();
    // Both formats are written from the same image, and their results join ok like the pictures
    // do.
    ok &= icon.save(g_dir + "/vistrel.png", "PNG");
    ok &= icon.save(g_dir + "/vistrel.ico", "ICO");
    return ok ? 0 : 1;
}
