#include "mainwindow.h"
#include "apppaths.h"
#include "clickbtn.h"
#include "httpconnect.h"
#include "imagedialog.h"
#include "ipdialog.h"
#include "mainwindowform.h"
#include "nofocusframedelegate.h"
#include "photogallery.h"
#include "resources.h"
#include "serialconnect.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QtConcurrent>
#include <QtEndian>

namespace {

enum Command : uchar {
    CMD_FRAME_SIZE = 1,
    CMD_QUALITY = 2,
    CMD_CONTRAST = 3,
    CMD_BRIGHTNESS = 4,
    CMD_SATURATION = 5,
    CMD_GAIN = 6,
    CMD_AWB = 8,
    CMD_AGC = 9,
    CMD_AEC_DSP = 10,
    CMD_HMIRROR = 11,
    CMD_VFLIP = 12,
    CMD_EFFECT = 22,
    CMD_AE_LEVEL = 24,
    CMD_SET_MODE = 26,
    CMD_GET_MODE = 27,
    CMD_SAVE = 28,
    CMD_GET_CONFIG = 29,
    CMD_WIFI_CONFIG = 31,
    CMD_GET_SSID = 32,
    CMD_GET_IP = 33,
    CMD_WIFI_STATUS = 34,
    CMD_PARK = 37,
    CMD_CREDENTIALS_DONE = 38,
};

constexpr int kConfigRecordSize = 50;
constexpr int kClosedWidth = 980;
constexpr int kOpenWidth = 1230;
constexpr int kGalleryRole = Qt::UserRole + 1;

const char kKeyImagePath[] = "imagePath";
const char kKeyPanelState[] = "photoDialogState";
const char kKeyDeviceIp[] = "DeviceIP";

struct ListItem
{
    const char *text;
    int datum;
};

const ListItem kFrameSizes[] = {
    {"UXGA(1600x1200)", 13}, {"SXGA(1280x1024)", 12}, {"XGA(1024x768)", 10},
    {"SVGA(800x600)", 9},    {"VGA(640x480)", 8},     {"CIF(400x296)", 6},
    {"QVGA(320x240)", 5},    {"HQVGA(240x176)", 3},   {"QQVGA(160x120)", 1},
};

const char *const kEffects[] = {"negative", "black and white", "greenish", "reddish", "blue", "retro"};

QString waitText(const char *firstLine)
{
    return QString::fromLatin1(firstLine) + QLatin1Char('\n') + QString(38, QLatin1Char(' ')) +
           QStringLiteral("Plase Wait");
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new MainWindowForm), messageBox(nullptr)
{
    Resources::init();
    ui->setupUi(this);

    httpPanel = new httpconnect(this);
    serialPanel = new SerialConnect(this);

    ui->lab_connectMode->hide();
    ui->lab_connectMode_2->hide();

    fpsTimer = new QTimer(this);
    fpsTimer->start(1000);
    connect(fpsTimer, &QTimer::timeout, this, &MainWindow::latchFrameRate);

    ui->le_timer->setValidator(new QIntValidator(0, 86400, this));

    connect(httpPanel, &httpconnect::sendImage, this, &MainWindow::showFrame);
    connect(serialPanel, &SerialConnect::sendImage, this, &MainWindow::showFrame);
    connect(serialPanel, &SerialConnect::sendArray, this, &MainWindow::anaCMDData);
    connect(serialPanel, &SerialConnect::sendSerialConnecting, this, [this] { flowState = Discovering; });
    connect(httpPanel, &httpconnect::sendArray, this, &MainWindow::anaCMDData);

    ui->listWidget->clear();
    ui->listWidget->setIconSize(QSize(50, 50));

    settings = new QSettings(AppPaths::dataDir() + QStringLiteral("/system.ini"), QSettings::IniFormat, this);
    establishPhotoFolder();
    loadGallery();
    if (settings->contains(kKeyDeviceIp))
        httpPanel->setDeviceAddress(settings->value(kKeyDeviceIp).toString(), false);
    if (settings->contains(kKeyPanelState)) {
        photoPanelOpen = settings->value(kKeyPanelState).toBool();
        applyPhotoPanel(photoPanelOpen);
    } else {
        applyPhotoPanel(false);
        settings->setValue(kKeyPanelState, false);
    }
    ui->le_SavePath->setText(savePath);

    while (ui->tw_connect->count() > 0) {
        QWidget *page = ui->tw_connect->widget(0);
        ui->tw_connect->removeTab(0);
        if (page != serialPanel && page != httpPanel)
            page->deleteLater();
    }
    ui->tw_connect->addTab(serialPanel, QStringLiteral("SERIAL"));
    ui->tw_connect->addTab(httpPanel, QStringLiteral("HTTP"));
    ui->tw_connect->setCurrentIndex(0);

    fillLists();

    toggleButtons.insert(CMD_AWB, ui->bn_AWB);
    toggleButtons.insert(CMD_AEC_DSP, ui->bn_AECDsp);
    toggleButtons.insert(CMD_AGC, ui->bn_AGC);
    toggleButtons.insert(CMD_HMIRROR, ui->bn_HMirror);
    toggleButtons.insert(CMD_VFLIP, ui->bn_VFlip);
    connectToggleSwitches();

    captureTimer = new QTimer(this);
    ui->bn_timer->setEnabled(false);
    ui->bn_photo->setEnabled(false);
    connect(captureTimer, &QTimer::timeout, this, &MainWindow::captureTick);
}

MainWindow::~MainWindow()
{
    thumbnailWatcher.cancel();
    thumbnailWatcher.waitForFinished();
    settings->sync();
    delete ui;
}

void MainWindow::establishPhotoFolder()
{
    if (settings->contains(kKeyImagePath)) {
        savePath = settings->value(kKeyImagePath).toString();
        return;
    }
    QDir dir(AppPaths::dataDir());
    if (!dir.exists(QStringLiteral("image")))
        dir.mkdir(QStringLiteral("image"));
    dir.cd(QStringLiteral("image"));
    savePath = dir.path();
    settings->setValue(kKeyImagePath, savePath);
}

void MainWindow::installListView(QComboBox *combo)
{
    auto *list = new QListWidget(this);
    list->setItemDelegate(new NoFocusFrameDelegate(this));
    combo->setModel(list->model());
    combo->setView(list);
}

void MainWindow::fillLists()
{
    installListView(ui->cb_FrameSize);
    for (const ListItem &item : kFrameSizes)
        ui->cb_FrameSize->addItem(QString::fromLatin1(item.text), item.datum);

    installListView(ui->comboBox_2);
    for (const char *effect : kEffects)
        ui->comboBox_2->addItem(QString::fromLatin1(effect));
    ui->comboBox_2->setCurrentIndex(0);

    installListView(ui->cb_connectMode);
    ui->cb_connectMode->addItem(QIcon(Resources::icon(QStringLiteral("wifi.png"))),
                                QStringLiteral("Wifi-Http"), 0);
    ui->cb_connectMode->addItem(QIcon(Resources::icon(QStringLiteral("USB.png"))),
                                QStringLiteral("Serial"), 1);
    ui->cb_connectMode->setCurrentIndex(1);
}

void MainWindow::connectToggleSwitches()
{
    for (auto it = toggleButtons.constBegin(); it != toggleButtons.constEnd(); ++it) {
        qInfo("set cmd %d", it.key());
        it.value()->commandCode = it.key();
        connect(it.value(), &clickBtn::clickedCmd, this, &MainWindow::sendBtnCmdState);
    }
}

// --- commands -----------------------------------------------------------------

void MainWindow::sendCMD(uchar cmd, short value, ushort retry)
{
    if (serialPanel->serialOpen) {
        qDebug("sendCMD");
        Q_EMIT serialPanel->sendDataToDevice(cmd, value, retry);
        return;
    }
    httpPanel->sendHttpData(cmd, value);
}

void MainWindow::on_cb_FrameSize_currentIndexChanged(int index)
{
    const QVariant datum = ui->cb_FrameSize->itemData(index);
    const short value = short(datum.isValid() ? datum.toInt() % 256 : 0);
    sendCMD(CMD_FRAME_SIZE, value, 10);
    httpPanel->sendHttpData(CMD_FRAME_SIZE, value);
}

void MainWindow::on_hs_Quality_sliderReleased() { sendCMD(CMD_QUALITY, short(ui->hs_Quality->value()), 10); }
void MainWindow::on_hs_Brightness_sliderReleased() { sendCMD(CMD_BRIGHTNESS, short(ui->hs_Brightness->value()), 10); }
void MainWindow::on_hs_Contrast_sliderReleased() { sendCMD(CMD_CONTRAST, short(ui->hs_Contrast->value()), 10); }
void MainWindow::on_hs_Saturation_sliderReleased() { sendCMD(CMD_SATURATION, short(ui->hs_Saturation->value()), 10); }
void MainWindow::on_hs_AELevel_sliderReleased() { sendCMD(CMD_AE_LEVEL, short(ui->hs_AELevel->value()), 10); }
void MainWindow::on_hs_Gain_sliderReleased() { sendCMD(CMD_GAIN, short(ui->hs_Gain->value()), 10); }

// Values are sent on release only; moving a slider otherwise sends nothing.
void MainWindow::on_hs_Brightness_valueChanged(int) {}
void MainWindow::on_hs_Quality_valueChanged(int) {}
void MainWindow::on_hs_Contrast_valueChanged(int) {}
void MainWindow::on_hs_Saturation_valueChanged(int) {}
void MainWindow::on_hs_AELevel_valueChanged(int) {}
void MainWindow::on_hs_Gain_valueChanged(int) {}

void MainWindow::on_comboBox_2_currentIndexChanged(int index)
{
    sendCMD(CMD_EFFECT, short(index), 10);
}

void MainWindow::on_bn_photo_3_pressed()
{
    sendCMD(CMD_SAVE, 0, 10);
}

void MainWindow::on_bn_photo_3_clicked() {}

void MainWindow::sendBtnCmdState(uchar cmd, bool state)
{
    sendCMD(cmd, state ? 1 : 0, 10);
    qInfo(state ? "send cmd %d - true" : "send cmd %d - false", cmd);
}

void MainWindow::on_cb_connectMode_currentIndexChanged(int index)
{
    if (flowState == Discovering)
        return;
    const int mode = ui->cb_connectMode->currentData().toInt();
    qInfo("Change Mode %d", mode);
    QString text;
    if (index != 0) {
        flowState = SwitchingToSerial;
        sendCMD(CMD_SET_MODE, short(mode), 3);
        text = waitText("Set to Serial Mode");
    } else {
        flowState = SwitchingToHttp;
        sendCMD(CMD_GET_SSID, short(mode), 3);
        text = waitText("Set to Http Mode");
    }
    messageBox.showLoading(QStringLiteral("Wait"), text, false);
}

// --- replies and the connection flow --------------------------------------------

void MainWindow::anaCMDData(uchar cmd, const QByteArray &dataArray)
{
    switch (cmd) {
    case CMD_SET_MODE:
        qInfo("Set Device Mode");
        sendCMD(CMD_GET_MODE, 0, 100);
        break;
    case CMD_GET_MODE:
        qDebug() << "Device Mode" << dataArray;
        applyDeviceMode(dataArray.isEmpty() ? 0 : int(qint8(dataArray.at(0))));
        break;
    case CMD_GET_CONFIG:
        qDebug() << "ConfigFromDataArray" << dataArray;
        setConfigFromDataArray(dataArray);
        break;
    case CMD_WIFI_CONFIG:
        if (flowState == Discovering || flowState == SwitchingToHttp)
            sendCMD(CMD_GET_SSID, 0, 10);
        sendCMD(CMD_CREDENTIALS_DONE, 0, 10);
        break;
    case CMD_GET_SSID:
        handleSsidReply(dataArray);
        break;
    case CMD_GET_IP:
        handleAddressReply(dataArray);
        break;
    case CMD_WIFI_STATUS:
        handleWifiStatus(dataArray);
        break;
    case CMD_PARK:
        flowState = Parked;
        break;
    default:
        break;
    }
}

void MainWindow::handleSsidReply(const QByteArray &dataArray)
{
    const int zero = dataArray.indexOf('\0');
    const QString ssid = QString::fromLatin1(zero < 0 ? dataArray : dataArray.left(zero));
    qDebug() << "WIFI SSID" << ssid;
    if (dataArray.size() == 1) {
        serialPanel->configureWifi(); // the module holds no network yet
        return;
    }
    httpPanel->setSsidText(ssid);
    if (flowState == Discovering)
        sendCMD(CMD_WIFI_STATUS, 0, 100);
    else if (flowState == SwitchingToHttp)
        sendCMD(CMD_SET_MODE, 0, 3);
}

void MainWindow::handleAddressReply(const QByteArray &dataArray)
{
    if (dataArray.size() < 4)
        return; // no complete address
    const auto byte = [&dataArray](int i) { return uint(uchar(dataArray.at(i))); };
    qInfo("IP:%d.%d.%d.%d", byte(0), byte(1), byte(2), byte(3));
    const QString address =
        QStringLiteral("%1.%2.%3.%4").arg(byte(0)).arg(byte(1)).arg(byte(2)).arg(byte(3));
    settings->setValue(kKeyDeviceIp, address);
    if (flowState == Discovering || flowState == SwitchingToHttp) {
        flowState = HttpReady;
        httpPanel->setDeviceAddress(address, true);
        ui->tw_connect->setCurrentIndex(1);
        messageBox.close();
    } else if (flowState == HttpReady) {
        auto *dialog = new IPDialog(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->showAddress(address);
    }
}

void MainWindow::handleWifiStatus(const QByteArray &dataArray)
{
    qDebug() << dataArray;
    const int status = dataArray.isEmpty() ? 0 : uchar(dataArray.at(0));
    QString failure;
    switch (status) {
    case 0:
        sendCMD(CMD_WIFI_STATUS, 0, 100);
        return;
    case 1:
        failure = QStringLiteral("Connect FAIL\nPls retry");
        break;
    case 3:
        failure = QStringLiteral("Connect FAIL\nAuth Error");
        break;
    case 4:
        failure = QStringLiteral("Connect FAIL\nNO AP FOUND");
        break;
    case 5:
        qDebug("connect Successful");
        if (flowState == Discovering || flowState == SwitchingToHttp)
            sendCMD(CMD_GET_IP, 0, 10);
        return;
    default:
        return;
    }
    messageBox.showError(QStringLiteral("Error"), failure, true);
    serialPanel->configureWifi();
}

void MainWindow::applyDeviceMode(int mode)
{
    // Any non-zero byte means serial mode; the list shows it as "Serial".
    ui->cb_connectMode->setCurrentIndex(mode == 0 ? 0 : 1);
    if (mode != 0 && (flowState == Discovering || flowState == SwitchingToSerial)) {
        httpPanel->stopStream();
        ui->tw_connect->setCurrentIndex(0);
        flowState = SerialReady;
        messageBox.close();
        qInfo("Device is SerialMode");
    }
    if (mode == 0 && (flowState == Discovering || flowState == SwitchingToHttp))
        sendCMD(CMD_WIFI_STATUS, 0, 10);
}

void MainWindow::setConfigFromDataArray(const QByteArray &dataArray)
{
    if (dataArray.size() != kConfigRecordSize)
        return;
    qDebug("setConfigFromDataArray");
    const auto entry = [&dataArray](int n) {
        return int(qFromLittleEndian<qint16>(dataArray.constData() + 2 * n));
    };
    for (int n = 1; n <= 24; ++n) {
        const int value = entry(n);
        switch (n) {
        case CMD_FRAME_SIZE:
            ui->cb_FrameSize->setCurrentIndex(ui->cb_FrameSize->findData(value, Qt::UserRole, Qt::MatchExactly));
            break;
        case CMD_QUALITY: ui->hs_Quality->setValue(value); break;
        case CMD_CONTRAST: ui->hs_Contrast->setValue(value); break;
        case CMD_BRIGHTNESS: ui->hs_Brightness->setValue(value); break;
        case CMD_SATURATION: ui->hs_Saturation->setValue(value); break;
        case CMD_AWB: ui->bn_AWB->setSwitchState(value == 1); break;
        case CMD_AGC: ui->bn_AGC->setSwitchState(value == 1); break;
        case CMD_HMIRROR: ui->bn_HMirror->setSwitchState(value == 1); break;
        case CMD_VFLIP: ui->bn_VFlip->setSwitchState(value == 1); break;
        case 14: ui->bn_AGC->setSwitchState(value == 1); break;
        case CMD_AE_LEVEL: ui->hs_AELevel->setValue(value); break;
        default: break;
        }
    }
}

// --- live view ----------------------------------------------------------------

void MainWindow::showFrame(const QImage &image)
{
    lastFrame = QPixmap::fromImage(image);
    if (lastFrame.width() == 0 || lastFrame.height() == 0)
        return;
    const QImage scaled = image.scaled(ui->Lab_Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ui->lab_fps->setText(QStringLiteral("%1x%2 FPS:%3").arg(image.width()).arg(image.height()).arg(fps));
    frameReceived = true;
    ui->bn_timer->setEnabled(true);
    ui->bn_photo->setEnabled(true);
    displayPixmap = QPixmap::fromImage(scaled);
    ui->Lab_Image->setPixmap(displayPixmap);
    ++frameCount;
}

void MainWindow::latchFrameRate()
{
    fps = frameCount;
    frameCount = 0;
}

// --- photos -------------------------------------------------------------------

void MainWindow::on_bn_photo_pressed()
{
    takePhoto();
}

void MainWindow::takePhoto()
{
    if (!frameReceived)
        return;
    if (lastFrame.isNull()) {
        qInfo("photo not saved: the last picture could not be decoded");
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = savePhoto(lastFrame, now);
    if (path.isEmpty())
        return;
    auto *item = new QListWidgetItem(QIcon(PhotoGallery::thumbnail(lastFrame)),
                                     now.toString(QStringLiteral("hh:mm:ss")));
    item->setData(kGalleryRole, path);
    ui->listWidget->addItem(item);
}

QString MainWindow::savePhoto(const QPixmap &pixmap, const QDateTime &time)
{
    const QString path = PhotoGallery::freePath(savePath, time);
    qDebug().noquote() << path;
    if (!pixmap.save(path)) {
        qInfo().noquote() << "photo not saved: cannot write" << path;
        return QString();
    }
    return path;
}

void MainWindow::loadGallery()
{
    ui->listWidget->clear();
    const QList<PhotoGallery::Entry> entries = PhotoGallery::scan(savePath);
    QStringList paths;
    for (const PhotoGallery::Entry &entry : entries) {
        auto *item = new QListWidgetItem(entry.text);
        item->setData(kGalleryRole, entry.path);
        ui->listWidget->addItem(item);
        thumbnailTargets.append(QPersistentModelIndex(ui->listWidget->model()->index(ui->listWidget->row(item), 0)));
        paths.append(entry.path);
        qDebug().noquote() << entry.path << entry.text;
    }
    // Decoding hundreds of photos would keep the window from appearing: the
    // items are in place at once and their icons follow from worker threads.
    connect(&thumbnailWatcher, &QFutureWatcher<QImage>::resultReadyAt, this, &MainWindow::applyThumbnail);
    connect(&thumbnailWatcher, &QFutureWatcher<QImage>::finished, this, [this] {
        thumbnailsPending = false;
        Q_EMIT galleryLoaded();
    });
    thumbnailsPending = true;
    thumbnailWatcher.setFuture(QtConcurrent::mapped(paths, &PhotoGallery::loadThumbnail));
}

void MainWindow::applyThumbnail(int job)
{
    const QImage thumb = thumbnailWatcher.resultAt(job);
    const QPersistentModelIndex &target = thumbnailTargets.at(job);
    if (thumb.isNull() || !target.isValid())
        return; // unreadable photo (empty icon), or an item dragged away meanwhile
    ui->listWidget->model()->setData(target, QIcon(QPixmap::fromImage(thumb)), Qt::DecorationRole);
}

void MainWindow::on_listWidget_itemDoubleClicked(QListWidgetItem *item)
{
    auto *viewer = new ImageDialog(this);
    const QPixmap pixmap(item->data(kGalleryRole).toString());
    qInfo("%d,%d", pixmap.width(), pixmap.height());
    viewer->showPixmap(pixmap);
    viewer->deleteLater();
}

void MainWindow::on_bn_savePath_pressed()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("save"), savePath,
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    savePath = folder;
    ui->le_SavePath->setText(savePath);
    settings->setValue(kKeyImagePath, folder);
}

void MainWindow::on_bn_openOther_pressed()
{
    photoPanelOpen = !photoPanelOpen;
    applyPhotoPanel(photoPanelOpen);
    settings->setValue(kKeyPanelState, photoPanelOpen);
}

void MainWindow::applyPhotoPanel(bool open)
{
    const int titleWidth = open ? 1200 : 950;
    ui->Bn_Exit->move(titleWidth, 0);
    ui->lab_title->setGeometry(0, 0, titleWidth, 30);
    ui->bn_openOther->setProperty("isopen", photoPanelOpen);
    ui->bn_openOther->style()->unpolish(ui->bn_openOther);
    ui->bn_openOther->style()->polish(ui->bn_openOther);
    resize(open ? kOpenWidth : kClosedWidth, height());
}

// --- timed capture --------------------------------------------------------------

void MainWindow::on_bn_timer_pressed() {}

void MainWindow::on_bn_timer_clicked(bool checked)
{
    if (!checked) {
        captureTimer->stop();
        return;
    }
    countdown = ui->le_timer->text().toInt();
    if (countdown <= 0) {
        countdown = 1;
        ui->lb_timer->setText(QStringLiteral("1"));
        // Correcting the field is not an edit by the operator: keep the capture on.
        const QSignalBlocker blocker(ui->le_timer);
        ui->le_timer->setText(QStringLiteral("1"));
    }
    qInfo("SetTimer to %d", countdown);
    ui->lb_timer->setText(QString::number(countdown));
    captureTimer->start(1000);
}

void MainWindow::captureTick()
{
    --countdown;
    qInfo("SetTimer %d", countdown);
    ui->lb_timer->setText(QString::number(countdown));
    if (countdown < 1) {
        takePhoto();
        countdown = ui->le_timer->text().toInt();
    }
}

void MainWindow::on_le_timer_textChanged(const QString &text)
{
    ui->lb_timer->setText(text);
    captureTimer->stop();
    ui->bn_timer->setChecked(false);
}

// --- frameless window -------------------------------------------------------------

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (!ui->lab_title->geometry().contains(p))
        return;
    dragging = true;
    dragOffset = event->globalPos() - pos();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging)
        move(event->globalPos() - dragOffset);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
}

void MainWindow::on_Bn_Exit_pressed()
{
    QCoreApplication::quit();
}
