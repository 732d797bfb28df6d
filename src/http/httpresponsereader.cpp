/*
 * Parses an HTTP/1.x response incrementally: feed drives a state machine from Head through one of
 * three body framings to Done, or to Failed on bad input, and returns only body bytes. The head
 * collects in pending until its blank line, then parseHead picks chunked over Content-Length over
 * reading until close. Chunked framing cycles ChunkSize, ChunkData and ChunkEnd, with takeLine
 * gathering each line in pending, and ends through Trailers. Once Done or Failed, later bytes are
 * ignored, and endedCleanly tells a caller whose connection closed whether the body was complete.
 */
#include "httpresponsereader.h"

#include <QList>

namespace {

// The caller passes a lower-case name; the first matching line wins, and lines without a colon or
// starting with one are skipped.
QByteArray headerValue(const QList<QByteArray> &lines, const QByteArray &name)
{
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

} // namespace

void HttpResponseReader::fail(const char *reason)
{
    current = State::Failed;
    why = reason;
    // Failed is terminal: feed returns at once from then on.
    pending.clear();
}

bool HttpResponseReader::parseHead(const QByteArray &head)
{
    // Splitting on LF and trimming lets both CRLF and bare LF heads parse.
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed(); // CR and stray blanks
    const QList<QByteArray> statusLine = lines.value(0).split(' ');
    bool ok = false;
    status = statusLine.value(1).toInt(&ok);
    // HTTP/1.1 200 OK gives status 200; HTTP/2 200 or a status word that is not a number fails.
    if (!statusLine.value(0).startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
        fail("not an HTTP/1 status line");
        return false;
    }
    lines.removeFirst();
    // Chunked wins when both framing headers are present.
    if (headerValue(lines, "transfer-encoding").toLower().contains("chunked")) {
        untilClose = false;
        current = State::ChunkSize;
        return true;
    }
    const QByteArray length = headerValue(lines, "content-length");
    if (!length.isEmpty()) {
        remaining = length.toLongLong(&ok);
        if (!ok || remaining < 0) {
            fail("bad Content-Length");
            return false;
        }
        untilClose = false;
        // Content-Length: 0 means no body, so the response is Done at once.
        current = remaining == 0 ? State::Done : State::Body;
        return true;
    }
    // Without either header the body runs to the connection's end, which endedCleanly accepts.
    untilClose = true;
    current = State::Body;
    return true;
}

// A line ending in LF from `bytes` at `at`, joined to what is pending; -1 when
// the line is not complete yet, 0 when it is over the limit, 1 when taken.
int HttpResponseReader::takeLine(const QByteArray &bytes, int &at, QByteArray &line)
{
    const int lf = bytes.indexOf('\n', at);
    const int end = lf < 0 ? bytes.size() : lf + 1;
    // Checked before appending, so pending never exceeds kMaxLineBytes: 1000 pending plus 30 new
    // bytes is refused.
    if (pending.size() + (end - at) > kMaxLineBytes)
        return 0;
    pending.append(bytes.constData() + at, end - at);
    at = end;
    if (lf < 0)
        return -1;
    line = pending.trimmed();
    pending.clear();
    return 1;
}

QByteArray HttpResponseReader::feed(const QByteArray &bytes)
{
    QByteArray body;
    int at = 0;
    while (at < bytes.size()) {
        switch (current) {
        case State::Head: {
            // The blank line may straddle two pieces: search from a little before.
            const int from = pending.size();
            // At most kMaxHeadBytes + 4 bytes are held, enough for a full head and its CRLF CRLF;
            // the rest of the input is taken once the head has ended.
            const int taken = qMin(kMaxHeadBytes + 4 - from, bytes.size() - at);
            pending.append(bytes.constData() + at, taken);
            at += taken;
            // Starting three bytes before the new data finds a terminator split across feeds
            // without rescanning the head: a piece ending in CR LF CR followed by one ending in LF
            // is found.
            int end = pending.indexOf("\r\n\r\n", qMax(0, from - 3));
            int skip = 4;
            const int lfEnd = pending.indexOf("\n\n", qMax(0, from - 1));
            // The earlier terminator wins, so heads using bare LF end at their own blank line.
            if (lfEnd >= 0 && (end < 0 || lfEnd < end)) {
                end = lfEnd;
                skip = 2;
            }
            if (end > kMaxHeadBytes || (end < 0 && pending.size() >= kMaxHeadBytes + 4)) {
                fail("response head too long");
                return body;
            }
            if (end < 0)
                return body;
            // Bytes past the head, whether already in pending or still in the input, are fed again
            // in the new state; the recursion goes one level, as the state is no longer Head.
            const QByteArray rest = pending.mid(end + skip) + bytes.mid(at);
            const QByteArray head = pending.left(end);
            pending.clear();
            if (parseHead(head))
                body += feed(rest);
            return body;
        }
        case State::Body: {
            const qint64 available = bytes.size() - at;
            // A Content-Length body stops at remaining; bytes beyond it are left unread.
            const int take = int(untilClose ? available : qMin(available, remaining));
            // Input that is all body is passed on whole rather than sliced.
            body.append(at == 0 && take == bytes.size() ? bytes : bytes.mid(at, take));
            at += take;
            if (!untilClose && (remaining -= take) == 0)
                current = State::Done;
            break;
        }
        case State::ChunkSize: {
            QByteArray line;
            const int taken = takeLine(bytes, at, line);
            if (taken == 0) {
                fail("chunk size line too long");
                return body;
            }
            if (taken < 0)
                return body;
            bool ok = false;
            const int semicolon = line.indexOf(';'); // chunk extensions are ignored
            const QByteArray hex = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
            remaining = hex.toLongLong(&ok, 16);
            // Over 15 hex digits could overflow qint64, so such sizes fail; 1a;name=x gives 26.
            if (!ok || remaining < 0 || hex.size() > 15) {
                fail("bad chunk size");
                return body;
            }
            // A zero-size chunk ends the data; trailer lines follow up to a blank one.
            current = remaining == 0 ? State::Trailers : State::ChunkData;
            break;
        }
        case State::ChunkData: {
            const int take = int(qMin<qint64>(bytes.size() - at, remaining));
            body.append(bytes.constData() + at, take);
            at += take;
            if ((remaining -= take) == 0)
                current = State::ChunkEnd;
            break;
        }
        case State::ChunkEnd:
        case State::Trailers: {
            QByteArray line;
            const int taken = takeLine(bytes, at, line);
            if (taken == 0) {
                fail(current == State::ChunkEnd ? "chunk not followed by a line end" : "trailer too long");
                return body;
            }
            if (taken < 0)
                return body;
            if (current == State::ChunkEnd) {
                // The line end after chunk data must stand alone.
                if (!line.isEmpty()) {
                    fail("chunk not followed by a line end");
                    return body;
                }
                current = State::ChunkSize;
            } else if (line.isEmpty()) {
                current = State::Done;
            }
            break;
        }
        case State::Done:
        case State::Failed:
            return body;
        }
    }
    return body;
}

bool HttpResponseReader::endedCleanly() const
{
    // A Content-Length or chunked body cut short by a close is not clean; a body read until close
    // always is.
    return current == State::Done || (current == State::Body && untilClose);
}
