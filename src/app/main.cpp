#include "livedecoder.h"
#include "mainwindow.h"
#include "resources.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    LiveDecoder::keepPictureBuffersInHeap();
    QApplication app(argc, argv);
    Resources::init();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/vistrel.png")));
    auto *window = new MainWindow(nullptr);
    window->setWindowFlags(Qt::FramelessWindowHint);
    window->show();
    const int code = app.exec();
    delete window;
    return code;
}
