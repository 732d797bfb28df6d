/*
 * GUI-side test helpers built on timers and the application's override hooks. A fixture points the
 * application directory at a temporary one for its lifetime. A modal closer and a text recorder
 * poll every 20 ms and act only while the test runs the event loop. The rest holds the test port
 * pair and picks or opens a serial port in the panel.
 */
#include "httpconnect.h"
#include "testsupport.h"
#include "apppaths.h"
#include "clickedcombobox.h"
#include "serialconnect.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDialog>
#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QWidget>

AppDirFixture::AppDirFixture()
{
    AppPaths::setApplicationDirOverride(dir.path());
}

AppDirFixture::~AppDirFixture()
{
    // Passes an empty path here, before the member directory is destroyed and removed.
    AppPaths::setApplicationDirOverride(QString());
}

struct ModalCloser::Private
{
    QTimer timer;
    std::function<void(QWidget *)> onDialog;
    int seen = 0;
};

ModalCloser::ModalCloser(std::function<void(QWidget *)> onDialog)
    : d(new Private)
{
    d->onDialog = std::move(onDialog);
    QObject::connect(&d->timer, &QTimer::timeout, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Counts each tick that finds a modal widget, including one that survived an earlier tick.
        ++d->seen;
        // The guard matters because the callback may close or delete the dialog; it is closed here
        // only if it still exists and is visible.
        QPointer<QWidget> guard(modal);
        if (d->onDialog)
            d->onDialog(modal);
        if (guard && guard->isVisible())
            guard->close();
    });
    d->timer.start(20);
}

ModalCloser::~ModalCloser()
{
    delete d;
}

int ModalCloser::seen() const
{
    return d->seen;
}

struct TextRecorder::Private
{
    QTimer timer;
    QStringList texts;
};

TextRecorder::TextRecorder(std::function<QString()> read)
    : d(new Private)
{
    QObject::connect(&d->timer, &QTimer::timeout, [this, read] {
        const QString text = read();
        // Only a change from the last sample is added: samples "A", "A", "B", "A" record A, B, A.
        if (d->texts.isEmpty() || d->texts.last() != text)
            d->texts << text;
    });
    d->timer.start(20);
}

TextRecorder::~TextRecorder()
{
    delete d;
}

const QStringList &TextRecorder::texts() const
{
    return d->texts;
}

namespace TestPorts {

void use()
{
    httpconnect::setPortsOverride(command, stream);
}

QStringList emulatorArgs()
{
    return {QStringLiteral("--command-port"), QString::number(command), QStringLiteral("--stream-port"),
            QString::number(stream)};
}

} // namespace TestPorts


void selectSerialPort(SerialConnect *panel, const QString &path)
{
    auto *ports = panel->findChild<ClickedComboBox *>("cb_serial");
    ports->addItem(path);
    ports->setCurrentIndex(ports->count() - 1);
}

bool openSerialPort(SerialConnect *panel, const QString &path)
{
    // The port is added to the list first so the connect press opens that path.
    selectSerialPort(panel, path);
    QTest::mousePress(panel->findChild<QPushButton *>("bn_connect"), Qt::LeftButton);
    // Waits up to 5 s, running events, for the panel to report the port open.
    return QTest::qWaitFor([panel] { return panel->serialOpen; }, 5000);
}
