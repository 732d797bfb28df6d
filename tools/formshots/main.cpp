// Renders every form of the program into PNG files, so the look can be checked
// on a real display (Xvfb will do) without clicking through the window:
//   formshots OUTPUT_DIR
#include "apppaths.h"
#include "imagedialog.h"
#include "ipdialog.h"
#include "mainwindow.h"
#include "messageboxdialog.h"
#include "wificonfigdialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Saves each form of the program as a PNG in the folder given as the only argument. Settings are
// pointed at a temporary application folder first. The main window is shot with its first tab and
// again with tab index 1. The shots then cover three message boxes, the credentials dialog, the
// address dialog and the picture viewer. Each form is shown, given a few event-processing passes
// to lay out and paint, then grabbed. The viewer is grabbed and closed by a timer, which is
// started before the viewer is shown.
void save(QWidget *w, const QString &dir, const QString &name)
{
    w->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without an output folder, prints usage and exits with status 2.
    if (argc < 2) {
        qCritical("usage: formshots OUTPUT_DIR");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir appDir; // keep the real settings file out of it
    AppPaths::setApplicationDirOverride(appDir.path());

    MainWindow window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    // The slot is called by name through the meta-object, as if its button had been pressed.
    QMetaObject::invokeMethod(&window, "on_bn_openOther_pressed");
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("tw_connect"));
    save(&window, out, QStringLiteral("main-serial"));
    tabs->setCurrentIndex(1);
    save(&window, out, QStringLiteral("main-http"));

    // 38 spaces push the second line to the right, matching how the program lays out this text.
    const QString wait = QStringLiteral("Set to Http Mode\n") + QString(38, QLatin1Char(' ')) + QStringLiteral("Plase Wait");
    MessageBoxDialog waiting, error, warning;
    // Passing false shows each box without blocking, so it can be saved straight away.
    waiting.showLoading(QStringLiteral("Wait"), wait, false);
    save(&waiting, out, QStringLiteral("message-waiting"));
    error.showError(QStringLiteral("Error"), QStringLiteral("Connect FAIL\nAuth Error"), false);
    save(&error, out, QStringLiteral("message-error"));
    warning.showWarning(QStringLiteral("Serial Error"), QStringLiteral("Serial Error \n Error Code 000"), false);
    save(&warning, out, QStringLiteral("message-warning"));

    wifiConfigDialog credentials;
    save(&credentials, out, QStringLiteral("credentials"));
    IPDialog address;
    address.findChild<QLineEdit *>(QStringLiteral("le_ip"))->setText(QStringLiteral("192.168.100.200"));
    save(&address, out, QStringLiteral("address"));

    QPixmap photo(1600, 1200);
    photo.fill(QColor(0x39, 0x3e, 0x46));
    ImageDialog viewer;
    viewer.setAvailableArea(QRect(0, 0, 1366, 768));
    // Started before showPixmap, so the grab and the reject still happen if that call does not
    // return until the dialog closes.
    QTimer::singleShot(200, &viewer, [&] {
        viewer.grab().save(out + QStringLiteral("/viewer.png"));
        viewer.reject();
    });
    viewer.showPixmap(photo);
    // Returns without app.exec(), so no event loop runs after the viewer.
    return 0;
}
