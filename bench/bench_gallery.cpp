// Filling the gallery from 300 UXGA photos: the window's start-up (scaled
// decoding) against full-size decoding plus smooth scaling of the same files.
#include "apppaths.h"
#include "mainwindow.h"
#include "photogallery.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Each photo is a gradient with 40 squares of 100 px. Colours and positions shift with i so the
// files differ, and the modulo 1500 and 1100 keep every square inside 1600 x 1200. The two numeric
// fields of a name are i / 60 and i % 60: i = 75 gives 01 and 15.
void makePhotos(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QImage image(1600, 1200, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 1600, 1200);
        g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 180, 220));
        g.setColorAt(1, QColor::fromHsv((i * 91) % 360, 200, 90));
        p.fillRect(image.rect(), g);
        for (int k = 0; k < 40; ++k)
            p.fillRect((k * 97 + i * 13) % 1500, (k * 61 + i * 7) % 1100, 100, 100,
                       QColor::fromHsv((k * 53) % 360, 255, 255));
        p.end();
        const QString name = QStringLiteral("2024_01_01_10_%1_%2_000.jpg")
                                 .arg(i / 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        image.save(folder + "/" + name, "JPG", 85);
    }
}

// Loads every scanned file at full size, then thumbnails it. It returns 0 when no thumbnail was
// made, which drives the ratio in main to 0.
double fullDecodeSeconds(const QString &folder)
{
    QElapsedTimer t;
    t.start();
    int made = 0;
    for (const PhotoGallery::Entry &e : PhotoGallery::scan(folder)) {
        const QPixmap full(e.path);
        made += PhotoGallery::thumbnail(full).isNull() ? 0 : 1;
    }
    return made ? t.nsecsElapsed() / 1e9 : 0;
}

// The item count is read straight after construction. Without a pending load, the time covers
// construction only. The lookup depends on the object name "listWidget" given by MainWindowForm.
double windowStartSeconds(int &items)
{
    QElapsedTimer t;
    t.start();
    MainWindow w;
    items = w.findChild<QListWidget *>("listWidget")->count();
    if (w.galleryLoading()) { // icons arrive from worker threads: wait for the last
        QEventLoop loop;
        QObject::connect(&w, &MainWindow::galleryLoaded, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is built so the window runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    AppPaths::setApplicationDirOverride(dir.path());
    // An argument that is not a number converts to 0 photos.
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    std::printf("generating %d photos of 1600x1200...\n", count);
    makePhotos(dir.path() + "/image", count);
    qInstallMessageHandler(quiet);
    double baseline = 1e9, window = 1e9;
    int items = 0;
    for (int round = 0; round < 3; ++round) {
        baseline = qMin(baseline, fullDecodeSeconds(dir.path() + "/image"));
        window = qMin(window, windowStartSeconds(items));
    }
    // A full-decode baseline of 8 s against a 2 s window start gives 4.0, which meets the target.
    const double ratio = baseline / window;
    std::printf("%d photos: window start until every icon %.2f s, full decode + smooth scale %.2f s, speed-up %.1fx  [target >= 4: %s]\n",
                items, window, baseline, ratio, ratio >= 4 ? "met" : "MISSED");
    return 0;
}
