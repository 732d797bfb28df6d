// The window as it stands after start: settings, photo folder, lists, pages.
#include "httpconnect.h"
#include "httppeer.h"
#include "ptypeer.h"
#include "serialconnect.h"
#include "mainwindow.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// Each test builds its own AppDirFixture and MainWindow, so settings and the photo folder start
// fresh every time.
class tst_MainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStartCreatesFolderAndSettings();
    void existingSettingsAreRestored();
    void listsHaveTheirItems();
    void connectionPagesAndInitialState();
    void switchesAreNumberedInOrder();
    void photoPanelToggleSurvivesRestart();
    void startOptionsConnectAndKeepTheFolderForThisRun();
    void startOptionSerialOpensAnUnlistedPort();
};

// system.ini in the fixture directory is the file the window reads its settings from and writes
// them to.
static QSettings iniIn(const AppDirFixture &dir)
{
    return QSettings(dir.path() + "/system.ini", QSettings::IniFormat);
}

void tst_MainWindow::firstStartCreatesFolderAndSettings()
{
    AppDirFixture dir;
    {
        // The file is read only after this window is destroyed, so the check sees everything the
        // window saved.
        MainWindow w;
        QCOMPARE(w.photoFolder(), dir.path() + "/image");
        QVERIFY(QFileInfo(dir.path() + "/image").isDir());
        QCOMPARE(w.findChild<QLineEdit *>("le_SavePath")->text(), dir.path() + "/image");
        QCOMPARE(w.width(), 980);
        QCOMPARE(w.height(), 605);
    }
    QSettings ini(dir.path() + "/system.ini", QSettings::IniFormat);
    // A first start stores just the photo path and the panel state; DeviceIP is written only once
    // an address is connected.
    QCOMPARE(ini.allKeys().size(), 2);
    QCOMPARE(ini.value("imagePath").toString(), dir.path() + "/image");
    QCOMPARE(ini.value("photoDialogState").toBool(), false);
    QVERIFY(!ini.contains("DeviceIP"));
}

void tst_MainWindow::existingSettingsAreRestored()
{
    AppDirFixture dir;
    {
        // QSettings goes out of scope before the window is built, so the values are on disk when
        // the window reads them.
        QSettings ini(dir.path() + "/system.ini", QSettings::IniFormat);
        ini.setValue("imagePath", dir.path() + "/elsewhere");
        ini.setValue("photoDialogState", true);
        ini.setValue("DeviceIP", "10.1.2.3");
    }
    MainWindow w;
    QCOMPARE(w.photoFolder(), dir.path() + "/elsewhere");
    // Unlike the default folder on first start, a restored path is not created.
    QVERIFY(!QFileInfo::exists(dir.path() + "/elsewhere")); // used as given, not created
    // The saved panel state is open, so the window starts wide and the exit button and title
    // follow that width.
    QCOMPARE(w.width(), 1230);
    QCOMPARE(w.findChild<QLineEdit *>("le_ipInput")->text(), QString("10.1.2.3"));
    QCOMPARE(w.wifiLink()->linkState(), int(httpconnect::Idle)); // address restored, not connected
    QCOMPARE(w.findChild<QWidget *>("Bn_Exit")->x(), 1200);
    QCOMPARE(w.findChild<QWidget *>("lab_title")->width(), 1200);
}

void tst_MainWindow::listsHaveTheirItems()
{
    AppDirFixture dir;
    MainWindow w;
    struct Expected
    {
        const char *combo;
        QStringList texts;
        QList<int> data;
        int current;
    };
    // An empty data list means item data is not compared: the loop collects none and empty matches
    // empty.
    const QList<Expected> table = {
        {"cb_FrameSize",
         {"UXGA(1600x1200)", "SXGA(1280x1024)", "XGA(1024x768)", "SVGA(800x600)", "VGA(640x480)",
          "CIF(400x296)", "QVGA(320x240)", "HQVGA(240x176)", "QQVGA(160x120)"},
         {13, 12, 10, 9, 8, 6, 5, 3, 1},
         0},
        {"comboBox_2", {"negative", "black and white", "greenish", "reddish", "blue", "retro"}, {}, 0},
        {"cb_connectMode", {"Wifi-Http", "Serial"}, {0, 1}, 1},
    };
    for (const Expected &e : table) {
        auto *combo = w.findChild<QComboBox *>(e.combo);
        QVERIFY2(combo, e.combo);
        QStringList texts;
        QList<int> data;
        for (int i = 0; i < combo->count(); ++i) {
            texts << combo->itemText(i);
            if (!e.data.isEmpty())
                data << combo->itemData(i).toInt();
        }
        QCOMPARE(texts, e.texts);
        QCOMPARE(data, e.data);
        QCOMPARE(combo->currentIndex(), e.current);
        // Every combo's popup view must be a QListWidget.
        QVERIFY(qobject_cast<QListWidget *>(combo->view()));
    }
    auto *mode = w.findChild<QComboBox *>("cb_connectMode");
    QVERIFY(!mode->itemIcon(0).isNull());
    QVERIFY(!mode->itemIcon(1).isNull());
}

