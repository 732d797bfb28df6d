/*
 * The main window joins the serial and HTTP link panels to the live view, the camera controls, the
 * photo gallery and the connection flow. Pictures arrive from either panel as JPEG bytes through
 * showPicture, are recorded first when a recording runs, and then go to the LiveDecoder, whose
 * results come back through showDecoded into display. Command replies from both panels reach
 * anaCMDData: a configuration record updates the controls, and every other reply goes to the
 * ConnectionFlow, whose actions perform carries out in order. The photo folder, the photo panel
 * state and the device address are kept in system.ini, read in the constructor and written as they
 * change.
 */
#include "mainwindow.h"
#include "apppaths.h"
#include "commandset.h"
#include "clickbtn.h"
#include "httpconnect.h"
#include "imagedialog.h"
#include "ipdialog.h"
#include "mainwindowform.h"
#include "nofocusframedelegate.h"
#include "overlaylabel.h"
#include "photogallery.h"
#include "picturedecoder.h"
#include "pictureview.h"
#include "resources.h"
#include "serialconnect.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QIntValidator>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QtConcurrent>
#include <QtEndian>

namespace {

// Window widths with the photo panel closed and open; applyPhotoPanel switches between them and
// keeps the height. Its title widths of 950 and 1200 are 30 pixels short of these, and the exit
// button is moved to that x in both cases.
constexpr int kClosedWidth = 980;
constexpr int kOpenWidth = 1230;
// Item data role of a gallery entry that holds the photo's file path; a double-click reads it back
// to open the file.
constexpr int kGalleryRole = Qt::UserRole + 1;

// Keys in system.ini: the photo folder, whether the photo panel is open, and the module's last
// known address.
const char kKeyImagePath[] = "imagePath";
const char kKeyPanelState[] = "photoDialogState";
const char kKeyDeviceIp[] = "DeviceIP";

// One frame size choice: the label shown in the list and the datum stored as the item's data,
// which is both what gets sent and what a configuration record is matched against.
struct ListItem
{
    const char *text;
    int datum;
};

// Listed largest first, which is display order and not datum order; findData searches by datum, so
// the order here never matters for matching.
const ListItem kFrameSizes[] = {
    {"UXGA(1600x1200)", 13}, {"SXGA(1280x1024)", 12}, {"XGA(1024x768)", 10},
    {"SVGA(800x600)", 9},    {"VGA(640x480)", 8},     {"CIF(400x296)", 6},
    {"QVGA(320x240)", 5},    {"HQVGA(240x176)", 3},   {"QQVGA(160x120)", 1},
};

// An effect's position in this array is the value sent for it: "greenish" at index 2 sends 2.
const char *const kEffects[] = {"negative", "black and white", "greenish", "reddish", "blue", "retro"};

} // namespace

