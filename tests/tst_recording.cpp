// Video files of live pictures: the module's JPEG bytes stored unchanged with
// their arrival times, one file per frame size, broken pictures left out, and
// a full disk ending a file that still plays to its last picture. Everything is
// read back with libavformat.
#include "recordingsession.h"
#include "testbasics.h"
#include "videofile.h"
#include "videoprobe.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// RecordingSession is tested for splitting pictures into files by frame size and skipping broken
// ones. VideoFile is tested for writing to any QIODevice. Each result is checked by VideoProbe
// reading it back.
class tst_Recording : public QObject
{
    Q_OBJECT
private slots:
    void picturesAreStoredAsSent();
    void frameSizeChangeStartsNextFile();
    void brokenPicturesAreLeftOut_data();
    void brokenPicturesAreLeftOut();
    void existingFileIsNeverOverwritten();
    void fullDiskLeavesAPlayableFile();
};

namespace {

// Numbered files in a temporary folder.
struct Folder
{
    QTemporaryDir dir;
    int made = 0;
    // Each call names the next clip: clip1.mkv, then clip2.mkv, and so on. The lambda holds this,
    // so the Folder must outlive any session using the maker.
    RecordingSession::PathMaker maker()
    {
        return [this] { return dir.filePath(QStringLiteral("clip%1.mkv").arg(++made)); };
    }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files); }
};

// Distinct pictures of one size: the quality changes the bytes.
QList<QByteArray> pictures(int count, int width, int height)
{
    QList<QByteArray> out;
    for (int i = 0; i < count; ++i)
        out.append(TestMedia::jpeg(width, height, 40 + i));
    return out;
}

// Refuses writes past a limit as a full disk does.
class FullDisk : public QBuffer
{
public:
    explicit FullDisk(qint64 limit) : limit(limit) {}

protected:
    // A write that would pass the limit fails whole, with nothing written. For example, with limit
    // 1000 at pos 900, 100 bytes pass and 101 fail.
    qint64 writeData(const char *data, qint64 length) override
    {
        if (pos() + length > limit) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return QBuffer::writeData(data, length);
    }

private:
    qint64 limit;
};

} // namespace

// The inner block destroys the session before the file is probed.
void tst_Recording::picturesAreStoredAsSent()
{
    Folder folder;
    const QList<QByteArray> sent = pictures(4, 320, 240);
    // Stamps count from the first arrival: 5000, 5040 and 5100 become 0, 40 and 100.
    const QList<qint64> arrivals{5000, 5040, 5100, 5100};
    {
        RecordingSession session(folder.maker());
        for (int i = 0; i < sent.size(); ++i)
            QCOMPARE(session.add(sent[i], arrivals[i]), RecordingSession::Outcome::Written);
        QVERIFY(session.stop());
        QCOMPARE(session.files(), QStringList{folder.dir.filePath("clip1.mkv")});
    }
    const VideoProbe probe = VideoProbe::read(folder.dir.filePath("clip1.mkv"));
    QVERIFY(probe.opened);
    QCOMPARE(probe.codec, QString("mjpeg"));
    QCOMPARE(probe.size, QSize(320, 240));
    QCOMPARE(probe.packets.size(), sent.size());
    const QList<qint64> stamps{0, 40, 100, 101}; // an equal arrival is moved on by a millisecond
    for (int i = 0; i < sent.size(); ++i) {
        QVERIFY2(probe.packets[i].bytes == sent[i], qPrintable(QString::number(i)));
        QCOMPARE(probe.packets[i].ms, stamps[i]);
    }
}

// The first 640 x 480 picture reports NextFile and goes to clip2, and frames() counts all five
// across both files. The second file's arrivals 300, 400 and 450 become 0, 100 and 150.
void tst_Recording::frameSizeChangeStartsNextFile()
{
    Folder folder;
    const QList<QByteArray> small = pictures(2, 320, 240);
    const QList<QByteArray> large = pictures(3, 640, 480);
    RecordingSession session(folder.maker());
    QCOMPARE(session.add(small[0], 100), RecordingSession::Outcome::Written);
    QCOMPARE(session.add(small[1], 200), RecordingSession::Outcome::Written);
    QCOMPARE(session.add(large[0], 300), RecordingSession::Outcome::NextFile);
    QCOMPARE(session.add(large[1], 400), RecordingSession::Outcome::Written);
    QCOMPARE(session.add(large[2], 450), RecordingSession::Outcome::Written);
    QVERIFY(session.stop());
    QCOMPARE(session.files().size(), 2);
    QCOMPARE(session.frames(), 5);

    const VideoProbe first = VideoProbe::read(session.files()[0]);
    const VideoProbe second = VideoProbe::read(session.files()[1]);
    QCOMPARE(first.size, QSize(320, 240));
    QCOMPARE(first.packets.size(), 2);
    QCOMPARE(second.size, QSize(640, 480));
    QCOMPARE(second.packets.size(), 3);
    QCOMPARE(second.packets[0].ms, 0); // each file counts from its own first picture
    QCOMPARE(second.packets[2].ms, 150);
    QVERIFY(second.packets[2].bytes == large[2]);
}

