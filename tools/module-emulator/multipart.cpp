/*
 * Builds the bytes of an endless HTTP multipart response. responseHead sends the status line and
 * headers followed by the first boundary line. Each part then carries its own headers, a blank
 * line, the JPEG and the next boundary line, so the stream always ends ready for the next part.
 */
#include "multipart.h"

namespace Multipart {

static const char kBoundary[] = "123456789000000000000987654321";

QByteArray boundaryLine()
{
    return QByteArray("\r\n--") + kBoundary + "\r\n";
}

QByteArray responseHead()
{
    return QByteArray("HTTP/1.1 200 OK\r\n"
                      "Content-Type: multipart/x-mixed-replace;boundary=") +
           kBoundary + "\r\nAccess-Control-Allow-Origin: *\r\n\r\n" + boundaryLine();
}

QByteArray part(const QByteArray &jpeg, Behaviour::PartStyle style, int number)
{
    const QByteArray length = QByteArray::number(jpeg.size());
    QByteArray headers;
    switch (style) {
    case Behaviour::PartStyle::Standard:
        headers = "Content-Type: image/jpeg\r\nContent-Length: " + length + "\r\n";
        break;
    case Behaviour::PartStyle::Reordered:
        headers = "Content-Length: " + length + "\r\nContent-Type: image/jpeg\r\n";
        break;
    // This style uses lowercase header names with no space after the colon.
    case Behaviour::PartStyle::LowerCase:
        headers = "content-type:image/jpeg\r\ncontent-length:" + length + "\r\n";
        break;
    case Behaviour::PartStyle::Timestamp:
        // The timestamp is number/10 seconds with a fraction in millionths; for example, number 23
        // gives "2.300000" and number 20 gives "2.0".
        headers = "Content-Type: image/jpeg\r\nContent-Length: " + length + "\r\nX-Timestamp: " +
                  QByteArray::number(number / 10) + "." + QByteArray::number(number % 10 * 100000) + "\r\n";
        break;
    // Without a length, the reader must find the picture's end by searching for the boundary.
    case Behaviour::PartStyle::NoLength:
        headers = "Content-Type: image/jpeg\r\n";
        break;
    }
    return headers + "\r\n" + jpeg + boundaryLine();
}

} // namespace Multipart