// The order matters: settings must exist before establishPhotoFolder and loadGallery read it, and
// the panels must exist before their signals are connected and their tabs are added.
MainWindow::MainWindow(QWidget *parent, const QString &photoFolderForRun)
    : QMainWindow(parent), ui(new MainWindowForm), messageBox(nullptr), recordingBox(nullptr)
{
    Resources::init();
    ui->setupUi(this);

    // Both panels are created parented to the window and are moved into the connection tabs
    // further down.
    httpPanel = new httpconnect(this);
    serialPanel = new SerialConnect(this);

    ui->lab_connectMode->hide();
    ui->lab_connectMode_2->hide();

    // Latches the frame rate about once a second; the precise timer keeps each interval close to
    // 1000 ms, and latchFrameRate measures what really passed anyway.
    fpsTimer = new QTimer(this);
    fpsTimer->setTimerType(Qt::PreciseTimer);
    fpsTimer->start(1000);
    fpsClock.start();
    connect(fpsTimer, &QTimer::timeout, this, &MainWindow::latchFrameRate);

    // The field holds whole seconds, up to 86400, one day, because the capture timer counts down
    // one step per 1000 ms tick.
    ui->le_timer->setValidator(new QIntValidator(0, 86400, this));

    liveDecoder = new LiveDecoder(this);
    connect(liveDecoder, &LiveDecoder::decoded, this, &MainWindow::showDecoded);
    connect(httpPanel, &httpconnect::sendPicture, this, &MainWindow::showPicture);
    connect(serialPanel, &SerialConnect::sendPicture, this, &MainWindow::showPicture);
    connect(serialPanel, &SerialConnect::sendArray, this, &MainWindow::anaCMDData);
    // An opened serial port is an event for the connection flow, and the actions it returns are
    // carried out at once.
    connect(serialPanel, &SerialConnect::sendSerialConnecting, this, [this] { perform(flow.serialOpened()); });
    connect(httpPanel, &httpconnect::sendArray, this, &MainWindow::anaCMDData);

    ui->listWidget->clear();
    ui->listWidget->setIconSize(QSize(50, 50));

    settings = new QSettings(AppPaths::dataDir() + QStringLiteral("/system.ini"), QSettings::IniFormat, this);
    establishPhotoFolder(photoFolderForRun);
    loadGallery();
    // Only restores the remembered address. The second argument is false here, whereas
    // connectAddress and the ConnectWifi action pass true.
    if (settings->contains(kKeyDeviceIp))
        httpPanel->setDeviceAddress(settings->value(kKeyDeviceIp).toString(), false);
    // On the first run there is no stored state: the panel starts closed and that choice is
    // written, so the key exists from then on.
    if (settings->contains(kKeyPanelState)) {
        photoPanelOpen = settings->value(kKeyPanelState).toBool();
        applyPhotoPanel(photoPanelOpen);
    } else {
        applyPhotoPanel(false);
        settings->setValue(kKeyPanelState, false);
    }
    ui->le_SavePath->setText(savePath);

    // Empties the tab widget of the pages the form built. Any page that is not one of the two
    // panels is freed later from the event loop; the panels are kept because they are added back
    // just below.
    while (ui->tw_connect->count() > 0) {
        QWidget *page = ui->tw_connect->widget(0);
        ui->tw_connect->removeTab(0);
        if (page != serialPanel && page != httpPanel)
            page->deleteLater();
    }
    // Serial is tab 0 and HTTP is tab 1. connectSerial, connectAddress and the flow's ShowPage
    // action all rely on these indexes.
    ui->tw_connect->addTab(serialPanel, QStringLiteral("SERIAL"));
    ui->tw_connect->addTab(httpPanel, QStringLiteral("HTTP"));
    ui->tw_connect->setCurrentIndex(0);

    fillLists();

    // Maps each command code to its switch. connectToggleSwitches writes the code into the button,
    // so every clickedCmd carries its own code to sendBtnCmdState.
    toggleButtons.insert(Command::Awb, ui->bn_AWB);
    toggleButtons.insert(Command::AecDsp, ui->bn_AECDsp);
    toggleButtons.insert(Command::Agc, ui->bn_AGC);
    toggleButtons.insert(Command::HMirror, ui->bn_HMirror);
    toggleButtons.insert(Command::VFlip, ui->bn_VFlip);
    connectToggleSwitches();

    // The photo, timer and record buttons stay disabled until display() shows the first picture.
    captureTimer = new QTimer(this);
    ui->bn_timer->setEnabled(false);
    ui->bn_photo->setEnabled(false);
    connect(captureTimer, &QTimer::timeout, this, &MainWindow::captureTick);

    ui->bn_record->setEnabled(false);
    recordingStatusTimer = new QTimer(this);
    recordingStatusTimer->setInterval(1000);
    recordingStatusTimer->setTimerType(Qt::PreciseTimer);
    connect(recordingStatusTimer, &QTimer::timeout, this, &MainWindow::showRecordingStatus);
    // Losing either link ends a running recording, and the reason appears in its warning box;
    // endRecording does nothing when no recording runs.
    connect(serialPanel, &SerialConnect::portClosed, this,
            [this] { endRecording(QStringLiteral("the serial port was closed")); });
    connect(httpPanel, &httpconnect::streamEnded, this,
            [this] { endRecording(QStringLiteral("the Wi-Fi picture stream ended")); });
    // Without video file support the record button and its label are hidden, and the gallery list
    // grows 36 pixels upward to fill the gap they leave.
    if (!VideoFile::available()) {
        ui->bn_record->hide();
        ui->lb_record->hide();
        ui->listWidget->setGeometry(ui->listWidget->geometry().adjusted(0, -36, 0, 0));
    }

    // A single-shot timer that delays a status poll; sendStatusPollLater connects it again for
    // each poll.
    statusPollTimer = new QTimer(this);
    statusPollTimer->setSingleShot(true);
}

