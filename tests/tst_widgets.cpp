// The painted switch, the announcing combo box, the delegate, the message box
// and the frameless window's own dragging.
#include "clickbtn.h"
#include "clickedcombobox.h"
#include "mainwindow.h"
#include "messageboxdialog.h"
#include "nofocusframedelegate.h"
#include "overlaylabel.h"
#include "testsupport.h"

#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QtTest>

// Tests custom widgets one at a time. clickBtn is a switch that emits clicked and then clickedCmd,
// and slides its knob over ten timer ticks. ClickedComboBox reports left presses only, and
// NoFocusFrameDelegate clears the focus state bit. MessageBoxDialog is checked in its non-modal
// loading mode and its modal error mode. In MainWindow, title-bar dragging moves the frameless
// window and Exit ends the event loop. OverlayLabel must render pixel for pixel like a QLabel.
class tst_Widgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void switchClickEmitsStateThenCommand();
    void switchSlidesInTenTicks();
    void switchSecondClickReversesMidSlide();
    void setSwitchStateEmitsNothing();
    void switchKeepsFiveToOneShape();
    void comboAnnouncesLeftPressOnly();
    void delegateDropsOnlyFocusFlag();
    void messageBoxModalityAndIcons();
    void titleBarDragsWindow();
    void exitQuitsEventLoop();
    void overlayLabelLooksLikeALabel();
};

