/*
 * Builds the main window's widget tree by hand at fixed pixel positions on one central widget. It
 * places a title bar with an exit button, a two-tab connection area, the live picture view with a
 * frame-rate overlay, and a left column of camera controls. On the right sit the photo, timer,
 * recording and gallery panel and a save-folder field. Three helpers make the repeated caption,
 * slider and toggle rows. All three parent to centralWidget, so setupUi must create it before
 * calling any of them. Fonts are built once and shared. setupUi ends by filling texts through
 * retranslateUi, selecting the first tab and wiring slots by object name.
 */
#include "mainwindowform.h"
#include "overlaylabel.h"
#include "pictureview.h"
#include "clickbtn.h"
#include "theme.h"
#include "themefont.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

namespace {

// Each accessor builds its font on the first call and keeps it in a function-local static. Every
// widget using it gets the same settings, and Theme::font runs once per accessor.
const QFont &fontF1() { static const QFont f = Theme::font(Theme::FontLight); return f; }
const QFont &fontF2() { static const QFont f = Theme::font(Theme::FontTabs, 12, QFont::Bold); return f; }
const QFont &fontF3() { static const QFont f = Theme::font(Theme::FontLight, 10, QFont::Bold); return f; }
const QFont &fontF4() { static const QFont f = Theme::font(Theme::FontTitle, 12, QFont::Normal); return f; }
const QFont &fontF5() { static const QFont f = Theme::font(Theme::FontLight, 11, QFont::Normal); return f; }
const QFont &fontF6() { static const QFont f = Theme::font(Theme::FontLight, 10); return f; }
const QFont &fontF7() { static const QFont f = Theme::font(Theme::FontLight, 12); return f; }
const QFont &fontF8() { static const QFont f = Theme::font(nullptr, 7); return f; }

// Compact tabs: the pane below them must hold a whole link panel (283 x 96).
const char kTabStyle[] =
    "QTabWidget::pane {\nbackground-color: green;\nborder: none;\n}\n"
    "QTabWidget QTabBar::tab {\nborder-color: black;\nborder-width: 3px;\nborder-bottom: none;\n"
    "border-top-left-radius: 6px;\nborder-top-right-radius: 6px;\nbackground: transparent;\n"
    "color: #EEEEEE;\nwidth: 100px;\nheight: 24px;\npadding: 0px;\n}\n"
    "QTabWidget QTabBar::tab:!selected:hover {\n"
    "background: rgba(255, 255, 255, 100);\nborder-color: black;\n}\n"
    "QTabWidget QTabBar::tab:selected {\nbackground: #00ADB5;\ncolor: #222831;\n}\n"
    "QTabWidget QTabBar::tab:!selected {\nbackground: none;\ncolor: #EEEEEE;\nborder: none;\n}\n";

// A red button drawn from a resource icon that turns yellow on hover and press. Its text is
// cleared in retranslateUi.
const char kExitStyle[] =
    "QPushButton {\nimage: url(:/icon/icon/no.png);\ncolor: rgb(255, 255, 255);\n"
    "background-color: rgb(200, 0, 0);\nborder: transparent;\npadding: 8px;\n}\n"
    "QPushButton:hover {\nbackground-color: rgb(255, 200, 0);\ncolor: rgb(255, 255, 255);\n}\n"
    "QPushButton:pressed {\nbackground-color: rgb(255, 200, 0);\n}\n";

// Rounded on the right while closed. When the dynamic property isopen is "true", the rounding
// moves to the left. A change of that property at run time shows only after the widget's style is
// polished again. The transparent text colour hides any label.
const char kPanelTabStyle[] =
    "QPushButton {\nbackground-color: rgb(0, 173, 184);\ncolor: transparent;\nborder: transparent;\n"
    "padding: 20px;\nborder-top-left-radius: 0px;\nborder-bottom-left-radius: 0px;\n"
    "border-top-right-radius: 6px;\nborder-bottom-right-radius: 6px;\n}\n"
    "QPushButton[isopen=\"true\"] {\nborder-top-left-radius: 6px;\nborder-bottom-left-radius: 6px;\n"
    "border-top-right-radius: 0px;\nborder-bottom-right-radius: 0px;\n}\n"
    "QPushButton:hover {\nbackground-color: rgb(0, 205, 212);\n}\n"
    "QPushButton:!enabled {\nbackground-color: rgb(100, 100, 100);\n}\n";

// A borderless icon button whose background is fully transparent until hovered; disabled, it turns
// grey.
const char kSaveStyle[] =
    "QPushButton {\nbackground-color: rgba(0, 173, 184, 0);\nimage: url(:/icon/icon/save.png);\n"
    "color: transparent;\nborder: transparent;\npadding: 2px;\n}\n"
    "QPushButton:hover {\nbackground-color: rgb(86, 86, 86);\n}\n"
    "QPushButton:!enabled {\nbackground-color: rgb(100, 100, 100);\n}\n";

const char kPhotoStyle[] =
    "QPushButton {\nbackground-color: rgb(0, 173, 184);\nimage: url(:/icon/icon/photo_w.png);\n"
    "color: transparent;\nborder: transparent;\npadding: 20px;\n}\n"
    "QPushButton:hover {\nbackground-color: rgb(0, 205, 212);\n}\n"
    "QPushButton:!enabled {\nbackground-color: rgb(100, 100, 100);\n}\n";

// Checkable: checked is teal, unchecked is grey, and the hover colour depends on which state it is
// in.
const char kTimerStyle[] =
    "QPushButton {\nbackground-color: rgb(80, 80, 80);\nimage: url(:/icon/icon/timer_icon.png);\n"
    "color: transparent;\nborder: transparent;\npadding: 5px;\n}\n"
    "QPushButton:hover:checked {\nbackground-color: rgb(0, 205, 212);\n}\n"
    "QPushButton:hover:!checked {\nbackground-color: rgb(100, 100, 100);\n}\n"
    "QPushButton:checked {\nbackground-color: rgb(0, 173, 184);\n}\n"
    "QPushButton:!enabled {\nbackground-color: rgb(100, 100, 100);\n}\n";

const char kIntervalStyle[] =
    "QLineEdit {\ncolor: rgb(255, 255, 255);\nbackground-color: #393e46;\nborder: 0px solid rgb(50,50,50);\n}\n"
    "QLineEdit:hover {\nborder: 1px solid rgb(0, 173, 184);\n}\n"
    "QLineEdit:selected:active {\nborder: 1px solid rgb(0, 173, 184);\n}\n"
    "QLineEdit:!enabled {\ncolor: rgb(100, 100, 100);\n}\n";

// The vertical scrollbar is 8 px wide. Its arrow buttons are 0 px high, so only the rounded handle
// shows. Selected items get yellow text whether or not the list is active.
const char kGalleryStyle[] =
    "QListWidget {\nborder: transparent;\nbackground-color: #393e46;\ncolor: rgb(180, 180, 180);\n}\n"
    "QListWidget::item {\ncolor: rgb(200,200,200);\nborder: 0px solid gray;\n}\n"
    "QListWidget::item:hover {\ncolor: rgb(210,210,210);\nbackground-color: rgb(50, 50, 50);\n}\n"
    "QListWidget::item::selected:active {\ncolor: rgb(255,200,0);\nbackground-color: rgb(50, 50, 50);\n}\n"
    "QListWidget::item:selected {\ncolor: rgb(255,200,0);\nbackground-color: rgb(50, 50, 50);\n}\n"
    "QScrollBar:vertical {\nwidth: 8px;\nbackground-color: #393e46;\nborder: none;\nmargin: 0px;\n}\n"
    "QScrollBar::handle:vertical {\nbackground: #00ADB5;\nborder-radius: 4px;\nmin-height: 20px;\n}\n"
    "QScrollBar::handle:vertical:hover {\nbackground: rgb(0, 205, 212);\n}\n"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {\nheight: 0px;\nborder: none;\n}\n"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {\nbackground: none;\n}\n";

// Field and button share a yellow hover border, so the folder field and its chooser read as one
// control.
const char kFolderFieldStyle[] =
    "QLineEdit {\ncolor: rgb(255, 255, 255);\nbackground-color: #393e46;\n"
    "border: 1px solid rgb(50,50,50);\npadding-left: 10px;\n}\n"
    "QLineEdit:hover {\nborder: 1px solid rgb(255,200,0);\n}\n"
    "QLineEdit:selected:active {\nborder: 1px solid rgb(255,200,0);\n}\n"
    "QLineEdit:!enabled {\ncolor: rgb(100, 100, 100);\n}\n";

const char kFolderButtonStyle[] =
    "QPushButton {\ncolor: rgb(255, 255, 255);\nbackground-color: #393e46;\nborder: 1px solid rgb(50,50,50);\n}\n"
    "QPushButton:hover {\nborder: 1px solid rgb(255,200,0);\ncolor: rgb(255, 255, 255);\n}\n"
    "QPushButton:pressed {\nbackground-color: rgb(255, 200, 0);\ncolor: rgb(30, 30, 30);\n}\n"
    "QPushButton:!enabled {\ncolor: rgb(100, 100, 100);\n}\n";

// Checkable: a checked button turns red while it is recording.
const char kRecordStyle[] =
    "QPushButton {\ncolor: rgb(255, 255, 255);\nbackground-color: rgb(80, 80, 80);\nborder: transparent;\n}\n"
    "QPushButton:hover {\nbackground-color: rgb(100, 100, 100);\n}\n"
    "QPushButton:checked {\nbackground-color: rgb(200, 40, 40);\n}\n"
    "QPushButton:!enabled {\nbackground-color: rgb(100, 100, 100);\ncolor: rgb(160, 160, 160);\n}\n";

} // namespace

