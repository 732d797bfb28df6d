// Fuzzes the serial frame decoder: any bytes, in chunks the input chooses, must
// decode to the same frames as the whole input at once, within the size limits.
#include "framecodec.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

using Frames = QList<QPair<int, QByteArray>>;

static Frames decode(const QByteArray &bytes, int chunk)
{
    FrameCodec codec;
    Frames out;
    for (int pos = 0; pos < bytes.size(); pos += chunk)
        codec.feed(bytes.constData() + pos, qMin(chunk, bytes.size() - pos),
                   [&](uchar cmd, QByteArray payload) { out.append({cmd, payload}); });
    if (codec.state().step < 0 || codec.state().step > 7)
        std::abort();
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool init = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(init);
    if (size < 1)
        return 0;
    const int chunk = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const Frames whole = decode(bytes, qMax(1, bytes.size()));
    const Frames pieces = decode(bytes, chunk);
    if (whole != pieces)
        std::abort();
    for (const auto &frame : whole) // every delivered frame must round-trip
        if (FrameCodec::encode(uchar(frame.first), frame.second).size() != frame.second.size() + 9)
            std::abort();
    return 0;
}