// The recording is finished first so its file is complete. The thumbnail workers are then
// cancelled and awaited, so that no result lands after the list widget is gone, and the settings
// are flushed before the form is deleted.
MainWindow::~MainWindow()
{
    recordingSession.reset(); // finishes the file
    thumbnailWatcher.cancel();
    thumbnailWatcher.waitForFinished();
    settings->sync();
    delete ui;
}

// Order of precedence: a folder given for this run is created and made absolute but never stored;
// otherwise the stored folder is used; otherwise an "image" folder under the data directory is
// created and stored.
void MainWindow::establishPhotoFolder(const QString &forThisRun)
{
    if (!forThisRun.isEmpty()) {
        QDir().mkpath(forThisRun);
        savePath = QDir(forThisRun).absolutePath();
        return;
    }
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

// The combo box takes the list widget's model and view, so the item delegate draws its popup. This
// must come before items are added, because the combo's model is replaced here.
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
    // Serial, at index 1, is the mode shown at start.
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
    // An open serial port takes precedence, and the retry count applies only to it; otherwise the
    // command goes by HTTP with no retry.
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
    // The item's datum is reduced modulo 256 and sent as a short, so datum 13 sends 13; an index
    // with no data, such as -1, sends 0.
    const short value = short(datum.isValid() ? datum.toInt() % 256 : 0);
    // The frame size also goes straight to the Wi-Fi link: while both links are
    // up, the stream's size must follow even though commands go by serial.
    sendCMD(Command::FrameSize, value, Command::Retry::Normal);
    // When the serial port is closed, sendCMD has already used HTTP, so the frame size goes over
    // HTTP twice.
    httpPanel->sendHttpData(Command::FrameSize, value);
}

// Each slider sends its value as a short once it is released; setValue from a configuration record
// never emits sliderReleased, so no command goes back.
void MainWindow::on_hs_Quality_sliderReleased() { sendCMD(Command::Quality, short(ui->hs_Quality->value()), Command::Retry::Normal); }
void MainWindow::on_hs_Brightness_sliderReleased() { sendCMD(Command::Brightness, short(ui->hs_Brightness->value()), Command::Retry::Normal); }
void MainWindow::on_hs_Contrast_sliderReleased() { sendCMD(Command::Contrast, short(ui->hs_Contrast->value()), Command::Retry::Normal); }
void MainWindow::on_hs_Saturation_sliderReleased() { sendCMD(Command::Saturation, short(ui->hs_Saturation->value()), Command::Retry::Normal); }
void MainWindow::on_hs_AELevel_sliderReleased() { sendCMD(Command::AeLevel, short(ui->hs_AELevel->value()), Command::Retry::Normal); }
void MainWindow::on_hs_Gain_sliderReleased() { sendCMD(Command::Gain, short(ui->hs_Gain->value()), Command::Retry::Normal); }

// Values are sent on release only; moving a slider otherwise sends nothing.
void MainWindow::on_hs_Brightness_valueChanged(int) {}
void MainWindow::on_hs_Quality_valueChanged(int) {}
void MainWindow::on_hs_Contrast_valueChanged(int) {}
void MainWindow::on_hs_Saturation_valueChanged(int) {}
void MainWindow::on_hs_AELevel_valueChanged(int) {}
void MainWindow::on_hs_Gain_valueChanged(int) {}