// Every caption is 21 px high with the same bold font and theme style; only position and width
// vary. caption("label_3", 15, 240, 71) gives a 71 x 21 label at (15, 240).
QLabel *MainWindowForm::caption(const char *name, int x, int y, int width)
{
    auto *label = new QLabel(centralWidget);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(QRect(x, y, width, 21));
    label->setFont(fontF3());
    label->setStyleSheet(Theme::labelTextStyle);
    return label;
}

// All sliders sit at x 160, 101 px wide, between caption slots at x 130 and 270 that show the
// range ends. Tracking is on, so value changes are sent while the handle is dragged. Quality spans
// 15 to 63 and moves 10 per page step.
QSlider *MainWindowForm::slider(const char *name, int y, int minimum, int maximum, int pageStep)
{
    auto *s = new QSlider(centralWidget);
    s->setObjectName(QString::fromLatin1(name));
    s->setGeometry(QRect(160, y, 101, 22));
    s->setStyleSheet(Theme::sliderStyle);
    s->setMinimum(minimum);
    s->setMaximum(maximum);
    s->setSingleStep(1);
    s->setPageStep(pageStep);
    s->setTracking(true);
    s->setOrientation(Qt::Horizontal);
    return s;
}

// Toggles sit at x 130, 121 x 24; only geometry and name are set here.
clickBtn *MainWindowForm::toggle(const char *name, int y)
{
    auto *b = new clickBtn(centralWidget);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(QRect(130, y, 121, 24));
    return b;
}

