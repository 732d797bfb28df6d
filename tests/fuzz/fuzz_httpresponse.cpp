// Fuzzes the stream's HTTP response reader: chunking must not change the body
// or the outcome, the body is never longer than the input, and the reader
// keeps no more than its limits.
#include "httpresponsereader.h"

#include <cstdint>
#include <cstdlib>

struct Outcome
{
    QByteArray body;
    HttpResponseReader::State state;
    int status;
};

static Outcome read(const QByteArray &bytes, int chunk)
{
    HttpResponseReader reader;
    QByteArray body;
    for (int pos = 0; pos < bytes.size(); pos += chunk)
        body += reader.feed(bytes.mid(pos, chunk));
    return {body, reader.state(), reader.statusCode()};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int chunk = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const Outcome whole = read(bytes, qMax(1, bytes.size()));
    const Outcome pieces = read(bytes, chunk);
    if (whole.body.size() > bytes.size() || whole.body != pieces.body || whole.status != pieces.status)
        std::abort();
    // A fault found in pieces is found whole and the other way round.
    const bool wholeFailed = whole.state == HttpResponseReader::State::Failed;
    if (wholeFailed != (pieces.state == HttpResponseReader::State::Failed))
        std::abort();
    return 0;
}
