/*
 * Declares the main window's widgets as public pointers that the window code reaches directly,
 * with setupUi to build them on a QMainWindow and retranslateUi to set their texts. Every pointer
 * starts null, so touching one before setupUi has run reads null. The forward declarations keep
 * the widget headers out of every file that includes this one. That covers the program's own
 * PictureView, OverlayLabel and clickBtn as well as the Qt widget classes.
 */
#pragma once

class QComboBox;
class QLabel;
class OverlayLabel;
class PictureView;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;
class clickBtn;

// The main window's fixed form: every widget at its pixel rectangle, no layouts.
class MainWindowForm
{
public:
    // Top-level pieces of the window: the central widget, title, exit button, the tab widget with
    // two page widgets, the picture view with its fps overlay, and the connection-mode labels.
    QWidget *centralWidget = nullptr;
    QLabel *lab_title = nullptr;
    QPushButton *Bn_Exit = nullptr;
    QTabWidget *tw_connect = nullptr;
    QWidget *tab = nullptr;
    QWidget *tab_2 = nullptr;
    PictureView *Lab_Image = nullptr;
    OverlayLabel *lab_fps = nullptr;
    QPushButton *bn_openOther = nullptr;
    QLabel *lab_connectMode = nullptr;
    QLabel *lab_connectMode_2 = nullptr;

    // The settings controls (combo boxes, four sliders, clickBtn toggles) are declared in sequence
    // with the numbered labels created around them.
    QLabel *label_27 = nullptr;
    QComboBox *cb_connectMode = nullptr;
    QPushButton *bn_photo_3 = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *cb_FrameSize = nullptr;
    QLabel *label_3 = nullptr;
    QSlider *hs_Quality = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *label_14 = nullptr;
    QLabel *label_4 = nullptr;
    QSlider *hs_Brightness = nullptr;
    QLabel *label_8 = nullptr;
    QLabel *label_12 = nullptr;
    QLabel *label_5 = nullptr;
    QSlider *hs_Contrast = nullptr;
    QLabel *label_9 = nullptr;
    QLabel *label_13 = nullptr;
    QLabel *label_6 = nullptr;
    QSlider *hs_Saturation = nullptr;
    QLabel *label_10 = nullptr;
    QLabel *label_11 = nullptr;
    QLabel *label_15 = nullptr;
    QComboBox *comboBox_2 = nullptr;
    QLabel *label_16 = nullptr;
    clickBtn *bn_AWB = nullptr;
    QLabel *label_17 = nullptr;
    clickBtn *bn_AECDsp = nullptr;
    QLabel *label_18 = nullptr;
    QSlider *hs_AELevel = nullptr;
    QLabel *label_23 = nullptr;
    QLabel *label_22 = nullptr;
    QLabel *label_19 = nullptr;
    clickBtn *bn_AGC = nullptr;
    QLabel *label_24 = nullptr;
    QSlider *hs_Gain = nullptr;
    QLabel *label_25 = nullptr;
    QLabel *label_26 = nullptr;
    QLabel *label_20 = nullptr;
    clickBtn *bn_HMirror = nullptr;
    QLabel *label_21 = nullptr;
    clickBtn *bn_VFlip = nullptr;

    // Capture controls, the list widget and the save-folder line edit with its browse button.
    QPushButton *bn_photo = nullptr;
    QPushButton *bn_timer = nullptr;
    QLabel *lb_timer = nullptr;
    QPushButton *bn_record = nullptr;
    QLabel *lb_record = nullptr;
    QLineEdit *le_timer = nullptr;
    QListWidget *listWidget = nullptr;
    QLineEdit *le_SavePath = nullptr;
    QPushButton *bn_savePath = nullptr;

    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);

private:
    // Private helpers, callable only from this class's own methods. Each takes an object name and
    // placement; the slider one also takes its range and page step.
    QLabel *caption(const char *name, int x, int y, int width);
    QSlider *slider(const char *name, int y, int minimum, int maximum, int pageStep);
    clickBtn *toggle(const char *name, int y);
};
