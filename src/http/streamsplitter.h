#pragma once

#include <QByteArray>
#include <QList>

// Cuts JPEG parts out of the module's multipart stream. A part starts at the
// marker "Content-Type: image/jpeg\r\nContent-Length:", its picture starts after
// the first blank line and ends where the fixed boundary line begins.
//
// Work is linear in the bytes received: every search resumes where the last one
// stopped, and consumed bytes are dropped in bulk. The buffer is bounded: bytes
// that cannot belong to a picture are dropped, and a picture that grows past
// kMaxBuffered without its boundary is abandoned in favour of the next marker.
class StreamSplitter
{
public:
    static constexpr int kMaxBuffered = 8 * 1024 * 1024;
    static const QByteArray &marker();
    static const QByteArray &headerEnd();
    static const QByteArray &boundary();

    // Returns the pictures completed by these bytes, in stream order.
    QList<QByteArray> feed(const QByteArray &bytes);
    void reset();
    int bufferedBytes() const { return buffer.size() - head; }

private:
    enum class State { SeekingHeader, SeekingBoundary };

    bool parseHeader();
    bool cutPicture(QList<QByteArray> &pictures);
    bool enforceBound();
    void compact();

    QByteArray buffer;
    int head = 0;        // first unconsumed byte
    int searchFrom = 0;  // where the pending search resumes
    int markerAt = -1;   // marker found, header end still missing
    State state = State::SeekingHeader;
};
