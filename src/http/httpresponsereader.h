#pragma once

#include <QByteArray>

// Reads an HTTP/1.x response from its bytes as they come, in any pieces: the
// status line, the headers, then the body as the framing says — Content-Length,
// chunked, or up to the end of the connection — handing on body bytes only.
// Memory is bounded: a head over kMaxHeadBytes or a chunk-size line over
// kMaxLineBytes is a protocol failure; the body is never held here.
class HttpResponseReader
{
public:
    static constexpr int kMaxHeadBytes = 16 * 1024;
    static constexpr int kMaxLineBytes = 1024;

    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done, Failed };

    // Body bytes carried by these bytes (bytes after the end of the body are ignored).
    QByteArray feed(const QByteArray &bytes);
    // The connection closed: whether that was a proper end of the response.
    bool endedCleanly() const;

    State state() const { return current; }
    bool failed() const { return current == State::Failed; }
    bool done() const { return current == State::Done; }
    int statusCode() const { return status; }
    const char *failure() const { return why; }

private:
    bool parseHead(const QByteArray &head);
    void fail(const char *reason);
    int takeLine(const QByteArray &bytes, int &at, QByteArray &line);

    State current = State::Head;
    QByteArray pending; // an unfinished head or line
    int status = 0;
    bool untilClose = true;
    qint64 remaining = 0; // of Content-Length or of the current chunk
    const char *why = "";
};