static void shown(QWidget &w)
{
    w.show();
    // A QVERIFY failure here returns from this helper only.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

void tst_Widgets::switchClickEmitsStateThenCommand()
{
    clickBtn b;
    // The command code travels with clickedCmd, so 11 comes back in the second signal.
    b.commandCode = 11;
    b.setGeometry(0, 0, 120, 24);
    shown(b);
    QStringList order;
    connect(&b, &clickBtn::clicked, [&](bool on) { order << QString("clicked %1").arg(on); });
    connect(&b, &clickBtn::clickedCmd, [&](uchar cmd, bool on) { order << QString("cmd %1 %2").arg(cmd).arg(on); });
    QTest::mouseClick(&b, Qt::LeftButton);
    QCOMPARE(order, QStringList({"clicked 1", "cmd 11 1"}));
    // Both signals are emitted inside the click, before the first animation tick moves the knob or
    // raises the overlay.
    QVERIFY(b.isSliding()); // signals come before the first tick
    QCOMPARE(b.overlayAlpha(), 0);
}

void tst_Widgets::switchSlidesInTenTicks()
{
    clickBtn b;
    b.setGeometry(0, 0, 120, 24);
    shown(b);
    // At 120x24 the knob centre starts at half the height: (12, 12).
    QCOMPARE(b.knobPosition(), QPointF(12, 12));
    QTest::mouseClick(&b, Qt::LeftButton);
    QTRY_VERIFY(!b.isSliding());
    // Ten ticks of 1.32 each move the knob from 12 to 12 + 13.2 = 25.2. The overlay ends fully
    // opaque.
    QCOMPARE(b.knobPosition(), QPointF(25.2, 12));
    QCOMPARE(b.overlayAlpha(), 255);
    QVERIFY(b.switchState());
}

void tst_Widgets::switchSecondClickReversesMidSlide()
{
    clickBtn b;
    b.setGeometry(0, 0, 120, 24);
    shown(b);
    QSignalSpy cmds(&b, &clickBtn::clickedCmd);
    QTest::mouseClick(&b, Qt::LeftButton);
    // Waits until the knob is past 15.3, which is 2.5 ticks of 1.32 from its start.
    QTRY_VERIFY(b.knobPosition().x() > 12 + 1.32 * 2.5); // a few ticks in
    const qreal reversedFrom = b.knobPosition().x();
    QTest::mouseClick(&b, Qt::LeftButton);
    QVERIFY(b.isSliding());
    QCOMPARE(cmds.count(), 2);
    // The second command reports the new state, off.
    QCOMPARE(cmds.at(1).at(1).toBool(), false);
    QTRY_VERIFY(!b.isSliding());
    // The reversal began before the end position, and the knob returns to 12 with no overlay.
    QVERIFY(reversedFrom < 25.2);
    QCOMPARE(b.knobPosition(), QPointF(12, 12));
    QCOMPARE(b.overlayAlpha(), 0);
}

void tst_Widgets::setSwitchStateEmitsNothing()
{
    clickBtn b;
    b.setGeometry(0, 0, 120, 24);
    shown(b);
    QSignalSpy clicked(&b, &clickBtn::clicked);
    QSignalSpy cmds(&b, &clickBtn::clickedCmd);
    // A state set from code animates the knob but emits neither signal.
    b.setSwitchState(true);
    QTRY_VERIFY(!b.isSliding());
    QCOMPARE(b.knobPosition(), QPointF(25.2, 12));
    b.setSwitchState(true); // already there: nothing visible changes
    QTRY_VERIFY(!b.isSliding());
    QCOMPARE(b.knobPosition(), QPointF(25.2, 12));
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(cmds.count(), 0);
}

void tst_Widgets::switchKeepsFiveToOneShape()
{
    clickBtn b;
    b.setGeometry(0, 0, 121, 24);
    shown(b);
    // The width follows the height at five to one: 121x24 becomes 120x24.
    QCOMPARE(b.size(), QSize(120, 24));
    b.resize(50, 25);
    // Resizing to 50x25 gives 125x25, with the width again five times the height.
    QCOMPARE(b.size(), QSize(125, 25));
    // y is 25/2 in integer division, 12, while x is the exact half, 12.5.
    QCOMPARE(b.knobPosition(), QPointF(12.5, 12)); // integer half height
    QCOMPARE(b.sizeHint().width(), 5 * b.sizeHint().height());
}

void tst_Widgets::comboAnnouncesLeftPressOnly()
{
    ClickedComboBox combo;
    combo.addItems({"a", "b"});
    shown(combo);
    QSignalSpy spy(&combo, &ClickedComboBox::clicked);
    QTest::mousePress(&combo, Qt::RightButton);
    QCOMPARE(spy.count(), 0);
    // Only the left press is reported, with true as its argument.
    QTest::mousePress(&combo, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    // The left press opened the popup, so it is closed before the combo is destroyed.
    combo.hidePopup();
}

void tst_Widgets::delegateDropsOnlyFocusFlag()
{
    QStyleOptionViewItem option;
    option.state = QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_Enabled;
    const QStyleOptionViewItem painted = NoFocusFrameDelegate::withoutFocus(option);
    // Selection, hover and enabled states must all survive; only the focus bit is removed.
    QCOMPARE(int(painted.state), int(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_Enabled));
}

void tst_Widgets::messageBoxModalityAndIcons()
{
    MessageBoxDialog box;
    // With false the box is shown without blocking and is not modal.
    box.showLoading("Wait", "Set to Http Mode", false); // returns at once
    QVERIFY(box.isVisible());
    QVERIFY(!box.isModal());
    QVERIFY(box.animation());
    QCOMPARE(box.animation()->state(), QMovie::Running);
    // The loading animation is running and has 60 frames.
    QCOMPARE(box.animation()->frameCount(), 60);

    bool sawModal = false;
    // The callback receives the modal widget that is closed, so sawModal shows that the box itself
    // became modal.
    ModalCloser closer([&](QWidget *w) { sawModal = (w == &box); });
    box.showError("Error", "Connect FAIL\nNO AP FOUND", true); // blocks until closed
    QVERIFY(sawModal);
    QCOMPARE(box.windowTitle(), QString("Error"));
    QCOMPARE(box.text(), QString("Connect FAIL\nNO AP FOUND"));
    // The error icon replaces the loading animation and is 200×200.
    QVERIFY(!box.animation()); // the picture replaced the animation
    QCOMPARE(box.iconPixmap().size(), QSize(200, 200));
}

void tst_Widgets::titleBarDragsWindow()
{
    AppDirFixture dir;
    MainWindow w;
    w.setWindowFlags(Qt::FramelessWindowHint);
    w.move(100, 100);
    shown(w);
    QWidget *title = w.findChild<QWidget *>("lab_title");
    // A point inside the title label, relative to that label.
    const QPoint grab(400, 15);

    // A right press, or a left press outside the title, starts no drag.
    for (auto press : {std::make_pair(title, Qt::RightButton),
                       std::make_pair(w.findChild<QWidget *>("Lab_Image"), Qt::LeftButton)}) {
        // The Lab_Image press uses its own point (100, 100) instead of the title point.
        const QPoint at = press.first == title ? grab : QPoint(100, 100);
        QCursor::setPos(press.first->mapToGlobal(at));
        QTest::mousePress(press.first, press.second, {}, at);
        // The move is sent to the window itself with the button still held, 100 pixels to the
        // right in both local and global coordinates.
        QMouseEvent move(QEvent::MouseMove, at + QPoint(100, 0), press.first->mapToGlobal(at) + QPoint(100, 0),
                         Qt::NoButton, press.second, {});
        QApplication::sendEvent(&w, &move);
        QTest::mouseRelease(press.first, press.second, {}, at);
        // Neither press may move the window.
        QCOMPARE(w.pos(), QPoint(100, 100));
    }

    const QPoint globalGrab = title->mapToGlobal(grab);
    // Puts the cursor where the press happens, so the global positions of the press and move
    // events agree with it.
    QCursor::setPos(globalGrab);
    QTest::mousePress(title, Qt::LeftButton, {}, grab);
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(100, 0)), QPointF(globalGrab + QPoint(100, 0)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&w, &move);
    // The window moves by the cursor's 100-pixel offset, from (100, 100) to (200, 100).
    QCOMPARE(w.pos(), QPoint(200, 100));
    QTest::mouseRelease(title, Qt::LeftButton, {}, grab);
}

void tst_Widgets::exitQuitsEventLoop()
{
    AppDirFixture dir;
    MainWindow w;
    // The press is delayed until exec() below is running, so there is an event loop for it to end.
    QTimer::singleShot(0, w.findChild<QWidget *>("Bn_Exit"), [&] {
        QTest::mousePress(w.findChild<QWidget *>("Bn_Exit"), Qt::LeftButton);
    });
    QElapsedTimer t;
    t.start();
    QCoreApplication::exec(); // returns only because the press quit the loop
    // A five-second ceiling separates quitting from hanging.
    QVERIFY(t.elapsed() < 5000);
}

QTEST_MAIN(tst_Widgets)
// It keeps its rendered text: it must still look exactly like a plain label,
// translucent background included, and follow every new text and font.
void tst_Widgets::overlayLabelLooksLikeALabel()
{
    QWidget under;
    under.resize(200, 40);
    under.setStyleSheet(QStringLiteral("background-color: rgb(200, 30, 30);"));
    QLabel plain(&under);
    OverlayLabel overlay(&under);
    // Both labels get the same geometry, translucent style and alignment, so any difference comes
    // from the label class.
    for (QLabel *label : std::initializer_list<QLabel *>{&plain, &overlay}) {
        label->setGeometry(0, 0, 151, 31);
        label->setStyleSheet(QStringLiteral("background-color:rgba(0, 173, 184, 128);\ncolor: rgb(255, 255, 255);"));
        label->setAlignment(Qt::AlignCenter);
    }
    under.show();
    QVERIFY(QTest::qWaitForWindowExposed(&under));
    // Grabs the parent with only one of the two labels visible. The red background shows through
    // the translucent fill, so background handling is compared too.
    const auto same = [&](const char *step) {
        plain.show();
        overlay.hide();
        const QImage expected = under.grab().toImage();
        plain.hide();
        overlay.show();
        const QImage actual = under.grab().toImage();
        QVERIFY2(actual == expected, step);
    };
    // The second text is longer than the first, so a stale rendering of the old text would differ.
    for (const QString &text : {QStringLiteral("320x240 FPS:25"), QStringLiteral("1600x1200 FPS:9")}) {
        plain.setText(text);
        overlay.setText(text);
        same(qPrintable(text));
    }
    QFont bigger = overlay.font();
    // A font change must also be followed, checked after a four-point increase.
    bigger.setPointSize(bigger.pointSize() + 4);
    plain.setFont(bigger);
    overlay.setFont(bigger);
    same("font");
}

#include "tst_widgets.moc"
