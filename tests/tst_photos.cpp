// Photos, the gallery, the photo folder, timed capture and the two small dialogs.
#include "imagedialog.h"
#include "ipdialog.h"
#include "mainwindow.h"
#include "messageboxdialog.h"
#include "photogallery.h"
#include "testsupport.h"

#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// Each private slot is one test run by Qt Test, and each _data slot supplies the rows for the slot
// of the same name without that suffix.
class tst_Photos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void photoNameAndFreeName();
    void thumbnailSizes_data();
    void thumbnailSizes();
    void galleryLoading();
    void takingAPhotoAddsAnItem();
    void unwritablePhotoAddsNothing();
    void undecodablePictureNeverBecomesAPhoto();
    void folderChooserCancelChangesNothing();
    void timedCapture_data();
    void timedCapture();
    void timedCaptureStopsOnEditAndUncheck();
    void addressDialogCopiesExactly();
    void viewerShowsPictureAtItsSize();
};

namespace {

// Gallery items are read back through this role to get each photo's path, so these tests only pass
// when it equals the role the gallery stores paths under.
constexpr int kPathRole = Qt::UserRole + 1;

// Creates or truncates the file and writes the bytes; the file is closed when f goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Collects every item's text in list order, so the gallery's contents can be compared as one list.
QStringList itemTexts(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// dir is declared before w, so the fixture exists before the window is built and is destroyed only
// after it.
struct Window
{
    AppDirFixture dir;
    MainWindow w;
    // Looked up by object name on each call rather than cached.
    QListWidget *gallery() { return w.findChild<QListWidget *>("listWidget"); }
    template<typename T>
    T *child(const char *name) { return w.findChild<T *>(name); }
    // Gives the window a decoded 640 x 480 frame. The photo tests need this frame before a press
    // can save anything, and they check it as the saved size.
    void feedPicture() { w.showFrame(QImage::fromData(TestMedia::file("vga-640x480.jpg"))); }
};

} // namespace

// The name is year_month_day_hour_minute_second_millisecond, zero padded, so 42 ms becomes 042.
// freePath returns that name while it is free, then adds _1, then _2, as each earlier name gets
// taken.
void tst_Photos::photoNameAndFreeName()
{
    const QDateTime t(QDate(2021, 5, 31), QTime(7, 10, 8, 42));
    QCOMPARE(PhotoGallery::fileName(t), QString("2021_05_31_07_10_08_042.jpg"));
    QTemporaryDir dir;
    const QString first = PhotoGallery::freePath(dir.path(), t);
    QCOMPARE(first, dir.path() + "/2021_05_31_07_10_08_042.jpg");
    writeFile(first, "x");
    const QString second = PhotoGallery::freePath(dir.path(), t);
    QCOMPARE(second, dir.path() + "/2021_05_31_07_10_08_042_1.jpg");
    writeFile(second, "x");
    QCOMPARE(PhotoGallery::freePath(dir.path(), t), dir.path() + "/2021_05_31_07_10_08_042_2.jpg");
    // The gallery still lists the renamed photo with its time.
    const auto entries = PhotoGallery::scan(dir.path());
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].text, QString("07:10:08"));
    QCOMPARE(entries[1].text, QString("07:10:08"));
}

// Thumbnails fit a 50 x 50 box and keep the aspect ratio, with the fraction dropped. 1600 x 1200
// gives 50 x 37.5, so 37, and 1599 x 1199 also gives 37. A 20 x 10 picture is enlarged to 50 x 25.
void tst_Photos::thumbnailSizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("thumb");
    QTest::newRow("1600x1200") << QSize(1600, 1200) << QSize(50, 37);
    QTest::newRow("1599x1199") << QSize(1599, 1199) << QSize(50, 37);
    QTest::newRow("portrait") << QSize(480, 640) << QSize(37, 50);
    QTest::newRow("tiny") << QSize(20, 10) << QSize(50, 25);
}

