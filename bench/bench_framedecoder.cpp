// Serial frame decoding cost against a plain XOR pass over the same bytes,
// both fed in 4 KB chunks, measured side by side in one run.
#include "framecodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Both passes walk the data in slices of this size, so they see the same feed pattern; the last
// slice is shorter when the size is not a multiple of 4096.
constexpr int kChunk = 4096;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Every frame carries the same payload, drawn from a generator seeded with 7, so each run times
// identical bytes. Frames alternate the first encode argument: 33 for even i and 0 for odd i. The
// reserve counts 9 extra bytes per frame only as a capacity hint; if encode adds more, the array
// simply grows.
QByteArray stream(int frames, int payloadSize)
{
    QByteArray payload(payloadSize, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char &c : payload)
        c = char(rng.bounded(256));
    QByteArray out;
    out.reserve(frames * (payloadSize + 9));
    for (int i = 0; i < frames; ++i)
        out += FrameCodec::encode(i % 2 ? 0 : 33, payload);
    return out;
}

// A new codec per call means no partial frame is left over from an earlier round. `delivered`
// keeps adding payload sizes across every round and is printed later, so the callback's work is
// used.
double decodeSeconds(const QByteArray &bytes, qint64 &delivered)
{
    FrameCodec codec;
    QElapsedTimer t;
    t.start();
    for (int pos = 0; pos < bytes.size(); pos += kChunk)
        codec.feed(bytes.constData() + pos, qMin(kChunk, bytes.size() - pos),
                   [&](uchar, QByteArray payload) { delivered += payload.size(); });
    return t.nsecsElapsed() / 1e9;
}

// The baseline reads each byte once in the same slices. Folding `acc` into `sink`, which is
// printed, keeps the loop's result in use.
double xorSeconds(const QByteArray &bytes, uchar &sink)
{
    QElapsedTimer t;
    t.start();
    uchar acc = 0;
    for (int pos = 0; pos < bytes.size(); pos += kChunk) {
        const int n = qMin(kChunk, bytes.size() - pos);
        const char *p = bytes.constData() + pos;
        for (int i = 0; i < n; ++i)
            acc ^= uchar(p[i]);
    }
    sink ^= acc;
    return t.nsecsElapsed() / 1e9;
}

// Each side keeps its minimum over seven rounds. The ratio is decode time over XOR time: best
// decode 0.02 s against XOR 0.01 s gives 2.00, which meets a target of 2. A target of 0 prints no
// verdict.
void compare(const char *name, const QByteArray &bytes, double target)
{
    double bestDecode = 1e9, bestXor = 1e9;
    qint64 delivered = 0;
    uchar sink = 0;
    for (int round = 0; round < 7; ++round) {
        bestXor = qMin(bestXor, xorSeconds(bytes, sink));
        bestDecode = qMin(bestDecode, decodeSeconds(bytes, delivered));
    }
    const double mb = bytes.size() / 1e6;
    std::printf("%-22s %7.1f MB  decode %8.1f MB/s  xor %8.1f MB/s  ratio %.2f%s (sink %d, %lld)\n", name, mb,
                mb / bestDecode, mb / bestXor, bestDecode / bestXor,
                target > 0 ? (bestDecode / bestXor <= target ? "  [target <= 2: met]" : "  [target <= 2: MISSED]") : "",
                sink, static_cast<long long>(delivered));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet); // per-frame log lines go nowhere here
    compare("100 KB picture frames", stream(400, 100 * 1024), 2.0);
    // Four-byte payloads in 200000 frames make per-frame overhead dominate, unlike the 400 large
    // frames above.
    compare("small reply frames", stream(200000, 4), 0);
    return 0;
}
