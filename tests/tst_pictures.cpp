// Pictures from outside are refused by their header when they would be huge.
#include "picturedecoder.h"
#include "testbasics.h"

#include <QtTest>

class tst_Pictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void limits_data();
    void limits();
    void refusalIsLoggedOnce();
};

void tst_Pictures::limits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("UXGA photo") << TestMedia::file("uxga-1600x1200.jpg") << QSize(1600, 1200);
    QTest::newRow("declares 16000 x 16000") << TestMedia::bomb(16000, 16000) << QSize();
    QTest::newRow("declares 65500 x 65500") << TestMedia::bomb(65500, 65500) << QSize();
    QTest::newRow("declares 9000 x 10") << TestMedia::bomb(9000, 10) << QSize();
    QTest::newRow("not a picture") << QByteArray("garbage") << QSize();
}

void tst_Pictures::limits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, decoded);
    const QImage image = PictureDecoder::decode(bytes);
    QCOMPARE(image.isNull() ? QSize() : image.size(), decoded);
}

void tst_Pictures::refusalIsLoggedOnce()
{
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        QVERIFY(PictureDecoder::decode(TestMedia::bomb(20000, 20000)).isNull());
    int lines = 0;
    for (const QString &line : log.lines())
        lines += line.contains("refused");
    QVERIFY(lines <= 1);
    QCOMPARE(PictureDecoder::declaredSize(TestMedia::bomb(20000, 300)), QSize(20000, 300));
}

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
