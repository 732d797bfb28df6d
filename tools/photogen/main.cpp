// Draws the project's own photo-like test pictures: a landscape with soft
// shapes and sensor-like grain, so that JPEG sizes and decode costs resemble a
// camera's. Deterministic: the same files every run.
//   photogen OUTPUT_DIR   writes uxga-1600x1200.jpg, vga-640x480.jpg, qvga-320x240.jpg
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// One generator, seeded once, makes every random choice in a fixed order, so the same seed and
// size always give the same pixels; adding, removing or reordering a draw changes everything drawn
// after it.
QImage landscape(const QSize &size, quint32 seed)
{
    QRandomGenerator rng(seed);
    const qreal w = size.width(), h = size.height();
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, QColor(58, 110, 180));
    sky.setColorAt(1, QColor(230, 200, 170));
    p.fillRect(image.rect(), sky);

    // Clouds and distant lights: many soft discs.
    for (int i = 0; i < 60; ++i) {
        // The discs stay in the top 55% of the height, with radii of 2–10% of the width, and are
        // drawn squashed to 60% of that height.
        const QPointF c(rng.bounded(w), rng.bounded(h * 0.55));
        const qreal r = (0.02 + rng.bounded(0.08)) * w;
        QRadialGradient g(c, r);
        g.setColorAt(0, QColor(255, 255, 255, 90 + rng.bounded(100)));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, r, r * 0.6);
    }
    // Three ranges of hills, nearer ones darker and greener.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill(QPointF(0, h));
        // The three ridges sit at 45%, 60% and 75% of the height; each is 41 points, each rising
        // up to 12% of the height above its base.
        const qreal base = h * (0.45 + 0.15 * layer);
        for (int x = 0; x <= 40; ++x)
            hill.lineTo(w * x / 40, base - rng.bounded(h * 0.12));
        hill.lineTo(w, h);
        // The gradient starts at the highest point a ridge can reach, so every ridge's top takes
        // the lighter colour.
        QLinearGradient g(0, base - h * 0.12, 0, h);
        g.setColorAt(0, QColor(70 - 20 * layer, 120 - 15 * layer, 80 - 20 * layer));
        g.setColorAt(1, QColor(20, 40 - 5 * layer, 25));
        p.fillPath(hill, g);
    }
    // Foreground detail: grass strokes.
    for (int i = 0; i < int(w * 2); ++i) {
        const QPointF root(rng.bounded(w), h * 0.8 + rng.bounded(h * 0.2));
        p.setPen(QPen(QColor(30 + rng.bounded(60), 70 + rng.bounded(90), 30 + rng.bounded(40)), 1 + w / 800));
        p.drawLine(root, root + QPointF(rng.bounded(w * 0.01) - w * 0.005, -rng.bounded(h * 0.05)));
    }
    p.end();

    // Sensor grain.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The same offset, from -6 to +6, is added to all three channels, clamped to 0..255,
            // so the grain stays colourless.
            const int n = int(rng.bounded(13)) - 6;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Defaults to offscreen so the tool runs without a display; a platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is built before the argument check because it removes Qt's own options from
    // argc and argv.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: photogen OUTPUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // If mkpath fails, the failure shows up as a save error below.
    QDir().mkpath(dir);
    const struct { const char *name; QSize size; } pictures[] = {
        {"uxga-1600x1200.jpg", {1600, 1200}}, {"vga-640x480.jpg", {640, 480}}, {"qvga-320x240.jpg", {320, 240}}};
    for (const auto &picture : pictures) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(picture.name);
        // Every size uses the same seed and quality 80. The first failed save exits with status 1,
        // leaving any earlier files written.
        if (!landscape(picture.size, 20261216).save(path, "JPEG", 80)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