// The same expected size is checked twice: once from the pixmap in memory, and once after the
// pixmap is saved as JPEG and read back through loadThumbnail.
void tst_Photos::thumbnailSizes()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, thumb);
    QPixmap pixmap(picture);
    pixmap.fill(Qt::darkCyan);
    QCOMPARE(PhotoGallery::thumbnail(pixmap).size(), thumb);
    QTemporaryDir dir;
    const QString path = dir.path() + "/p.jpg";
    QVERIFY(pixmap.save(path));
    QCOMPARE(PhotoGallery::loadThumbnail(path).size(), thumb);
}

void tst_Photos::galleryLoading()
{
    // The window looks for photos in the image folder under this fixture's path, which is why the
    // files are written there.
    AppDirFixture dir;
    const QString folder = dir.path() + "/image";
    QDir().mkpath(folder);
    const QByteArray jpeg = TestMedia::jpeg(160, 120);
    writeFile(folder + "/photo.jpg", jpeg);
    writeFile(folder + "/1_2_3_4_5_6_7.jpg", jpeg);
    writeFile(folder + "/2021_05_31_07_10_08_042.JPG", jpeg);
    writeFile(folder + "/2020_01_02_03_04_05_006.jpg", "not a picture");
    writeFile(folder + "/2020_01_02_03_04_06_006.jpg", TestMedia::bomb(16000, 16000));
    writeFile(folder + "/2020_01_02_13_14_15_016.png", jpeg);
    QDir().mkpath(folder + "/2020_01_02_03_04_05_999.jpg"); // a folder, not a file

    MainWindow w;
    QSignalSpy loaded(&w, &MainWindow::galleryLoaded);
    auto *gallery = w.findChild<QListWidget *>("listWidget");
    // The spy is attached before loading can finish, so the first galleryLoaded is not missed.
    QTRY_VERIFY(!w.galleryLoading());
    QTRY_COMPARE(loaded.count(), 1);
    // The extra 200 ms would catch a second galleryLoaded if loading ran again.
    QTest::qWait(200);
    QCOMPARE(loaded.count(), 1); // once: nothing keeps the event loop busy afterwards
    QStringList texts = itemTexts(gallery);
    // Sorted, so the check does not depend on the order the items were added in.
    texts.sort();
    QCOMPARE(texts, QStringList({"03:04:05", "03:04:06", "4:5:6"}));
    for (int i = 0; i < gallery->count(); ++i) {
        const QString path = gallery->item(i)->data(kPathRole).toString();
        QVERIFY(QFileInfo(path).isAbsolute());
        // Only the two files whose bytes are not a usable picture may have a null icon: the text
        // file and the header declaring 16000 x 16000. Every other item must show a thumbnail.
        const bool unreadable = path.endsWith("2020_01_02_03_04_05_006.jpg") || path.endsWith("_06_006.jpg");
        QCOMPARE(gallery->item(i)->icon().isNull(), unreadable);
    }
}

// Two presses in quick succession must give two different files, and the optional _N part of the
// name pattern allows for that.
void tst_Photos::takingAPhotoAddsAnItem()
{
    Window win;
    QTest::mousePress(win.child<QPushButton>("bn_photo"), Qt::LeftButton); // disabled, no picture yet
    QCOMPARE(win.gallery()->count(), 0);
    win.feedPicture();
    // Taken just before the presses, so the item's hh:mm:ss can be checked to within one second
    // across a second boundary.
    const QTime before = QTime::currentTime();
    QTest::mousePress(win.child<QPushButton>("bn_photo"), Qt::LeftButton);
    QTest::mousePress(win.child<QPushButton>("bn_photo"), Qt::LeftButton);
    QCOMPARE(win.gallery()->count(), 2);
    const QString path = win.gallery()->item(0)->data(kPathRole).toString();
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).path(), win.w.photoFolder());
    QVERIFY(QRegularExpression("^\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d{3}(_\\d+)?\\.jpg$")
                .match(QFileInfo(path).fileName()).hasMatch());
    // The saved photo keeps the frame's full 640 x 480.
    QCOMPARE(QImage(path).size(), QSize(640, 480));
    const QTime itemTime = QTime::fromString(win.gallery()->item(0)->text(), "hh:mm:ss");
    QVERIFY(qAbs(itemTime.secsTo(before)) <= 1);
    QVERIFY(win.gallery()->item(1)->data(kPathRole).toString() != path);
}