void tst_MainWindow::connectionPagesAndInitialState()
{
    AppDirFixture dir;
    MainWindow w;
    auto *tabs = w.findChild<QTabWidget *>("tw_connect");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QString("SERIAL"));
    QCOMPARE(tabs->tabText(1), QString("HTTP"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->widget(0)->objectName(), QString("SerialConnect"));
    QCOMPARE(tabs->widget(1)->objectName(), QString("httpconnect"));
    QVERIFY(!w.findChild<QPushButton *>("bn_photo")->isEnabled());
    QVERIFY(!w.findChild<QPushButton *>("bn_timer")->isEnabled());
    // A fresh window starts its connection flow in Discovering.
    QCOMPARE(w.currentFlowState(), int(ConnectionFlow::Discovering));
    QCOMPARE(w.findChild<QSlider *>("hs_Quality")->value(), 15);
    QCOMPARE(w.findChild<QSlider *>("hs_Gain")->maximum(), 511);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.findChild<QWidget *>("bn_AWB")->size(), QSize(120, 24)); // placed 121 wide
    QVERIFY(w.findChild<QListWidget *>("listWidget")->count() == 0);
}

void tst_MainWindow::switchesAreNumberedInOrder()
{
    AppDirFixture dir;
    LogCapture log;
    MainWindow w;
    QStringList setLines;
    for (const QString &line : log.lines())
        if (line.startsWith("set cmd "))
            setLines << line;
    // Each switch logs its number in turn during construction, in ascending order from 8 to 12.
    QCOMPARE(setLines, QStringList({"set cmd 8", "set cmd 9", "set cmd 10", "set cmd 11", "set cmd 12"}));
}

void tst_MainWindow::photoPanelToggleSurvivesRestart()
{
    AppDirFixture dir;
    {
        MainWindow w;
        auto *tab = w.findChild<QPushButton *>("bn_openOther");
        // Three presses: open (1230), closed (980), open again, so the state saved is open.
        QTest::mousePress(tab, Qt::LeftButton);
        QCOMPARE(w.width(), 1230);
        QCOMPARE(tab->property("isopen").toBool(), true);
        QTest::mousePress(tab, Qt::LeftButton);
        QCOMPARE(w.width(), 980);
        QTest::mousePress(tab, Qt::LeftButton);
    }
    QCOMPARE(iniIn(dir).value("photoDialogState").toBool(), true);
    MainWindow again;
    // The saved open state makes a fresh window start wide.
    QCOMPARE(again.width(), 1230);
}

// What the command line gives the window at start: a photo folder for this run
// only, and an address that is connected to and remembered.
void tst_MainWindow::startOptionsConnectAndKeepTheFolderForThisRun()
{
    AppDirFixture dir;
    QTemporaryDir photos;
    const QString runFolder = photos.path() + "/run";
    TestPorts::use();
    HttpPeer peer(QStringLiteral("127.0.0.35"));
    {
        // The second argument sets the photo folder for this run only.
        MainWindow w(nullptr, runFolder);
        QCOMPARE(w.photoFolder(), runFolder);
        QVERIFY(QFileInfo(runFolder).isDir());
        w.connectAddress(peer.address());
        QTRY_COMPARE(peer.openStreams(), 1);
        QCOMPARE(w.findChild<QTabWidget *>("tw_connect")->currentIndex(), 1);
        // An address carrying a port, path or query is refused, so the field keeps the address
        // connected before it.
        w.connectAddress("127.0.0.9:8080/evil?"); // refused: neither used nor remembered
        QCOMPARE(w.findChild<QLineEdit *>("le_ipInput")->text(), peer.address());
    }
    QSettings ini = iniIn(dir);
    QCOMPARE(ini.value("DeviceIP").toString(), peer.address());
    // The run folder never reaches imagePath, so the next start uses the stored folder again.
    QVERIFY(ini.value("imagePath").toString() != runFolder);
}

// A pseudo-terminal is not among the ports the system lists: named at start,
// it is opened all the same.
void tst_MainWindow::startOptionSerialOpensAnUnlistedPort()
{
    AppDirFixture dir;
    PtyPeer pty;
    MainWindow w;
    w.connectSerial(pty.portPath());
    // The port opens through the event loop, so the flag is polled until it is set.
    QTRY_VERIFY(w.serialLink()->serialOpen);
    QCOMPARE(w.findChild<QTabWidget *>("tw_connect")->currentIndex(), 0);
    QTRY_VERIFY(!pty.frames.isEmpty()); // the module is asked for its settings and mode
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