void MainWindow::on_comboBox_2_currentIndexChanged(int index)
{
    sendCMD(Command::Effect, short(index), Command::Retry::Normal);
}

// The save command is sent on press with value 0; the clicked slot below does nothing.
void MainWindow::on_bn_photo_3_pressed()
{
    sendCMD(Command::Save, 0, Command::Retry::Normal);
}

void MainWindow::on_bn_photo_3_clicked() {}

// A switch state goes out as 1 for on and 0 for off.
void MainWindow::sendBtnCmdState(uchar cmd, bool state)
{
    sendCMD(cmd, state ? 1 : 0, Command::Retry::Normal);
    qInfo(state ? "send cmd %d - true" : "send cmd %d - false", cmd);
}

void MainWindow::on_cb_connectMode_currentIndexChanged(int index)
{
    if (showingFlowMode)
        return; // the flow showing the module's mode, not the operator choosing
    perform(flow.modeChosen(index));
}

// --- replies and the connection flow --------------------------------------------

void MainWindow::anaCMDData(uchar cmd, const QByteArray &dataArray)
{
    // A configuration record only refreshes the controls and does not touch the connection flow;
    // every other reply feeds the flow.
    if (cmd == Command::GetConfig) {
        qDebug() << "ConfigFromDataArray" << dataArray;
        setConfigFromDataArray(dataArray);
        return;
    }
    perform(flow.reply(cmd, dataArray));
}

// Actions run in the order the flow returned them. A single action can return more actions, as
// AskCredentials does, and those run before the rest of this list continues.
void MainWindow::perform(const ConnectionFlow::Actions &actions)
{
    for (const ConnectionFlow::Action &action : actions)
        perform(action);
}

