// Fuzzes the picture stream splitter: chunking must not change the pictures cut,
// and the buffer must stay within its bound.
#include "streamsplitter.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

static QList<QByteArray> split(const QByteArray &bytes, int chunk)
{
    StreamSplitter splitter;
    QList<QByteArray> out;
    for (int pos = 0; pos < bytes.size(); pos += chunk) {
        out += splitter.feed(bytes.mid(pos, chunk));
        if (splitter.bufferedBytes() > StreamSplitter::kMaxBuffered + chunk)
            std::abort();
    }
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool init = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(init);
    if (size < 1)
        return 0;
    const int chunk = 1 + data[0] % 97;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (split(bytes, qMax(1, bytes.size())) != split(bytes, chunk))
        std::abort();
    return 0;
}
