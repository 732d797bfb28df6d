/*
 * Opens a recorded file with libavformat and, only when it holds exactly one stream, fills a
 * VideoProbe with that stream's codec name, picture size and every packet's bytes with its
 * timestamp. Any failure to open or to find stream info leaves opened false and the packet list
 * empty.
 */
#include "videoprobe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

VideoProbe VideoProbe::read(const QString &path)
{
    VideoProbe probe;
    av_log_set_level(AV_LOG_ERROR); // the decoder's probing remarks are not findings
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return probe;
    if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
        const AVStream *stream = format->streams[0];
        probe.opened = true;
        probe.codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
        probe.size = QSize(stream->codecpar->width, stream->codecpar->height);
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            // The bytes are copied into a QByteArray before av_packet_unref releases the packet.
            // The pts goes from the stream's time base to milliseconds: with a 1/90000 base, pts
            // 270000 becomes 3000.
            probe.packets.append({QByteArray(reinterpret_cast<const char *>(packet->data), packet->size),
                                  av_rescale_q(packet->pts, stream->time_base, AVRational{1, 1000})});
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return probe;
}
