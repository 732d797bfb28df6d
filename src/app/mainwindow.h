#pragma once

#include "connectionflow.h"
#include "livedecoder.h"
#include "messageboxdialog.h"
#include "recordingsession.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <memory>

class MainWindowForm;
class QListWidgetItem;
class QSettings;
class QTimer;
class QComboBox;
class SerialConnect;
class clickBtn;
class httpconnect;

// The single window: camera controls, live view, photo panel, and the connection
// flow that finds the module's mode and moves it between serial and Wi-Fi.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // A photo folder given here is used for this run only, not remembered.
    explicit MainWindow(QWidget *parent = nullptr, const QString &photoFolderForRun = QString());
    ~MainWindow() override;

    int currentFlowState() const { return flow.state(); }
    SerialConnect *serialLink() const { return serialPanel; }
    httpconnect *wifiLink() const { return httpPanel; }
    MessageBoxDialog &flowMessages() { return messageBox; }
    // How a recording ended, when not at the operator's asking; apart from the
    // connection flow's box, so neither hides the other.
    MessageBoxDialog &recordingMessages() { return recordingBox; }
    QString photoFolder() const { return savePath; }
    bool galleryLoading() const { return thumbnailsPending; }
    bool recording() const { return recordingSession != nullptr; }
    // Files of the recording in progress, or of the last one.
    QStringList recordingFiles() const { return recordedFiles; }

    // Connecting at start, as if picked by hand; an address is remembered.
    void connectSerial(const QString &port);
    void connectAddress(const QString &address);

Q_SIGNALS:
    // Every gallery thumbnail found at start has been decoded (or found unreadable).
    void galleryLoaded();

public Q_SLOTS:
    void anaCMDData(uchar cmd, const QByteArray &dataArray);
    void sendBtnCmdState(uchar cmd, bool state);
    void on_cb_FrameSize_currentIndexChanged(int index);
    void on_bn_photo_pressed();
    void on_listWidget_itemDoubleClicked(QListWidgetItem *item);
    void on_bn_savePath_pressed();
    void on_hs_Brightness_valueChanged(int value);
    void on_hs_Quality_valueChanged(int value);
    void on_hs_Contrast_valueChanged(int value);
    void on_hs_Saturation_valueChanged(int value);
    void on_hs_AELevel_valueChanged(int value);
    void on_hs_Gain_valueChanged(int value);
    void on_bn_openOther_pressed();
    void on_cb_connectMode_currentIndexChanged(int index);
    void on_bn_photo_3_pressed();
    void on_le_timer_textChanged(const QString &text);
    void on_bn_timer_pressed();
    void on_Bn_Exit_pressed();
    void on_bn_timer_clicked(bool checked);
    void on_hs_Quality_sliderReleased();
    void on_hs_Brightness_sliderReleased();
    void on_hs_Contrast_sliderReleased();
    void on_hs_Saturation_sliderReleased();
    void on_hs_AELevel_sliderReleased();
    void on_hs_Gain_sliderReleased();
    void on_comboBox_2_currentIndexChanged(int index);
    void on_bn_photo_3_clicked();
    void showFrame(const QImage &image);
    void showPicture(const QByteArray &jpeg);
    void on_bn_record_clicked(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void sendCMD(uchar cmd, short value, ushort retry);
    void setConfigFromDataArray(const QByteArray &dataArray);
    void perform(const ConnectionFlow::Actions &actions);
    void perform(const ConnectionFlow::Action &action);
    void showModeItem(int index);
    void sendStatusPollLater(const ConnectionFlow::Action &poll);
    void takePhoto();
    QString savePhoto(const QPixmap &pixmap, const QDateTime &time);
    QString savePhotoBytes(const QByteArray &jpeg, const QDateTime &time);
    void showDecoded(const LiveDecoder::Result &result);
    void display(const QImage &picture, const QSize &fullSize, Qt::TransformationMode mode);
    void reportPhotoFailure();
    void loadGallery();
    void applyThumbnail(int job);
    void applyPhotoPanel(bool open);
    void connectToggleSwitches();
    void latchFrameRate();
    void captureTick();
    void establishPhotoFolder(const QString &forThisRun);
    void startRecording();
    void recordPicture(const QByteArray &jpeg);
    void endRecording(const QString &why, bool modal = false);
    void showRecordingStatus();
    void installListView(QComboBox *combo);
    void fillLists();

    MainWindowForm *ui;
    httpconnect *httpPanel = nullptr;
    SerialConnect *serialPanel = nullptr;
    bool photoPanelOpen = false;
    bool dragging = false;
    QPoint dragOffset;
    QTimer *fpsTimer = nullptr;
    int frameCount = 0;
    QElapsedTimer fpsClock;
    int fps = 0;
    QPixmap lastFrame;        // a picture handed over decoded (showFrame)
    QByteArray lastPicture;   // or the module's bytes of the last good one
    QSize lastSize;
    LiveDecoder *liveDecoder = nullptr;
    QString savePath;
    ConnectionFlow flow;
    bool showingFlowMode = false;
    QTimer *statusPollTimer = nullptr;
    MessageBoxDialog messageBox;
    MessageBoxDialog recordingBox;
    QMap<uchar, clickBtn *> toggleButtons;
    bool frameReceived = false;
    QTimer *captureTimer = nullptr;
    int countdown = 0;
    QSettings *settings = nullptr;
    QFutureWatcher<QImage> thumbnailWatcher;
    bool thumbnailsPending = false;
    bool photoFailureReported = false;
    MessageBoxDialog *photoFailureBox = nullptr;
    QList<QPersistentModelIndex> thumbnailTargets;
    std::unique_ptr<RecordingSession> recordingSession;
    QStringList recordedFiles;
    QElapsedTimer recordingClock;
    QTimer *recordingStatusTimer = nullptr;
};