void MainWindow::perform(const ConnectionFlow::Action &action)
{
    using A = ConnectionFlow::Action;
    switch (action.kind) {
    case A::Send:
        // A send with a delay is sent later through the one poll timer; any other send goes out at
        // once.
        if (action.delayMs > 0)
            sendStatusPollLater(action);
        else
            sendCMD(action.cmd, action.value, action.retry);
        break;
    case A::ShowWaiting:
        messageBox.showLoading(QStringLiteral("Wait"), action.text, false);
        break;
    case A::CloseWaiting:
        messageBox.close();
        break;
    case A::ShowError:
        messageBox.showError(QStringLiteral("Error"), action.text, true);
        break;
    case A::AskCredentials:
        // The Wi-Fi credentials entered at the serial panel go back into the flow, and the actions
        // it answers with run straight away.
        perform(flow.credentialsAnswered(serialPanel->configureWifi()));
        break;
    case A::ShowMode:
        showModeItem(action.number);
        break;
    case A::ShowSsid:
        httpPanel->setSsidText(action.text);
        break;
    case A::StoreAddress:
        settings->setValue(kKeyDeviceIp, action.text);
        break;
    case A::ConnectWifi:
        httpPanel->setDeviceAddress(action.text, true);
        break;
    case A::ShowPage:
        ui->tw_connect->setCurrentIndex(action.number);
        break;
    case A::StopStream:
        httpPanel->stopStream();
        break;
    case A::ShowAddressDialog: {
        // The dialog has no parent and deletes itself when it is closed.
        auto *dialog = new IPDialog(nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->showAddress(action.text);
        break;
    }
    }
}

// setCurrentIndex emits its signal before returning, so the flag covers the slot call and
// on_cb_connectMode_currentIndexChanged takes no action. If the index does not change, no signal
// is emitted at all.
void MainWindow::showModeItem(int index)
{
    showingFlowMode = true;
    ui->cb_connectMode->setCurrentIndex(index);
    showingFlowMode = false;
}

void MainWindow::sendStatusPollLater(const ConnectionFlow::Action &poll)
{
    // One poll pending at a time: a burst of "still joining" answers asks once.
    if (statusPollTimer->isActive())
        return;
    // Removes the lambda left by the previous poll, so that only this poll's command is sent; the
    // action is captured by value because the reference would not outlive this call.
    statusPollTimer->disconnect(this);
    connect(statusPollTimer, &QTimer::timeout, this, [this, poll] { sendCMD(poll.cmd, poll.value, poll.retry); });
    statusPollTimer->start(poll.delayMs);
}

void MainWindow::setConfigFromDataArray(const QByteArray &dataArray)
{
    // A record of any other size is ignored. Entry n is a little-endian 16-bit value at byte
    // offset 2n, so entry 3 is read from bytes 6 and 7. The loop reads entries 1 to 24 and matches
    // each index against the command codes, which makes an entry's index the command it sets.
    if (dataArray.size() != Command::ConfigRecord::Size)
        return;
    qDebug("setConfigFromDataArray");
    const auto entry = [&dataArray](int n) {
        return int(qFromLittleEndian<qint16>(dataArray.constData() + 2 * n));
    };
    for (int n = 1; n <= 24; ++n) {
        const int value = entry(n);
        switch (n) {
        case Command::FrameSize: {
            // A size the list does not have is left alone: choosing nothing
            // would send the module a frame size of 0 nobody asked for.
            const int item = ui->cb_FrameSize->findData(value, Qt::UserRole, Qt::MatchExactly);
            if (item < 0)
                qInfo("unknown frame size %d in the configuration record", value);
            else
                ui->cb_FrameSize->setCurrentIndex(item);
            break;
        }
        case Command::Quality: ui->hs_Quality->setValue(value); break;
        case Command::Contrast: ui->hs_Contrast->setValue(value); break;
        case Command::Brightness: ui->hs_Brightness->setValue(value); break;
        case Command::Saturation: ui->hs_Saturation->setValue(value); break;
        case Command::Awb: ui->bn_AWB->setSwitchState(value == 1); break;
        case Command::Agc: ui->bn_AGC->setSwitchState(value == 1); break;
        case Command::HMirror: ui->bn_HMirror->setSwitchState(value == 1); break;
        case Command::VFlip: ui->bn_VFlip->setSwitchState(value == 1); break;
        // This entry also drives the AGC switch; since entries are read in index order, whichever
        // of the two comes later decides the switch's state.
        case Command::ConfigRecord::AgcMirror: ui->bn_AGC->setSwitchState(value == 1); break;
        case Command::AeLevel: ui->hs_AELevel->setValue(value); break;
        default: break;
        }
    }
}

// --- live view ----------------------------------------------------------------

void MainWindow::showFrame(const QImage &image)
{
    // An undecodable picture changes nothing: the last good one stays on screen
    // and stays the one a photo saves.
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return;
    // Clearing the bytes makes a photo re-encode this pixmap; showDecoded does the opposite, so
    // only one of the two sources is ever set.
    lastPicture.clear();
    lastFrame = QPixmap::fromImage(image);
    display(image, image.size(), Qt::SmoothTransformation);
}

void MainWindow::showPicture(const QByteArray &jpeg)
{
    // The raw bytes reach the recording before they are handed to the decoder.
    if (recordingSession)
        recordPicture(jpeg);
    // The decoder is told the label's current size with each picture, so the view follows any
    // resize of the window.
    liveDecoder->setViewSize(ui->Lab_Image->contentsRect().size());
    liveDecoder->submit(jpeg);
}

void MainWindow::showDecoded(const LiveDecoder::Result &result)
{
    // The decoder's result carries the original JPEG bytes, so a photo saves them untouched; the
    // pixmap is cleared to match.
    lastPicture = result.jpeg;
    lastFrame = QPixmap();
    display(result.view, result.fullSize, Qt::FastTransformation);
}

void MainWindow::display(const QImage &picture, const QSize &fullSize, Qt::TransformationMode mode)
{
    // The FPS shown is the last latched value and not the current count; the full size comes from
    // the decoder, not from the scaled view.
    lastSize = fullSize;
    ui->lab_fps->setText(QStringLiteral("%1x%2 FPS:%3").arg(fullSize.width()).arg(fullSize.height()).arg(fps));
    frameReceived = true;
    ui->bn_timer->setEnabled(true);
    ui->bn_photo->setEnabled(true);
    ui->bn_record->setEnabled(true);
    ui->Lab_Image->setPicture(picture, mode == Qt::SmoothTransformation);
    ++frameCount;
}

void MainWindow::latchFrameRate()
{
    // Per second of the time that really passed: a busy event loop runs the
    // timer late, and the count of a longer interval would overstate the rate.
    const qint64 interval = fpsClock.restart();
    // Worked example: 45 frames over 1500 ms gives 45 × 1000 / 1500 = 30. An interval of exactly
    // 1000 ms or less uses the plain count.
    fps = interval > 1000 ? int(frameCount * 1000 / interval) : frameCount;
    frameCount = 0;
    // The label is otherwise only written when a picture arrives: a stream that
    // stopped must not keep showing its last rate.
    if (fps == 0 && frameReceived)
        ui->lab_fps->setText(QStringLiteral("%1x%2 FPS:0").arg(lastSize.width()).arg(lastSize.height()));
    // The decoder's drop count is read and reset on each latch, and is logged only when it is not
    // zero.
    if (const int dropped = liveDecoder->droppedSinceLastAsked())
        qDebug("%d pictures dropped unseen: they came faster than they could be shown", dropped);
}

// --- photos -------------------------------------------------------------------

void MainWindow::on_bn_photo_pressed()
{
    takePhoto();
}

void MainWindow::takePhoto()
{
    // Nothing is saved before the first picture has been shown.
    if (!frameReceived)
        return;
    if (lastPicture.isEmpty() && lastFrame.isNull()) {
        qInfo("photo not saved: the last picture could not be decoded");
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The module's own JPEG bytes when we have them: no second encoding, no loss.
    const QString path = lastPicture.isEmpty() ? savePhoto(lastFrame, now) : savePhotoBytes(lastPicture, now);
    if (path.isEmpty())
        return;
    // When the bytes were saved, the icon comes from the label's displayed picture, so no second
    // decode of the JPEG is needed.
    const QPixmap iconSource = lastPicture.isEmpty() ? lastFrame : QPixmap::fromImage(ui->Lab_Image->picture());
    auto *item = new QListWidgetItem(QIcon(PhotoGallery::thumbnail(iconSource)),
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
        reportPhotoFailure();
        return QString();
    }
    photoFailureReported = false;
    return path;
}

QString MainWindow::savePhotoBytes(const QByteArray &jpeg, const QDateTime &time)
{
    const QString path = PhotoGallery::freePath(savePath, time);
    qDebug().noquote() << path;
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed or short
    // write never leaves a truncated photo under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
        qInfo().noquote() << "photo not saved: cannot write" << path;
        reportPhotoFailure();
        return QString();
    }
    photoFailureReported = false;
    return path;
}

void MainWindow::reportPhotoFailure()
{
    // Once until a photo is written again: a timed capture must not stack up
    // a box per tick, and it keeps running in case the folder comes back.
    if (photoFailureReported)
        return;
    // The flag is cleared again by the next successful save in savePhoto or savePhotoBytes.
    photoFailureReported = true;
    // The warning box is created on first use and reused for every later failure.
    if (!photoFailureBox) {
        photoFailureBox = new MessageBoxDialog(this);
        photoFailureBox->setWindowFlags(Qt::Dialog);
    }
    photoFailureBox->showWarning(QStringLiteral("Photo"), QStringLiteral("Photo not saved\nCannot write the photo folder"),
                                 false);
}

void MainWindow::loadGallery()
{
    // thumbnailTargets runs in step with paths: entry i of each belongs to the same item. A
    // persistent index stays correct if rows move and becomes invalid if its row is removed.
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
        if (!thumbnailsPending)
            return; // the empty future set below reports finishing too
        thumbnailsPending = false;
        // The icons hold the pictures now; the future's copies can go.
        thumbnailWatcher.setFuture(QFuture<QImage>());
        thumbnailTargets.clear();
        Q_EMIT galleryLoaded();
    });
    thumbnailsPending = true;
    // QtConcurrent::mapped keeps the results in input order, so result i in applyThumbnail pairs
    // with thumbnailTargets.at(i).
    thumbnailWatcher.setFuture(QtConcurrent::mapped(paths, &PhotoGallery::loadThumbnail));
}