void tst_Recording::brokenPicturesAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("broken");
    const QByteArray good = TestMedia::file("qvga-320x240.jpg");
    QTest::newRow("cut short") << good.left(good.size() / 2);
    QTest::newRow("garbage") << QByteArray(5000, '\x5A') + "\xFF\xD9";
    QTest::newRow("oversized header") << TestMedia::bomb(65500, 65500);
    QTest::newRow("empty") << QByteArray();
}

// A broken picture first must leave the folder empty. After the good picture opens clip1, a later
// broken one is skipped. The session is destroyed at the end of the block, without stop(), before
// the probe.
void tst_Recording::brokenPicturesAreLeftOut()
{
    QFETCH(QByteArray, broken);
    Folder folder;
    const QByteArray good = TestMedia::file("qvga-320x240.jpg");
    {
        RecordingSession session(folder.maker());
        QCOMPARE(session.add(broken, 0), RecordingSession::Outcome::Skipped);
        QVERIFY(folder.entries().isEmpty()); // no file for a picture that is not one
        QCOMPARE(session.add(good, 10), RecordingSession::Outcome::Written);
        QCOMPARE(session.add(broken, 20), RecordingSession::Outcome::Skipped);
    }
    const VideoProbe probe = VideoProbe::read(folder.dir.filePath("clip1.mkv"));
    QCOMPARE(probe.packets.size(), 1);
    QVERIFY(probe.packets[0].bytes == good);
}

// clip1.mkv exists before the session starts. The first add must fail, the error must name that
// path with native separators, and the file must keep its contents.
void tst_Recording::existingFileIsNeverOverwritten()
{
    Folder folder;
    const QString taken = folder.dir.filePath("clip1.mkv");
    {
        QFile f(taken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("somebody's file");
    }
    RecordingSession session(folder.maker());
    QCOMPARE(session.add(TestMedia::file("qvga-320x240.jpg"), 0), RecordingSession::Outcome::Failed);
    QVERIFY2(session.errorString().contains(QDir::toNativeSeparators(taken)), qPrintable(session.errorString()));
    QFile f(taken);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("somebody's file"));
}

// The disk fills up part way: the file holds every picture up to a point, each
// one whole and in order, and reads back without help.
void tst_Recording::fullDiskLeavesAPlayableFile()
{
    const QList<QByteArray> sent = pictures(40, 320, 240);
    qint64 total = 0;
    for (const QByteArray &p : sent)
        total += p.size();
    // The limit is 60 percent of the pictures' bytes alone. Container data comes on top, so well
    // under 40 pictures fit.
    FullDisk disk(total * 6 / 10);
    QVERIFY(disk.open(QIODevice::ReadWrite));
    VideoFile video(&disk);
    QVERIFY(video.begin(QSize(320, 240)));
    int accepted = 0;
    // Stamps are 100 ms apart. The loop stops at the first add that returns false.
    while (accepted < sent.size() && video.add(sent[accepted], accepted * 100))
        ++accepted;
    QVERIFY(accepted < sent.size());
    QVERIFY2(video.errorString().contains("No space left on device"), qPrintable(video.errorString()));
    QVERIFY(!video.isOpen());

    QTemporaryDir dir;
    // VideoProbe reads by path, so the buffer's bytes are first written to a temporary file.
    QFile copy(dir.filePath("cut.mkv"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(disk.data());
    copy.close();
    const VideoProbe probe = VideoProbe::read(copy.fileName());
    QVERIFY(probe.opened);
    QVERIFY2(probe.packets.size() >= 10, qPrintable(QString::number(probe.packets.size())));
    for (int i = 0; i < probe.packets.size(); ++i)
        QVERIFY2(probe.packets[i].bytes == sent[i], qPrintable(QString::number(i)));
}

QTEST_GUILESS_MAIN(tst_Recording)
#include "tst_recording.moc"
