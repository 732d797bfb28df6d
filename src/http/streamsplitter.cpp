#include "streamsplitter.h"

#include <QByteArrayMatcher>
#include <QDebug>

namespace {
const char kBoundaryText[] = "123456789000000000000987654321";
const QByteArray kHeaderEnd("\r\n\r\n");
const QByteArray kCrLf("\r\n");

// Boyer-Moore on needles that end in the boundary's digits: floods of CR LF or
// dashes are skipped a needle's length at a time instead of byte by byte.
const QByteArrayMatcher &partStart()
{
    static const QByteArrayMatcher m(QByteArray("--") + kBoundaryText);
    return m;
}
const QByteArrayMatcher &pictureEnd()
{
    static const QByteArrayMatcher m(QByteArray("\r\n--") + kBoundaryText);
    return m;
}
const QByteArrayMatcher &headerEnd()
{
    static const QByteArrayMatcher m(kHeaderEnd);
    return m;
}
} // namespace

const QByteArray &StreamSplitter::boundary()
{
    static const QByteArray b = QByteArray("\r\n--") + kBoundaryText + "\r\n";
    return b;
}

const QByteArray &StreamSplitter::boundaryLine()
{
    static const QByteArray b = boundary().mid(2);
    return b;
}

void StreamSplitter::reset()
{
    buffer.clear();
    head = 0;
    searchFrom = 0;
    headerLogged = false;
    examined = 0;
    state = State::SeekingPart;
}

QList<QByteArray> StreamSplitter::feed(const QByteArray &bytes)
{
    buffer.append(bytes);
    QList<QByteArray> pictures;
    while (step(pictures)) {
    }
    compact();
    return pictures;
}

bool StreamSplitter::step(QList<QByteArray> &pictures)
{
    switch (state) {
    case State::SeekingPart: return seekPart();
    case State::ReadingHeaders: return readHeaders();
    case State::ReadingBody: return readBody(pictures);
    }
    return false;
}

// Searches resume where the last one stopped, less the needle's length, so a
// byte is looked at again only when a needle may straddle two arrivals. With
// `crlfAfter` a match counts only when CR LF follows it (a boundary line).
int StreamSplitter::find(const QByteArrayMatcher &matcher, int from, bool crlfAfter, int limit)
{
    const int needle = matcher.pattern().size() + (crlfAfter ? kCrLf.size() : 0);
    const int size = qMin(buffer.size(), limit);
    int start = qMax(from, head);
    for (;;) {
        const int at = matcher.indexIn(buffer.constData(), size, start);
        if (at < 0 || at + needle > size) {
            const int stop = at < 0 ? size : at;
            examined += qMax(0, stop - start);
            searchFrom = qMax(qMax(from, head), size - (needle - 1));
            return -1;
        }
        if (!crlfAfter || (buffer.at(at + needle - 2) == '\r' && buffer.at(at + needle - 1) == '\n')) {
            examined += at + needle - start;
            searchFrom = at;
            return at;
        }
        examined += at + 1 - start;
        start = at + 1;
    }
}

bool StreamSplitter::seekPart()
{
    const int at = find(partStart(), searchFrom, true);
    if (at < 0) {
        head = searchFrom; // nothing before a boundary line belongs to a picture
        return false;
    }
    head = at + boundaryLine().size();
    searchFrom = head;
    headerLogged = false;
    state = State::ReadingHeaders;
    return true;
}

bool StreamSplitter::readHeaders()
{
    int end;
    if (buffer.size() - head >= 2 && buffer.at(head) == '\r' && buffer.at(head + 1) == '\n')
        end = head - 2; // no headers at all: the blank line comes at once
    else
        end = find(headerEnd(), searchFrom, false, head + kMaxHeaderBytes + kHeaderEnd.size());
    if (end < 0) {
        if (buffer.size() - head >= kMaxHeaderBytes + kHeaderEnd.size()) {
            resync("part headers too long");
            return true;
        }
        if (!headerLogged) {
            headerLogged = true;
            qInfo("_startIndex error");
        }
        return false;
    }
    head = end + kHeaderEnd.size();
    searchFrom = head;
    state = State::ReadingBody;
    return true;
}

bool StreamSplitter::readBody(QList<QByteArray> &pictures)
{
    const int at = find(pictureEnd(), searchFrom, true);
    if (at < 0) {
        if (buffer.size() - head > kMaxBuffered)
            resync("picture larger than the stream buffer");
        return false;
    }
    pictures.append(buffer.mid(head, at - head));
    head = at + boundary().size();
    searchFrom = head;
    headerLogged = false;
    state = State::ReadingHeaders;
    return true;
}

void StreamSplitter::resync(const char *why)
{
    qInfo("stream part dropped (%s): waiting for the next boundary", why);
    // Only the tail can still hold the start of a boundary line.
    head = qMax(head, buffer.size() - (boundaryLine().size() - 1));
    searchFrom = head;
    state = State::SeekingPart;
}

void StreamSplitter::compact()
{
    // Dropping consumed bytes only once they dominate keeps the cost linear.
    if (head == 0 || head < buffer.size() / 2)
        return;
    buffer.remove(0, head);
    searchFrom -= head;
    head = 0;
}