// The folder is removed after feedPicture, so the button is enabled but the save fails. Two
// failures must add no items, show exactly one visible box with the exact text, and log a line
// starting with photo not saved.
void tst_Photos::unwritablePhotoAddsNothing()
{
    Window win;
    LogCapture log;
    win.feedPicture();
    QDir(win.w.photoFolder()).removeRecursively();
    QTest::mousePress(win.child<QPushButton>("bn_photo"), Qt::LeftButton);
    QTest::mousePress(win.child<QPushButton>("bn_photo"), Qt::LeftButton);
    QCOMPARE(win.gallery()->count(), 0);
    // Said in the window, once for the run of failures.
    int boxes = 0;
    // Only visible boxes with exactly this text are counted, so a second box for the second
    // failure would make the count 2.
    for (auto *box : win.w.findChildren<MessageBoxDialog *>())
        if (box->isVisible() && box->text() == "Photo not saved\nCannot write the photo folder")
            ++boxes;
    QCOMPARE(boxes, 1);
    bool explained = false;
    for (const QString &line : log.lines())
        explained |= line.startsWith("photo not saved");
    QVERIFY(explained);
}

// A null image arriving after a good frame must not become what a photo saves, so the one photo
// taken is still 640 x 480.
void tst_Photos::undecodablePictureNeverBecomesAPhoto()
{
    Window win;
    win.feedPicture();
    win.w.showFrame(QImage()); // a picture that failed to decode
    QTest::mousePress(win.child<QPushButton>("bn_photo"), Qt::LeftButton);
    QCOMPARE(win.gallery()->count(), 1);
    QCOMPARE(QImage(win.gallery()->item(0)->data(kPathRole).toString()).size(), QSize(640, 480));
}

void tst_Photos::folderChooserCancelChangesNothing()
{
    Window win;
    const QString before = win.w.photoFolder();
    bool sawChooser = false;
    {
        // ModalCloser is handed the modal window the press opens, and the test records whether it
        // was a QFileDialog. The block ends the closer's lifetime before the checks.
        ModalCloser closer([&](QWidget *d) { sawChooser = qobject_cast<QFileDialog *>(d) != nullptr; });
        QTest::mousePress(win.child<QPushButton>("bn_savePath"), Qt::LeftButton);
    }
    QVERIFY(sawChooser);
    // After the chooser goes, the folder, the path field and imagePath in system.ini must all
    // still hold the earlier folder.
    QCOMPARE(win.w.photoFolder(), before);
    QCOMPARE(win.child<QLineEdit>("le_SavePath")->text(), before);
    QSettings ini(win.dir.path() + "/system.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("imagePath").toString(), before);
}

void tst_Photos::timedCapture_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("shownInterval");
    QTest::addColumn<QStringList>("countdown");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<int>("photos");
    QTest::newRow("3 s") << "3" << "3" << QStringList{"3", "2", "1", "0", "2", "1", "0"} << 6500 << 2;
    QTest::newRow("1 s") << "1" << "1" << QStringList{"1", "0", "0", "0"} << 3500 << 3;
    QTest::newRow("0 becomes 1") << "0" << "1" << QStringList{"1", "0", "0"} << 2500 << 2;
    QTest::newRow("empty becomes 1") << "" << "1" << QStringList{"1", "0", "0"} << 2500 << 2;
}

void tst_Photos::timedCapture()
{
    QFETCH(QString, interval);
    QFETCH(QString, shownInterval);
    QFETCH(QStringList, countdown);
    QFETCH(int, waitMs);
    QFETCH(int, photos);
    Window win;
    win.feedPicture();
    auto *field = win.child<QLineEdit>("le_timer");
    auto *label = win.child<QLabel>("lb_timer");
    auto *button = win.child<QPushButton>("bn_timer");
    field->setText(interval);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
    // Starting rewrites the field's text, for example 0 or empty to 1.
    QCOMPARE(field->text(), shownInterval);
    TextRecorder countdownShown([label] { return label->text(); });
    const QStringList &shown = countdownShown.texts();
    QTest::qWait(waitMs);
    // Still checked: timed capture repeats until it is stopped.
    QVERIFY(button->isChecked());
    QCOMPARE(win.gallery()->count(), photos);
    // Consecutive equal texts collapse: compare the distinct steps seen.
    QStringList expected;
    for (const QString &s : countdown)
        if (expected.isEmpty() || expected.last() != s)
            expected << s;
    // Only the first distinct steps are compared, so texts recorded after them do not fail the
    // test.
    QCOMPARE(shown.mid(0, expected.size()), expected);
}