void MainWindowForm::setupUi(QMainWindow *window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    // The right-hand panel starts at x 990, so it fits only because the window is 1239 wide.
    window->resize(1239, 605);
    window->setStyleSheet(Theme::windowBackgroundStyle);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));

    // The 950 px title and the 30 px exit button beside it end the top bar at x 980.
    lab_title = new QLabel(centralWidget);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    lab_title->setGeometry(QRect(0, 0, 950, 30));
    lab_title->setFont(fontF4());
    lab_title->setStyleSheet(QStringLiteral("padding:0px 0px 0px 20px;\ncolor:#222831;\nbackground-color: #EEEEEE;"));

    Bn_Exit = new QPushButton(centralWidget);
    Bn_Exit->setObjectName(QStringLiteral("Bn_Exit"));
    Bn_Exit->setGeometry(QRect(950, 0, 30, 30));
    Bn_Exit->setStyleSheet(kExitStyle);

    tw_connect = new QTabWidget(centralWidget);
    tw_connect->setObjectName(QStringLiteral("tw_connect"));
    tw_connect->setGeometry(QRect(10, 40, 283, 131));
    tw_connect->setFont(fontF2());
    tw_connect->setStyleSheet(kTabStyle);
    // The pages are created without a parent; addTab makes them children of tw_connect. They stay
    // empty here.
    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    tw_connect->addTab(tab, QString());
    tab_2 = new QWidget();
    tab_2->setObjectName(QStringLiteral("tab_2"));
    tw_connect->addTab(tab_2, QString());

    // The view spans x 300 to 961 and y 40 to 590, the widest area of the window.
    Lab_Image = new PictureView(Theme::windowBackground, centralWidget);
    Lab_Image->setObjectName(QStringLiteral("Lab_Image"));
    Lab_Image->setGeometry(QRect(300, 40, 661, 550));
    Lab_Image->setStyleSheet(QStringLiteral("background-color: transparent;\ncolor:transparent;\nborder:transparent;"));

    // Lies inside the view's top-right corner. It is created after the view, so as a later sibling
    // it is drawn above it.
    lab_fps = new OverlayLabel(centralWidget);
    lab_fps->setObjectName(QStringLiteral("lab_fps"));
    lab_fps->setGeometry(QRect(810, 60, 151, 31));
    lab_fps->setFont(fontF5());
    lab_fps->setStyleSheet(QStringLiteral("background-color:rgba(0, 173, 184, 128);\ncolor: rgb(255, 255, 255);"));
    lab_fps->setAlignment(Qt::AlignCenter);

    // A 12 x 120 strip between the view's right edge and the photo panel.
    bn_openOther = new QPushButton(centralWidget);
    bn_openOther->setObjectName(QStringLiteral("bn_openOther"));
    bn_openOther->setGeometry(QRect(968, 260, 12, 120));
    bn_openOther->setStyleSheet(kPanelTabStyle);

    // Both 31 x 31 labels sit at y 40, on the tab row of tw_connect, at x 220 and 260.
    lab_connectMode = new QLabel(centralWidget);
    lab_connectMode->setObjectName(QStringLiteral("lab_connectMode"));
    lab_connectMode->setGeometry(QRect(260, 40, 31, 31));
    lab_connectMode->setFont(fontF5());
    lab_connectMode->setAlignment(Qt::AlignCenter);
    lab_connectMode_2 = new QLabel(centralWidget);
    lab_connectMode_2->setObjectName(QStringLiteral("lab_connectMode_2"));
    lab_connectMode_2->setGeometry(QRect(220, 40, 31, 31));
    lab_connectMode_2->setFont(fontF5());
    lab_connectMode_2->setAlignment(Qt::AlignCenter);

    // Left column: one row every 30 px.
    label_27 = caption("label_27", 15, 180, 101);
    // Narrower than the other combo boxes (131 against 161) to leave room for the 21 px save
    // button at x 270.
    cb_connectMode = new QComboBox(centralWidget);
    cb_connectMode->setObjectName(QStringLiteral("cb_connectMode"));
    cb_connectMode->setGeometry(QRect(130, 180, 131, 21));
    cb_connectMode->setFont(fontF6());
    cb_connectMode->setStyleSheet(Theme::comboBoxCompactStyle);
    bn_photo_3 = new QPushButton(centralWidget);
    bn_photo_3->setObjectName(QStringLiteral("bn_photo_3"));
    bn_photo_3->setGeometry(QRect(270, 180, 21, 21));
    bn_photo_3->setStyleSheet(kSaveStyle);

    label_2 = caption("label_2", 15, 210, 71);
    cb_FrameSize = new QComboBox(centralWidget);
    cb_FrameSize->setObjectName(QStringLiteral("cb_FrameSize"));
    cb_FrameSize->setGeometry(QRect(130, 210, 161, 21));
    cb_FrameSize->setFont(fontF1());
    cb_FrameSize->setStyleSheet(Theme::comboBoxStyle);

    label_3 = caption("label_3", 15, 240, 71);
    // A slider's range and its two end captions are set apart: the captions' texts come from
    // retranslateUi. Changing a range here needs those texts changed to match, for example 15 and
    // 63 for Quality.
    hs_Quality = slider("hs_Quality", 240, 15, 63, 10);
    label_7 = caption("label_7", 130, 240, 16);
    label_14 = caption("label_14", 270, 240, 16);

    label_4 = caption("label_4", 15, 270, 81);
    hs_Brightness = slider("hs_Brightness", 270, -3, 3, 1);
    label_8 = caption("label_8", 130, 270, 16);
    label_12 = caption("label_12", 270, 270, 16);
    // Only the right-end captions of brightness, contrast and saturation are centred. Quality, AE
    // level and gain keep the default alignment.
    label_12->setAlignment(Qt::AlignCenter);

    label_5 = caption("label_5", 15, 300, 71);
    hs_Contrast = slider("hs_Contrast", 300, -3, 3, 1);
    label_9 = caption("label_9", 130, 300, 16);
    label_13 = caption("label_13", 270, 300, 16);
    label_13->setAlignment(Qt::AlignCenter);

    label_6 = caption("label_6", 15, 330, 71);
    hs_Saturation = slider("hs_Saturation", 330, -4, 4, 1);
    label_10 = caption("label_10", 130, 330, 16);
    label_11 = caption("label_11", 270, 330, 16);
    label_11->setAlignment(Qt::AlignCenter);

    label_15 = caption("label_15", 15, 360, 101);
    comboBox_2 = new QComboBox(centralWidget);
    comboBox_2->setObjectName(QStringLiteral("comboBox_2"));
    comboBox_2->setGeometry(QRect(130, 360, 161, 21));
    comboBox_2->setFont(fontF1());
    comboBox_2->setStyleSheet(Theme::comboBoxStyle);

    label_16 = caption("label_16", 15, 390, 101);
    bn_AWB = toggle("bn_AWB", 390);
    label_17 = caption("label_17", 15, 420, 101);
    bn_AECDsp = toggle("bn_AECDsp", 420);
    label_18 = caption("label_18", 15, 450, 101);
    hs_AELevel = slider("hs_AELevel", 450, -5, 5, 1);
    label_23 = caption("label_23", 130, 450, 16);
    label_22 = caption("label_22", 270, 450, 16);
    label_19 = caption("label_19", 15, 480, 101);
    bn_AGC = toggle("bn_AGC", 480);
    label_24 = caption("label_24", 15, 510, 101);
    // Gain runs from 0 to 511 with a page step of 20, the widest range in the column.
    hs_Gain = slider("hs_Gain", 510, 0, 511, 20);
    label_25 = caption("label_25", 130, 510, 16);
    // 31 px wide to hold three digits, so it reaches x 301, past the view's left edge at 300.
    label_26 = caption("label_26", 270, 510, 31);
    // Its last column lies under the live view's first: below the view, it is
    // not repainted (text laid out again) with every picture.
    label_26->stackUnder(Lab_Image);
    label_20 = caption("label_20", 15, 540, 101);
    bn_HMirror = toggle("bn_HMirror", 540);
    label_21 = caption("label_21", 15, 570, 101);
    // The last row starts at y 570 and ends at 591, inside the window's 605 px height.
    bn_VFlip = toggle("bn_VFlip", 570);

    // Photo panel, right of x = 980: cut off while the window is narrow.
    bn_photo = new QPushButton(centralWidget);
    bn_photo->setObjectName(QStringLiteral("bn_photo"));
    bn_photo->setGeometry(QRect(990, 40, 151, 120));
    bn_photo->setStyleSheet(kPhotoStyle);

    // Timer button, label and field are stacked in 40 px steps from y 40 to 160, the same height
    // as the photo button to their left.
    bn_timer = new QPushButton(centralWidget);
    bn_timer->setObjectName(QStringLiteral("bn_timer"));
    bn_timer->setGeometry(QRect(1140, 40, 81, 40));
    bn_timer->setStyleSheet(kTimerStyle);
    bn_timer->setCheckable(true);
    bn_timer->setChecked(false);

    lb_timer = new QLabel(centralWidget);
    lb_timer->setObjectName(QStringLiteral("lb_timer"));
    lb_timer->setGeometry(QRect(1140, 80, 81, 40));
    lb_timer->setFont(fontF7());
    lb_timer->setStyleSheet(QStringLiteral("\ncolor:#222831;\nbackground-color: #EEEEEE;"));
    lb_timer->setAlignment(Qt::AlignCenter);

    le_timer = new QLineEdit(centralWidget);
    le_timer->setObjectName(QStringLiteral("le_timer"));
    le_timer->setGeometry(QRect(1140, 120, 81, 40));
    le_timer->setFont(fontF7());
    le_timer->setStyleSheet(kIntervalStyle);
    le_timer->setAlignment(Qt::AlignCenter);

    // Recording: the button and, while it records, elapsed time and file size.
    bn_record = new QPushButton(centralWidget);
    bn_record->setObjectName(QStringLiteral("bn_record"));
    bn_record->setGeometry(QRect(990, 170, 81, 31));
    bn_record->setFont(fontF7());
    bn_record->setStyleSheet(kRecordStyle);
    bn_record->setCheckable(true);

    lb_record = new QLabel(centralWidget);
    lb_record->setObjectName(QStringLiteral("lb_record"));
    lb_record->setGeometry(QRect(1075, 170, 146, 31));
    lb_record->setFont(fontF7());
    lb_record->setStyleSheet(QStringLiteral("\ncolor: rgb(255, 255, 255);\nbackground-color: #393e46;"));
    lb_record->setAlignment(Qt::AlignCenter);

    // The test program finds this list by the name "listWidget", so renaming it breaks that
    // lookup. Sorting is off, so items stay in the order they are added. NoFocus keeps the list
    // from taking keyboard focus.
    listWidget = new QListWidget(centralWidget);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setGeometry(QRect(990, 206, 231, 345));
    listWidget->setFont(fontF8());
    listWidget->setFocusPolicy(Qt::NoFocus);
    listWidget->setStyleSheet(kGalleryStyle);
    listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidget->setDragDropMode(QAbstractItemView::DragDrop);
    listWidget->setProperty("showDropIndicator", false);
    listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listWidget->setViewMode(QListView::IconMode);
    listWidget->setModelColumn(0);
    listWidget->setSortingEnabled(false);
    listWidget->setCurrentRow(-1);

    // Read-only: the folder is chosen with bn_savePath, not typed.
    le_SavePath = new QLineEdit(centralWidget);
    le_SavePath->setObjectName(QStringLiteral("le_SavePath"));
    le_SavePath->setGeometry(QRect(990, 560, 161, 31));
    le_SavePath->setStyleSheet(kFolderFieldStyle);
    le_SavePath->setReadOnly(true);

    bn_savePath = new QPushButton(centralWidget);
    bn_savePath->setObjectName(QStringLiteral("bn_savePath"));
    bn_savePath->setGeometry(QRect(1150, 560, 71, 31));
    bn_savePath->setStyleSheet(kFolderButtonStyle);

    // setCentralWidget comes after every child exists. The tab index is set after texts are
    // filled. connectSlotsByName runs last so each named child can be matched.
    window->setCentralWidget(centralWidget);
    retranslateUi(window);
    tw_connect->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(window);
}

