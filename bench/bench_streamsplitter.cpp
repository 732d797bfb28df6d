// Cutting a 200 KB picture out of the stream when it arrives in 1,460-byte
// pieces against the same bytes in one piece; then the work per byte of hostile
// streams (floods of header-like lines, a part that never ends) against a
// normal stream. All side by side in one run.
#include "streamsplitter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Leads with CRLF, so it both opens a part and closes the one before.
const QByteArray kBoundary = "\r\n--123456789000000000000987654321\r\n";

// The picture holds only the letters A to Z, so no boundary can occur inside it. Seed 3 gives the
// same bytes on every call. The closing boundary lets the splitter finish the part within one
// stream.
QByteArray part(int size)
{
    QByteArray picture(size, Qt::Uninitialized);
    QRandomGenerator rng(3);
    for (char &c : picture)
        c = char('A' + rng.bounded(26)); // no CR/LF: the boundary cannot occur inside
    return kBoundary + "Content-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n" +
           picture + kBoundary;
}

// `mid` copies each slice, and each repeat starts with a fresh splitter. Every repeat should yield
// exactly one picture from what feed returns, so any other total is printed.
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

// Both fields are per input byte: time, and the bytes the splitter reports having examined.
struct Cost
{
    double nsPerByte;
    double examinedPerByte;
};

// fromRawData wraps the bytes without copying, so mostly the splitter's work is timed. Time is the
// best of five rounds. `examined` comes from the last round, and every round gets the same input:
// 16 MB examined 32 MB times gives 2.00.
Cost costOf(const QByteArray &stream, int piece)
{
    double best = 1e18;
    double examined = 0;
    for (int round = 0; round < 5; ++round) {
        StreamSplitter splitter;
        QElapsedTimer t;
        t.start();
        for (int pos = 0; pos < stream.size(); pos += piece)
            splitter.feed(QByteArray::fromRawData(stream.constData() + pos, qMin(piece, stream.size() - pos)));
        best = qMin(best, double(t.nsecsElapsed()));
        examined = double(splitter.bytesExamined());
    }
    return {best / stream.size(), examined / stream.size()};
}

// Appends whole units until at least `size` bytes, so the result can exceed `size` by up to one
// unit less a byte. The reserve covers that.
QByteArray repeated(const QByteArray &unit, int size)
{
    QByteArray out;
    out.reserve(size + unit.size());
    while (out.size() < size)
        out += unit;
    return out;
}

// The base is about 16 MB of 40 KB parts. Each hostile case is compared with it in ns per byte,
// and the worst ratio is checked against 2.
void hostileCosts()
{
    const int size = 16 * 1024 * 1024;
    QByteArray normal;
    while (normal.size() < size)
        normal += part(40 * 1024);
    const Cost base = costOf(normal, 65536);
    std::printf("normal stream: %.3f ns/byte, %.2f bytes examined per byte\n", base.nsPerByte, base.examinedPerByte);
    // mid(2) drops the leading CRLF, so boundary lines follow one another directly. The last case
    // opens a part and never closes it.
    const struct { const char *name; QByteArray stream; } cases[] = {
        {"old part marker flood", repeated("Content-Type: image/jpeg\r\nContent-Length:", size)},
        {"boundary line flood", repeated(kBoundary.mid(2), size)},
        {"blank line flood", repeated("\r\n", size)},
        {"endless headers", kBoundary + repeated("X-Pad: hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh\r\n", size)},
        {"endless part", kBoundary + "\r\n" + repeated("p", size)},
    };
    double worst = 0;
    for (const auto &c : cases) {
        const Cost hostile = costOf(c.stream, 65536);
        const double ratio = hostile.nsPerByte / base.nsPerByte;
        worst = qMax(worst, ratio);
        std::printf("%-22s %.3f ns/byte, %.2f examined/byte, ratio to normal %.2f\n", c.name, hostile.nsPerByte,
                    hostile.examinedPerByte, ratio);
    }
    std::printf("hostile streams: worst work per byte %.2f x normal  [target <= 2: %s]\n", worst,
                worst <= 2 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // A 200 KB picture gives about 141 slices of 1460 bytes plus its headers. The ratio divides
    // best sliced time by best whole time over five rounds.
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
    hostileCosts();
    return 0;
}
