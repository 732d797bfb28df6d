// Firmware flashing through a fake flashing tool placed where the program looks.
#include "clickedcombobox.h"
#include "flashcommand.h"
#include "ptypeer.h"
#include "serialconnect.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// Each slot builds its own SerialConnect panel, and cleanup() runs after every slot.
class tst_Flashing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void progressPattern_data();
    void progressPattern();
    void runShowsWaitingProgressAndResult_data();
    void runShowsWaitingProgressAndResult();
    void waitingAnimationTurns();
    void missingToolIsReported();
    void ownLinkIsClosedBeforeTheToolRuns();
    void lostDeviceCancelsAWaitingFlash();
};

namespace {

// Writes an executable shell script named esptool into the fixture directory. The script first
// writes each argument it got, one per line, to args.txt beside itself, and then runs the given
// plan.
struct FakeTool
{
    AppDirFixture dir;
    explicit FakeTool(const QByteArray &plan)
    {
        QFile script(dir.path() + "/esptool");
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n" +
                     plan + "\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // The trailing newline leaves an empty last element, which is dropped. If args.txt does not
    // exist, readAll is empty, split gives one empty string, and the result is an empty list.
    QStringList args() const
    {
        QFile f(dir.path() + "/args.txt");
        f.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        lines.removeLast();
        return lines;
    }
};

// Only visible message boxes titled "burner" count.
QStringList burnerMessages()
{
    QStringList texts;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w))
            if (box->isVisible() && box->windowTitle() == "burner")
                texts << box->text();
    return texts;
}

QPushButton *burnerButton(SerialConnect &panel)
{
    return panel.findChild<QPushButton *>("bn_connect_3");
}


} // namespace

// Closes the message boxes a slot left behind and runs deferred deletions, so the next slot's
// burnerMessages() does not see them.
void tst_Flashing::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(w))
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_Flashing::progressPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("percent");
    QTest::newRow("one line") << "Writing at 0x00001000... (25 %)\n" << 25;
    QTest::newRow("two lines, last wins") << "Writing at 0x00001000... (25 %)\nWriting at 0x00005000... (50 %)\n" << 50;
    QTest::newRow("no progress") << "Compressed 1000 bytes to 600...\n" << -1;
    // A zero character ends the text, and this text has no progress anyway.
    QTest::newRow("zero byte ends text") << QString("Hash of data verified.") + QChar(0) << -1;
}

void tst_Flashing::progressPattern()
{
    QFETCH(QString, text);
    QFETCH(int, percent);
    // The last "(N %)" in the text wins, and the result is -1 when there is none.
    QCOMPARE(FlashCommand::progressPercent(text), percent);
    // Output is cut at its first zero byte: "ab\0cd" becomes "ab".
    QCOMPARE(FlashCommand::decodeOutput(QByteArray("ab\0cd", 5)), QString("ab"));
}

void tst_Flashing::runShowsWaitingProgressAndResult_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result");
    QTest::newRow("exit 0") << 0 << "Download successful";
    QTest::newRow("exit 2") << 2 << "Download faild";
}

void tst_Flashing::runShowsWaitingProgressAndResult()
{
    QFETCH(int, exitCode);
    QFETCH(QString, result);
    // %% makes printf print a literal %. The sleeps keep the outputs apart: 25%, then 40% and 50%
    // in one chunk, then a line without progress, then an error on standard error, then the exit
    // code.
    FakeTool tool("printf 'Writing at 0x00001000... (25 %%)\\n'; sleep 0.4\n"
                  "printf 'Writing at 0x00002000... (40 %%)\\nWriting at 0x00003000... (50 %%)\\n'; sleep 0.4\n"
                  "printf 'Hard resetting...\\n'; sleep 0.4\n"
                  "printf 'A fatal error occurred' >&2; sleep 0.4\n"
                  "exit " + QByteArray::number(exitCode));
    LogCapture log;
    SerialConnect panel;
    selectSerialPort(&panel, "ttyFAKE0");
    TextRecorder recorder([&panel] { return burnerButton(panel)->text(); });
    const QStringList &texts = recorder.texts();
    QTest::mousePress(burnerButton(panel), Qt::LeftButton);
    // Wait for the recorder, not the button, so the final text is in the record.
    QTRY_COMPARE_WITH_TIMEOUT(texts.value(texts.size() - 1), QString("burner"), 5000);
    // The port "ttyFAKE0" is passed as /dev/ttyFAKE0 and the baud rate as the single argument "-b
    // 1500000". The firmware file is taken from the fixture directory.
    QCOMPARE(tool.args(), QStringList({"-p", "/dev/ttyFAKE0", "-b 1500000", "write_flash", "0x1000",
                                       tool.dir.path() + "/firmware.bin"}));
    QVERIFY(texts.contains("Writing\n25%"));
    QVERIFY(texts.contains("Writing\n50%"));
    // 40% and 50% arrived in the same chunk, so only the last one was shown.
    QVERIFY(!texts.contains("Writing\n40%"));
    QCOMPARE(texts.last(), QString("burner"));
    QCOMPARE(texts.at(texts.size() - 2), QString("Writing\n50%")); // a chunk without progress changed nothing
    // One box carries the tool's error output; the other carries the result for its exit code.
    QTRY_COMPARE(burnerMessages().size(), 2);
    QVERIFY(burnerMessages().contains("A fatal error occurred"));
    QVERIFY(burnerMessages().contains(result));
    QVERIFY(log.contains(QString("exitCode %1").arg(exitCode)));
}