void MainWindowForm::retranslateUi(QMainWindow *window)
{
    // The lambda hides QObject::tr inside this method and fixes the context to "MainWindow" for
    // every text.
    auto tr = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };
    window->setWindowTitle(tr("MainWindow"));
    lab_title->setText(tr("Vistrel"));
    Bn_Exit->setText(QString());
    tw_connect->setTabText(0, tr("SERIAL"));
    tw_connect->setTabText(1, tr("HTTP"));
    Lab_Image->setText(QString());
    lab_fps->setText(tr("FPS:--"));
    bn_record->setText(tr("REC"));
    label_27->setText(tr("Connect Mode"));
    label_2->setText(tr("Resolution"));
    label_3->setText(tr("Quality"));
    // Each pair of numbers mirrors the range of the slider between them.
    label_7->setText(tr("15"));
    label_14->setText(tr("63"));
    label_4->setText(tr("Brightness"));
    label_8->setText(tr("-3"));
    label_12->setText(tr("3"));
    label_5->setText(tr("Contrast"));
    label_9->setText(tr("-3"));
    label_13->setText(tr("3"));
    label_6->setText(tr("Saturation"));
    label_10->setText(tr("-4"));
    label_11->setText(tr("4"));
    label_15->setText(tr("Special Effect"));
    label_16->setText(tr("AWB"));
    label_17->setText(tr("AEC DSP"));
    label_18->setText(tr("AE Level"));
    label_23->setText(tr("-5"));
    label_22->setText(tr("5"));
    label_19->setText(tr("AGC"));
    label_24->setText(tr("Gain"));
    label_25->setText(tr("0"));
    label_26->setText(tr("511"));
    label_20->setText(tr("H-Mirror"));
    label_21->setText(tr("V-Flip"));
    lb_timer->setText(tr("100"));
    le_timer->setText(tr("100"));
    // This source text is not English. translate returns it unchanged unless a translation for
    // this context supplies another.
    bn_savePath->setText(tr("选择"));
}