void MainWindow::applyThumbnail(int job)
{
    // The job number is the item's position in the scan, and it indexes both the future's results
    // and the target list.
    const QImage thumb = thumbnailWatcher.resultAt(job);
    const QPersistentModelIndex &target = thumbnailTargets.at(job);
    if (thumb.isNull() || !target.isValid())
        return; // unreadable photo (empty icon), or an item dragged away meanwhile
    ui->listWidget->model()->setData(target, QIcon(QPixmap::fromImage(thumb)), Qt::DecorationRole);
}

void MainWindow::on_listWidget_itemDoubleClicked(QListWidgetItem *item)
{
    auto *viewer = new ImageDialog(this);
    // The photo is read and decoded from disk again at full size on each double-click; the viewer
    // is deleted once control returns to the event loop.
    const QPixmap pixmap = QPixmap::fromImage(PictureDecoder::decodeFile(item->data(kGalleryRole).toString()));
    qInfo("%d,%d", pixmap.width(), pixmap.height());
    viewer->showPixmap(pixmap);
    viewer->deleteLater();
}

void MainWindow::on_bn_savePath_pressed()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("save"), savePath,
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog changes nothing. A chosen folder is stored even when this run was given
    // its own folder, and the gallery is not rescanned: only new photos go to the new folder.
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
    // The style sheet reads the isopen property. Unpolishing and polishing the button makes the
    // style apply the changed value.
    ui->bn_openOther->setProperty("isopen", photoPanelOpen);
    ui->bn_openOther->style()->unpolish(ui->bn_openOther);
    ui->bn_openOther->style()->polish(ui->bn_openOther);
    resize(open ? kOpenWidth : kClosedWidth, height());
}

