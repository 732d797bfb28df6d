// Fuzzes the live-view JPEG decoder: any bytes, shown in a view the input
// chooses, must be decoded or refused without a crash, a hang or a picture
// over the size limits; the kept buffer is reused across inputs as live.
#include "jpegviewdecoder.h"
#include "picturedecoder.h"

#include <QImage>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QImage kept;
    if (size < 2)
        return 0;
    const QSize view(8 + data[0] * 4, 8 + data[1] * 3);
    const QByteArray jpeg(reinterpret_cast<const char *>(data + 2), int(size - 2));
    QSize full;
    if (JpegViewDecoder::decode(jpeg, view, kept, &full) == JpegViewDecoder::Outcome::Decoded) {
        if (!PictureDecoder::withinLimits(full) || kept.isNull() || kept.width() > full.width())
            __builtin_trap();
    }
    return 0;
}
