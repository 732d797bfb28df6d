// Cutting a 200 KB picture out of the stream when it arrives in 1,460-byte
// pieces against the same bytes in one piece, side by side in one run.
#include "streamsplitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

const QByteArray kBoundary = "\r\n--123456789000000000000987654321\r\n";

QByteArray part(int size)
{
    QByteArray picture(size, Qt::Uninitialized);
    QRandomGenerator rng(3);
    for (char &c : picture)
        c = char('A' + rng.bounded(26)); // no CR/LF: the boundary cannot occur inside
    return "Content-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n" + picture +
           kBoundary;
}

double seconds(const QByteArray &stream, int piece, int repeats)
{
    QElapsedTimer t;
    t.start();
    int pictures = 0;
    for (int r = 0; r < repeats; ++r) {
        StreamSplitter splitter;
        for (int pos = 0; pos < stream.size(); pos += piece)
            pictures += splitter.feed(stream.mid(pos, piece)).size();
    }
    if (pictures != repeats)
        std::printf("unexpected picture count %d\n", pictures);
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray stream = part(200 * 1024);
    const int repeats = 200;
    double pieces = 1e9, whole = 1e9;
    for (int round = 0; round < 5; ++round) {
        pieces = qMin(pieces, seconds(stream, 1460, repeats));
        whole = qMin(whole, seconds(stream, stream.size(), repeats));
    }
    const double ratio = pieces / whole;
    std::printf("200 KB picture x%d: 1460-byte pieces %.2f ms/picture, one piece %.2f ms/picture, ratio %.2f  [target <= 2: %s]\n",
                repeats, pieces * 1e3 / repeats, whole * 1e3 / repeats, ratio, ratio <= 2 ? "met" : "MISSED");
    return 0;
}