// --- timed capture --------------------------------------------------------------

void MainWindow::on_bn_timer_pressed() {}

// Unchecking stops the countdown. Checking reads the field again, and an empty field or 0 becomes
// 1 second, which is also written back into the field.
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

// With 5 in the field, ticks at 1 to 5 seconds count the display down to 0; on the fifth tick a
// photo is taken and the countdown reloads to 5 from the field.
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

// Any edit stops a timed capture. setChecked does not emit clicked, so on_bn_timer_clicked does
// not run again here.
void MainWindow::on_le_timer_textChanged(const QString &text)
{
    ui->lb_timer->setText(text);
    captureTimer->stop();
    ui->bn_timer->setChecked(false);
}

// --- frameless window -------------------------------------------------------------

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    // Dragging starts only from the title strip. The offset is the pointer's position relative to
    // the window origin: with the pointer pressed at global (500,20) and the window at (400,0),
    // the offset is (100,20), and moving the pointer to (600,50) places the window at (500,30).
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
    // The message is read before the window goes.
    endRecording(QStringLiteral("the program is closing"), true);
    QCoreApplication::quit();
}

// --- command line ---------------------------------------------------------------

void MainWindow::connectSerial(const QString &port)
{
    // Tab 0 is the serial panel.
    ui->tw_connect->setCurrentIndex(0);
    serialPanel->openPort(port);
}