// The interval is 5, so no photo can come within the test's waits. Unchecking freezes the label at
// 4, checking again resets it to 5, and typing a 0 after the 5 unchecks the button and shows 50
// without counting.
void tst_Photos::timedCaptureStopsOnEditAndUncheck()
{
    Window win;
    win.feedPicture();
    auto *field = win.child<QLineEdit>("le_timer");
    auto *label = win.child<QLabel>("lb_timer");
    auto *button = win.child<QPushButton>("bn_timer");
    field->setText("5");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(label->text(), QString("4"));
    QTest::mouseClick(button, Qt::LeftButton); // unchecked mid-countdown
    QVERIFY(!button->isChecked());
    // 1.3 s is longer than one tick, so a running countdown would have changed the label.
    QTest::qWait(1300);
    QCOMPARE(label->text(), QString("4"));
    QTest::mouseClick(button, Qt::LeftButton); // starts over from the full interval
    QCOMPARE(label->text(), QString("5"));
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, "0"); // typing stops it
    QVERIFY(!button->isChecked());
    QCOMPARE(label->text(), QString("50"));
    QTest::qWait(1300);
    QCOMPARE(label->text(), QString("50"));
    QCOMPARE(win.gallery()->count(), 0);
}

// The callback receives the open dialog: it checks the field is read-only, presses COPY, then OK.
// The clipboard is cleared first, so the final check proves the text came from the dialog.
void tst_Photos::addressDialogCopiesExactly()
{
    IPDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Device IP"));
    ModalCloser closer([](QWidget *d) {
        auto *field = d->findChild<QLineEdit *>("le_ip");
        QVERIFY(field->isReadOnly());
        QTest::mousePress(d->findChild<QPushButton *>("bn_copy"), Qt::LeftButton);
        QVERIFY(d->isVisible()); // COPY keeps it open
        QTest::mousePress(d->findChild<QPushButton *>("bn_ok"), Qt::LeftButton);
    });
    QGuiApplication::clipboard()->clear();
    dialog.showAddress("10.0.0.7");
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("10.0.0.7"));
}

// Double-clicking an item opens ImageDialog, and the callback records the window's size and the
// shown pixmap's size. A 640 x 480 photo must give 640 x 480 for both. After the file is deleted,
// opening again must log 0,0 twice.
void tst_Photos::viewerShowsPictureAtItsSize()
{
    Window win;
    win.feedPicture();
    QTest::mousePress(win.child<QPushButton>("bn_photo"), Qt::LeftButton);
    QListWidgetItem *item = win.gallery()->item(0);
    // Created after the photo is taken, so only lines from opening the viewer are counted.
    LogCapture log;
    QSize viewerSize;
    QSize shownSize;
    ModalCloser closer([&](QWidget *d) {
        if (auto *viewer = qobject_cast<ImageDialog *>(d)) {
            viewerSize = viewer->size();
            shownSize = viewer->shownPixmap().size();
        }
    });
    Q_EMIT win.gallery()->itemDoubleClicked(item);
    QCOMPARE(viewerSize, QSize(640, 480));
    QCOMPARE(shownSize, QSize(640, 480));
    QCOMPARE(log.count("640,480"), 2); // the window's line and the viewer's

    QFile::remove(item->data(kPathRole).toString());
    // Cleared, so only the second opening's lines are counted.
    log.clear();
    Q_EMIT win.gallery()->itemDoubleClicked(item);
    QVERIFY(shownSize.isValid());
    QCOMPARE(log.count("0,0"), 2);
}

QTEST_MAIN(tst_Photos)
#include "tst_photos.moc"