void tst_Flashing::waitingAnimationTurns()
{
    // The tool stays running for 3 s, which gives the waiting animation time to turn.
    FakeTool tool("sleep 3");
    SerialConnect panel;
    TextRecorder recorder([&panel] { return burnerButton(panel)->text(); });
    QTest::mousePress(burnerButton(panel), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(burnerButton(panel)->text(), QString("burner"), 5000);
    QCOMPARE(recorder.texts().mid(0, 6), QStringList({"Burner", "Wating\n\\", "Wating\n|", "Wating\n/", "Wating\n-", "Wating\n\\"}));
}

void tst_Flashing::missingToolIsReported()
{
    AppDirFixture dir; // no tool inside
    const QByteArray path = qgetenv("PATH");
    // PATH now holds only an empty directory, so the tool cannot be found.
    qputenv("PATH", QByteArray(dir.path().toLocal8Bit()));
    // The guard restores PATH even when a check returns early.
    auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    SerialConnect panel;
    QTest::mousePress(burnerButton(panel), Qt::LeftButton);
    // The label is already back right after the press, without waiting for the event loop.
    QCOMPARE(burnerButton(panel)->text(), QString("burner"));
    QTRY_COMPARE(burnerMessages().size(), 1);
    QVERIFY(burnerMessages().first().startsWith("Download faild"));
    // Waiting past several animation steps shows that no timer was left running.
    QTest::qWait(700);
    QCOMPARE(burnerButton(panel)->text(), QString("burner")); // no animation left turning
}

void tst_Flashing::ownLinkIsClosedBeforeTheToolRuns()
{
    PtyPeer peer;
    FakeTool tool("exit 0");
    SerialConnect panel;
    QVERIFY(openSerialPort(&panel, peer.portPath()));
    QTest::mousePress(burnerButton(panel), Qt::LeftButton);
    // Pressing burner closes the panel's own port before the tool runs.
    QTRY_VERIFY(!panel.serialOpen);
    QTRY_COMPARE(burnerMessages(), QStringList({"Download successful"}));
    // The tool received the peer's path right after -p.
    QCOMPARE(tool.args().value(1), peer.portPath());
    QCOMPARE(panel.findChild<QPushButton *>("bn_connect")->text(), QString("connect"));
}

// Burner pressed just as the device vanished: the close the tool was waiting
// for never comes, and a later ordinary close must not start it.
void tst_Flashing::lostDeviceCancelsAWaitingFlash()
{
    FakeTool tool("exit 0");
    SerialConnect panel;
    // Answers the "Serial Error" box that the lost device raises.
    ModalCloser closer; // the "Serial Error" message
    {
        PtyPeer peer;
        QVERIFY(openSerialPort(&panel, peer.portPath()));
        peer.hangUp();
        // This sleep blocks the GUI thread, so the window has handled no events when the button is
        // pressed.
        QThread::msleep(800); // the worker notices the loss; the window has not heard yet
        QTest::mousePress(burnerButton(panel), Qt::LeftButton);
        QTRY_VERIFY(!panel.serialOpen);
        QTRY_VERIFY(closer.seen() >= 1);
    }
    // The first peer has been destroyed; a second peer gives a fresh device.
    PtyPeer second;
    QVERIFY(openSerialPort(&panel, second.portPath()));
    QTest::mousePress(panel.findChild<QPushButton *>("bn_connect"), Qt::LeftButton); // an ordinary close
    QTRY_VERIFY(!panel.serialOpen);
    QTest::qWait(500);
    // The script writes args.txt before anything else, so its absence shows the tool never
    // started.
    QVERIFY(!QFile::exists(tool.dir.path() + "/args.txt"));
    QCOMPARE(burnerMessages(), QStringList());
}

QTEST_MAIN(tst_Flashing)
#include "tst_flashing.moc"