void MainWindow::connectAddress(const QString &address)
{
    // An address that is not a host address is only logged; it is neither stored nor used.
    if (!httpconnect::isHostAddress(address)) {
        qInfo("not a host address: %s", qPrintable(address));
        return;
    }
    settings->setValue(kKeyDeviceIp, address);
    ui->tw_connect->setCurrentIndex(1);
    httpPanel->setDeviceAddress(address, true);
}

// --- recording ------------------------------------------------------------------

void MainWindow::on_bn_record_clicked(bool checked)
{
    // Comparing the check state with the session means a repeated signal neither starts a second
    // recording nor ends one that is not running.
    if (checked && !recordingSession)
        startRecording();
    else if (!checked && recordingSession)
        endRecording(QString());
}

void MainWindow::startRecording()
{
    const QString folder = savePath;
    // The folder is copied when the recording starts, so choosing a new photo folder later does
    // not move the recording's next files; each new file gets a fresh path with the video
    // extension.
    recordingSession = std::make_unique<RecordingSession>([folder] {
        return PhotoGallery::freePath(folder, QDateTime::currentDateTime(), QString::fromLatin1(VideoFile::kExtension));
    });
    recordedFiles.clear();
    recordingClock.start();
    recordingStatusTimer->start();
    showRecordingStatus();
}

void MainWindow::recordPicture(const QByteArray &jpeg)
{
    const RecordingSession::Outcome outcome = recordingSession->add(jpeg, recordingClock.elapsed());
    // A NextFile outcome means the recording went on in a new file at the new frame size, as the
    // log line reports.
    if (outcome == RecordingSession::Outcome::NextFile)
        qInfo("frame size now %dx%d: recording goes on in %s", recordingSession->frameSize().width(),
              recordingSession->frameSize().height(), qPrintable(recordingSession->currentPath()));
    if (outcome == RecordingSession::Outcome::Failed)
        endRecording(QString());
}

// Ends the recording in progress, finishing its file. `why` is set when the
// recording did not end at the operator's asking; a failure speaks for itself.
void MainWindow::endRecording(const QString &why, bool modal)
{
    if (!recordingSession)
        return;
    // The session is stopped before its error and file list are read, and only then released, so
    // recording() is already false by the time the button is unchecked.
    recordingSession->stop();
    const QString failure = recordingSession->errorString();
    recordedFiles = recordingSession->files();
    recordingSession.reset();
    recordingStatusTimer->stop();
    ui->bn_record->setChecked(false);
    ui->lb_record->clear();

    QStringList names;
    for (const QString &path : qAsConst(recordedFiles))
        names.append(QFileInfo(path).fileName());
    const QString saved = names.isEmpty() ? QStringLiteral("Nothing was recorded.")
                                          : QStringLiteral("Saved: ") + names.join(QStringLiteral(", "));
    // A failure always shows an error box. Without one, a warning appears only when a reason was
    // given, so a stop the operator asked for shows nothing.
    if (!failure.isEmpty()) {
        qInfo("recording failed: %s", qPrintable(failure));
        recordingBox.showError(QStringLiteral("Recording"),
                               QStringLiteral("Recording stopped: ") + failure + QLatin1Char('\n') + saved, modal);
    } else if (!why.isEmpty()) {
        recordingBox.showWarning(QStringLiteral("Recording"),
                                 QStringLiteral("Recording ended: ") + why + QLatin1Char('\n') + saved, modal);
    }
}

void MainWindow::showRecordingStatus()
{
    if (!recordingSession)
        return;
    // Adding 500 rounds to the nearest second: 2999 ms gives 3, shown as 00:00:03, and 3725 s is
    // shown as 01:02:05.
    const qint64 seconds = (recordingClock.elapsed() + 500) / 1000; // the tick may come a little early
    const QString elapsed = QStringLiteral("%1:%2:%3")
                                .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // The size is formatted in the C locale with one decimal.
    ui->lb_record->setText(elapsed + QStringLiteral("  ") + QLocale::c().formattedDataSize(recordingSession->currentBytes(), 1));
}
