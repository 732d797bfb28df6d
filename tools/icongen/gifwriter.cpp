/*
 * Builds a looping animated GIF in memory. The constructor writes the header, a fixed 256-entry
 * global palette and the loop extension. Each addFrame reduces one image to palette indices with
 * paletteIndex, compresses them with lzw and BitPacker, and appends its control block, descriptor
 * and data. finish appends the closing byte and returns the buffer, so it belongs after the last
 * addFrame. Every frame shares the constructor's size, delay and transparent index.
 */
#include "gifwriter.h"

#include <QHash>

namespace {
// First index after the 6x6x6 cube (0 to 215). Palette entries from here on are black, and this
// one serves as both the background index and the transparent index.
constexpr int kTransparent = 216;
constexpr int kMinCodeSize = 8;

// Writes the low 16 bits little-endian, as GIF sizes and delays require: 300 gives bytes 0x2C,
// 0x01.
void putWord(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// Packs variable-width codes into bytes, least significant bit first. At most 7 bits wait in m_acc
// between calls, so a 12-bit code needs at most 19 bits and fits the 32-bit accumulator.
class BitPacker
{
public:
    void put(int code, int width)
    {
        m_acc |= quint32(code) << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_bytes.append(char(m_acc & 0xFF));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    QByteArray flush()
    {
        if (m_bits > 0)
            m_bytes.append(char(m_acc & 0xFF));
        m_acc = 0;
        m_bits = 0;
        return m_bytes;
    }

private:
    quint32 m_acc = 0;
    int m_bits = 0;
    QByteArray m_bytes;
};
} // namespace

GifWriter::GifWriter(int width, int height, int delayCentiseconds)
    : m_width(width), m_height(height), m_delay(delayCentiseconds)
{
    m_out.append("GIF89a");
    putWord(m_out, width);
    putWord(m_out, height);
    m_out.append(char(0xF7)); // global table, 8 bits colour resolution, 256 entries
    m_out.append(char(kTransparent));
    m_out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        if (i < 216) {
            m_out.append(char((i / 36) * 51));
            m_out.append(char(((i / 6) % 6) * 51));
            m_out.append(char((i % 6) * 51));
        } else {
            m_out.append(QByteArray(3, '\0'));
        }
    }
    // NETSCAPE2.0 application extension: loop forever.
    m_out.append("\x21\xFF\x0B", 3);
    m_out.append("NETSCAPE2.0");
    m_out.append("\x03\x01\x00\x00\x00", 5);
}

int GifWriter::paletteIndex(QRgb pixel)
{
    if (qAlpha(pixel) < 128)
        return kTransparent;
    // Rounds each channel to the nearest cube level: 128 gives 153/51 = 3. An opaque (255,128,0)
    // maps to 5*36 + 3*6 + 0 = 198, which the palette shows as (255,153,0).
    auto level = [](int c) { return (c + 25) / 51; };
    return level(qRed(pixel)) * 36 + level(qGreen(pixel)) * 6 + level(qBlue(pixel));
}

void GifWriter::addFrame(const QImage &source)
{
    const QImage frame = source.convertToFormat(QImage::Format_ARGB32)
                             .scaled(m_width, m_height);
    QVector<quint8> indices;
    indices.reserve(m_width * m_height);
    for (int y = 0; y < m_height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < m_width; ++x)
            indices.append(quint8(paletteIndex(line[x])));
    }
    // Graphic control extension: restore to background, transparency on, delay.
    m_out.append("\x21\xF9\x04", 3);
    m_out.append(char(0x09));
    putWord(m_out, m_delay);
    m_out.append(char(kTransparent));
    m_out.append(char(0));
    // Image descriptor covering the whole canvas, no local table.
    m_out.append(char(0x2C));
    putWord(m_out, 0);
    putWord(m_out, 0);
    putWord(m_out, m_width);
    putWord(m_out, m_height);
    m_out.append(char(0));
    m_out.append(char(kMinCodeSize));
    const QByteArray data = lzw(indices);
    // Data goes out in sub-blocks of at most 255 bytes, each led by its length, followed by a
    // zero-length block: 600 bytes become 255, 255 and 90.
    for (int pos = 0; pos < data.size(); pos += 255) {
        const int n = qMin(255, data.size() - pos);
        m_out.append(char(n));
        m_out.append(data.mid(pos, n));
    }
    m_out.append(char(0));
}

QByteArray GifWriter::lzw(const QVector<quint8> &indices) const
{
    const int clearCode = 1 << kMinCodeSize;
    const int endCode = clearCode + 1;
    BitPacker bits;
    QHash<quint32, int> table;
    int nextCode = endCode + 1;
    int width = kMinCodeSize + 1;
    bits.put(clearCode, width);
    int prefix = indices.isEmpty() ? -1 : indices.first();
    for (int i = 1; i < indices.size(); ++i) {
        const int c = indices[i];
        const quint32 key = (quint32(prefix) << 8) | quint32(c);
        const auto it = table.constFind(key);
        if (it != table.constEnd()) {
            prefix = it.value();
            continue;
        }
        bits.put(prefix, width);
        if (nextCode < 4095) {
            table.insert(key, nextCode++);
            // Width grows only after the code equal to 1 << width has been handed out: inserting
            // 512 makes nextCode 513, which raises width to 10.
            if (nextCode > (1 << width) && width < 12)
                ++width;
        } else {
            bits.put(clearCode, width);
            table.clear();
            nextCode = endCode + 1;
            width = kMinCodeSize + 1;
        }
        prefix = c;
    }
    // Empty input leaves prefix at -1, so only the clear and end codes are written.
    if (prefix >= 0)
        bits.put(prefix, width);
    bits.put(endCode, width);
    return bits.flush();
}

QByteArray GifWriter::finish()
{
    m_out.append(char(0x3B));
    return m_out;
}
