// Writes the fuzzers' seed corpora: valid frames and streams made with the
// real encoder and the emulator's multipart writer.
#include "framecodec.h"
#include "multipart.h"

#include <QDir>
#include <QFile>

// Creates the directory on every call, so callers need not; a file that cannot be opened is
// skipped without a message.
static void write(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(dir);
    QFile f(dir + "/" + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Takes the output root and the path of a sample JPEG; with fewer than two arguments it writes
// nothing and exits with status 2.
int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QFile sample(QString::fromLocal8Bit(argv[2]));
    sample.open(QIODevice::ReadOnly);
    // If the sample cannot be read, jpeg is empty and the picture seeds hold only their leading
    // bytes and the frame or part wrapping.
    const QByteArray jpeg = sample.readAll();

    // The leading byte the fuzzers read before the payload; for the stream splitter, 7 gives
    // chunks of 1 + 7 % 97 = 8 bytes and stays out of the 0xFF repeat mode.
    const QByteArray chunk(1, char(7));
    const QByteArray head = Multipart::responseHead();
    write(out + "/framecodec", "value", chunk + FrameCodec::encodeValue(29, 0));
    write(out + "/framecodec", "empty", chunk + FrameCodec::encode(31, {}));
    write(out + "/framecodec", "reply", chunk + FrameCodec::encode(0x9D, "\x01\x02\x03"));
    write(out + "/framecodec", "picture", chunk + FrameCodec::encode(0, jpeg.left(2000)));
    write(out + "/framecodec", "mixed", chunk + FrameCodec::encode(33, "\x7F\0\0\x01") + "\xAA\x55" +
                                            FrameCodec::encodeValue(4, 0xFFFE));

    write(out + "/httpresponse", "stream", chunk + head + Multipart::part(jpeg.left(500)));
    write(out + "/httpresponse", "chunked", chunk + QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                              "5\r\nHELLO\r\n3;x=y\r\nabc\r\n0\r\nT: 1\r\n\r\n"));
    write(out + "/httpresponse", "length", chunk + QByteArray("HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\nnope"));
    // The two leading bytes pick the view: 0xA5 = 165 gives 8 + 165 * 4 = 668 by 8 + 165 * 3 =
    // 503.
    write(out + "/jpegview", "qvga", QByteArray("\xA5\xA5") + jpeg);
    // 0x10 and 0x08 give a small view of 8 + 16 * 4 = 72 by 8 + 8 * 3 = 32.
    write(out + "/jpegview", "qvga-small-view", QByteArray("\x10\x08") + jpeg);

    // Keeps only what follows the head's blank line, so the splitter seeds start at the multipart
    // body, with no HTTP status or headers.
    const QByteArray body = head.mid(head.indexOf("\r\n\r\n") + 4);
    write(out + "/streamsplitter", "two", chunk + body + Multipart::part("AAAA") + Multipart::part("BBBB"));
    write(out + "/streamsplitter", "picture", chunk + body + Multipart::part(jpeg.left(3000)));
    write(out + "/streamsplitter", "junk", chunk + "xx\r\n\r\n" + Multipart::part("C"));
    // Repeated to several MiB by the fuzzer: floods of header-like lines.
    write(out + "/streamsplitter", "marker-flood", QByteArray(1, char(0xFF)) + "Content-Type: image/jpeg\r\nContent-Length:");
    // A leading 0xFF, as with the marker flood, sends this seed through the fuzzer's repeat mode.
    write(out + "/streamsplitter", "boundary-flood", QByteArray(1, char(0xFF)) + "--123456789000000000000987654321\r\n");
    return 0;
}
