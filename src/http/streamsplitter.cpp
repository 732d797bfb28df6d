#include "streamsplitter.h"

#include <QDebug>

const QByteArray &StreamSplitter::marker()
{
    static const QByteArray m("Content-Type: image/jpeg\r\nContent-Length:");
    return m;
}

const QByteArray &StreamSplitter::headerEnd()
{
    static const QByteArray m("\r\n\r\n");
    return m;
}

const QByteArray &StreamSplitter::boundary()
{
    static const QByteArray m("\r\n--123456789000000000000987654321\r\n");
    return m;
}

void StreamSplitter::reset()
{
    buffer.clear();
    head = 0;
    searchFrom = 0;
    markerAt = -1;
    state = State::SeekingHeader;
}

QList<QByteArray> StreamSplitter::feed(const QByteArray &bytes)
{
    buffer.append(bytes);
    QList<QByteArray> pictures;
    do {
        for (;;) {
            if (state == State::SeekingHeader && !parseHeader())
                break;
            if (state == State::SeekingBoundary && !cutPicture(pictures))
                break;
        }
    } while (enforceBound());
    compact();
    return pictures;
}

bool StreamSplitter::parseHeader()
{
    if (markerAt < 0) {
        const int found = buffer.indexOf(marker(), searchFrom);
        if (found < 0) {
            // Nothing before a marker belongs to a picture: keep only a tail
            // that may be the start of a marker split across arrivals.
            head = qMax(head, buffer.size() - (marker().size() - 1));
            searchFrom = head;
            return false;
        }
        markerAt = found;
        head = found;
        searchFrom = found;
    }
    const int end = buffer.indexOf(headerEnd(), searchFrom);
    if (end < 0) {
        qInfo("_startIndex error");
        searchFrom = qMax(markerAt, buffer.size() - (headerEnd().size() - 1));
        return false;
    }
    head = end + headerEnd().size();
    searchFrom = head;
    markerAt = -1;
    state = State::SeekingBoundary;
    return true;
}

bool StreamSplitter::cutPicture(QList<QByteArray> &pictures)
{
    const int at = buffer.indexOf(boundary(), searchFrom);
    if (at < 0) {
        searchFrom = qMax(head, buffer.size() - (boundary().size() - 1));
        return false;
    }
    pictures.append(buffer.mid(head, at - head));
    head = at + boundary().size();
    searchFrom = head;
    state = State::SeekingHeader;
    return true;
}

bool StreamSplitter::enforceBound()
{
    if (bufferedBytes() <= kMaxBuffered)
        return false;
    // A picture (or header) this large will not complete sensibly: resynchronise
    // on the next marker after the abandoned part's start, if one has arrived.
    const int next = buffer.indexOf(marker(), head + 1);
    if (next >= 0) {
        head = next;
    } else {
        head = buffer.size() - (marker().size() - 1);
    }
    searchFrom = head;
    markerAt = -1;
    state = State::SeekingHeader;
    qInfo("stream buffer over %d bytes without a picture: resynchronising", kMaxBuffered);
    return true;
}

void StreamSplitter::compact()
{
    // Dropping consumed bytes only once they dominate keeps the cost linear.
    if (head == 0 || head < buffer.size() / 2)
        return;
    buffer.remove(0, head);
    searchFrom -= head;
    if (markerAt >= 0)
        markerAt -= head;
    head = 0;
}
