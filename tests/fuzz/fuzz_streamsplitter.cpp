// Fuzzes the picture stream splitter: chunking must not change the pictures cut,
// the buffer must stay within its bound, and the work per byte must stay
// bounded. The first input byte picks the chunk size and, when it is 0xFF, a
// mode that repeats the rest of the input to several MiB (past the bound);
// that mode is slow, so only inputs that start so (the flood seeds) take it.
#include "streamsplitter.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

static constexpr int kRepeatedSize = StreamSplitter::kMaxBuffered + 256 * 1024; // just past the bound
static constexpr int kMaxExaminedPerByte = 3;
// Each arrival may look again at the last needle's length of the one before.
static constexpr int kOverlapPerFeed = 40;

static QList<QByteArray> split(const QByteArray &bytes, int chunk)
{
    StreamSplitter splitter;
    QList<QByteArray> out;
    qint64 feeds = 0;
    for (int pos = 0; pos < bytes.size(); pos += chunk, ++feeds) {
        out += splitter.feed(bytes.mid(pos, chunk));
        if (splitter.bufferedBytes() > StreamSplitter::kMaxBuffered + chunk)
            std::abort();
    }
    if (splitter.bytesExamined() > qint64(kMaxExaminedPerByte) * bytes.size() + feeds * kOverlapPerFeed)
        std::abort();
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool init = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(init);
    if (size < 2)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] == 0xFF) {
        const QByteArray unit = bytes;
        bytes.reserve(kRepeatedSize + unit.size());
        while (bytes.size() < kRepeatedSize)
            bytes += unit;
        // Big chunks keep a repeated run fast; the whole-input split is the reference.
        if (split(bytes, qMax(1, bytes.size())) != split(bytes, 65536 + int(size % 1024)))
            std::abort();
        return 0;
    }
    const int chunk = 1 + data[0] % 97;
    if (split(bytes, qMax(1, bytes.size())) != split(bytes, chunk))
        std::abort();
    return 0;
}
