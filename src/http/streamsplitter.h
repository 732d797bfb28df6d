#pragma once

#include <QByteArray>
#include <QList>

#include <climits>

class QByteArrayMatcher;

// Cuts JPEG pictures out of the module's multipart stream. Each part follows a
// boundary line ("--<boundary>\r\n"); its headers, in any order, letter case
// and number, end at the first blank line; the picture ends where the next
// boundary line begins, whatever Content-Length claims. A picture is handed on
// only once the boundary line after it has arrived.
//
// Every byte is looked at a bounded number of times whatever the input, and
// memory is bounded: headers longer than kMaxHeaderBytes and pictures longer
// than kMaxBuffered are abandoned in favour of the next boundary line.
class StreamSplitter
{
public:
    static constexpr int kMaxBuffered = 8 * 1024 * 1024;
    static constexpr int kMaxHeaderBytes = 8 * 1024;
    static const QByteArray &boundary();     // "\r\n--<boundary>\r\n", ends a picture
    static const QByteArray &boundaryLine(); // "--<boundary>\r\n", starts a part

    // Returns the pictures completed by these bytes, in stream order.
    QList<QByteArray> feed(const QByteArray &bytes);
    void reset();
    int bufferedBytes() const { return buffer.size() - head; }
    // Bytes examined since construction or reset (for cost checks).
    qint64 bytesExamined() const { return examined; }

private:
    enum class State { SeekingPart, ReadingHeaders, ReadingBody };

    bool step(QList<QByteArray> &pictures);
    bool seekPart();
    bool readHeaders();
    bool readBody(QList<QByteArray> &pictures);
    int find(const QByteArrayMatcher &matcher, int from, bool crlfAfter, int limit = INT_MAX);
    void resync(const char *why);
    void compact();

    QByteArray buffer;
    int head = 0;       // first unconsumed byte
    int searchFrom = 0; // where the pending search resumes
    bool headerLogged = false;
    qint64 examined = 0;
    State state = State::SeekingPart;
};
