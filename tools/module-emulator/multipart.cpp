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

QByteArray part(const QByteArray &jpeg)
{
    return "Content-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(jpeg.size()) + "\r\n\r\n" +
           jpeg + boundaryLine();
}

} // namespace Multipart
