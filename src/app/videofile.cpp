/*
 * Writes JPEG pictures as MJPEG packets in a Matroska container through libavformat, and the
 * Muxer's write and seek callbacks send all output to the caller's QIODevice. begin builds the
 * output context and writes the header, add writes one packet per picture, and finish writes the
 * trailer; the object is open exactly while muxer exists. Any failure goes through fail, which
 * records the message and drops the muxer, so further adds return false. Built without the
 * library, every call fails and available reports false.
 */
#include "videofile.h"

#include <QIODevice>

#if VISTREL_RECORDING
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cerrno>

namespace {

// Newer libavformat passes the buffer to write as const.
#if defined(FF_API_AVIO_WRITE_NONCONST) && !FF_API_AVIO_WRITE_NONCONST
using WriteBuffer = const uint8_t *;
#else
using WriteBuffer = uint8_t *;
#endif

// Size of the buffer libavformat fills before it hands the bytes to write.
constexpr int kIoBufferBytes = 64 * 1024;

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

} // namespace

struct VideoFile::Muxer
{
    AVFormatContext *format = nullptr;
    AVIOContext *io = nullptr;
    AVStream *stream = nullptr;
    AVPacket *packet = nullptr;
    QString deviceError; // why the last write failed, in the device's words

    ~Muxer()
    {
        av_packet_free(&packet);
        if (io) {
            // The buffer is freed through the context, which holds the one it is using at the end.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        avformat_free_context(format);
    }

    static int write(void *opaque, WriteBuffer buffer, int size)
    {
        auto *self = static_cast<VideoFile *>(opaque);
        const qint64 written = self->device->write(reinterpret_cast<const char *>(buffer), size);
        // A short write counts as an error: the device's own message is kept for fail, and
        // libavformat gets an I/O error.
        if (written == size)
            return size;
        self->muxer->deviceError = self->device->errorString();
        return AVERROR(EIO);
    }

    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        QIODevice *device = static_cast<VideoFile *>(opaque)->device;
        // Returning -1 tells libavformat that the output cannot seek; begin also marks the context
        // unseekable in that case.
        if (device->isSequential())
            return -1;
        // AVSEEK_FORCE is a flag that may be added to any whence, so it is masked off. Example:
        // SEEK_CUR with offset -4 at position 100 seeks to 96 and returns 96.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return device->size();
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += device->pos();
            break;
        case SEEK_END:
            offset += device->size();
            break;
        default:
            return -1;
        }
        return device->seek(offset) ? offset : -1;
    }
};

bool VideoFile::available()
{
    return true;
}

VideoFile::VideoFile(QIODevice *device)
    : device(device)
{
}

VideoFile::~VideoFile()
{
    if (isOpen())
        finish();
}

bool VideoFile::isOpen() const
{
    return muxer != nullptr;
}

bool VideoFile::fail(const QString &what, int code)
{
    error = what + QStringLiteral(": ") +
            (muxer && !muxer->deviceError.isEmpty() ? muxer->deviceError : avError(code));
    muxer.reset();
    return false;
}

bool VideoFile::begin(const QSize &frameSize)
{
    error.clear();
    frameCount = 0;
    lastMs = -1;
    muxer = std::make_unique<Muxer>();
    int code = avformat_alloc_output_context2(&muxer->format, nullptr, "matroska", nullptr);
    if (code < 0)
        return fail(QStringLiteral("no Matroska writer"), code);
    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
    muxer->io = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &Muxer::write, &Muxer::seek);
    // Tells libavformat whether it may seek back on this device to fill in data already written.
    muxer->io->seekable = device->isSequential() ? 0 : AVIO_SEEKABLE_NORMAL;
    muxer->format->pb = muxer->io;
    // Marks the I/O context as the caller's, so freeing the format context does not close it;
    // Muxer's destructor frees it instead.
    muxer->format->flags |= AVFMT_FLAG_CUSTOM_IO;

    muxer->stream = avformat_new_stream(muxer->format, nullptr);
    muxer->packet = av_packet_alloc();
    if (!muxer->stream || !muxer->packet)
        return fail(QStringLiteral("out of memory"), AVERROR(ENOMEM));
    AVCodecParameters *codec = muxer->stream->codecpar;
    codec->codec_type = AVMEDIA_TYPE_VIDEO;
    codec->codec_id = AV_CODEC_ID_MJPEG;
    codec->width = frameSize.width();
    codec->height = frameSize.height();
    // Millisecond ticks, the unit that add takes.
    muxer->stream->time_base = AVRational{1, 1000};

    AVDictionary *options = nullptr;
    av_dict_set_int(&options, "cluster_time_limit", kClusterMs, 0);
    code = avformat_write_header(muxer->format, &options);
    av_dict_free(&options);
    if (code < 0)
        return fail(QStringLiteral("cannot write the file's header"), code);
    avio_flush(muxer->io);
    // Write errors are kept in the I/O context's error field rather than always returned by the
    // call, so the field is checked after flushing.
    if (muxer->io->error < 0)
        return fail(QStringLiteral("cannot write the file's header"), muxer->io->error);
    return true;
}

bool VideoFile::add(const QByteArray &jpeg, qint64 msec)
{
    if (!isOpen())
        return false;
    // Example: after a picture at 500 ms, a stamp of 500 (or 480) is written as 501, so stamps
    // keep rising strictly.
    const qint64 stamp = qMax(msec, lastMs + 1);
    AVPacket *packet = muxer->packet;
    // The muxer copies what it keeps; the bytes are only lent for the call.
    packet->data = reinterpret_cast<uint8_t *>(const_cast<char *>(jpeg.constData()));
    packet->size = jpeg.size();
    packet->stream_index = muxer->stream->index;
    // The header may have set a different time base, so the milliseconds are converted to it.
    packet->pts = packet->dts = av_rescale_q(stamp, AVRational{1, 1000}, muxer->stream->time_base);
    // Each MJPEG picture stands alone, so every packet is a key frame.
    packet->flags = AV_PKT_FLAG_KEY;
    const int code = av_write_frame(muxer->format, packet);
    // The packet owns no buffer, so unref only resets its fields for the next call.
    av_packet_unref(packet);
    if (code < 0 || muxer->io->error < 0)
        return fail(QStringLiteral("cannot write a picture"), code < 0 ? code : muxer->io->error);
    lastMs = stamp;
    ++frameCount;
    return true;
}

bool VideoFile::finish()
{
    if (!isOpen())
        return false;
    int code = av_write_trailer(muxer->format);
    if (code >= 0) {
        avio_flush(muxer->io);
        code = muxer->io->error;
    }
    if (code < 0)
        return fail(QStringLiteral("cannot finish the file"), code);
    // Dropping the muxer leaves the object closed; the device itself stays open.
    muxer.reset();
    return true;
}

#else // built without a container library

struct VideoFile::Muxer
{
};

bool VideoFile::available()
{
    return false;
}

VideoFile::VideoFile(QIODevice *device)
    : device(device)
{
}

VideoFile::~VideoFile() = default;

bool VideoFile::isOpen() const
{
    return false;
}

bool VideoFile::fail(const QString &what, int)
{
    error = what;
    return false;
}

bool VideoFile::begin(const QSize &)
{
    // begin always fails in this build, so isOpen stays false and add and finish return false.
    return fail(QStringLiteral("this build cannot record video"), 0);
}

bool VideoFile::add(const QByteArray &, qint64)
{
    return false;
}

bool VideoFile::finish()
{
    return false;
}

#endif
