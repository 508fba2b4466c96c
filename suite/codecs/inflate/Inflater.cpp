#include "codecs/inflate/Inflater.h"

#include "codecs/common/Invariant.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kMaxCodeBits = 15;
constexpr size_t kCopyOvershoot = 8;

constexpr std::array<quint16, 29> kLengthBase = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                                 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<quint8, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Codes 30 and 31 are decoded too, continuing the progression.
constexpr std::array<quint32, 32> kDistanceBase = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
                                                   257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193,
                                                   12289, 16385, 24577, 32769, 49153};
constexpr std::array<quint8, 32> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                                                   7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr std::array<quint8, 19> kCodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

quint32 reverseBits(quint32 code, unsigned length)
{
    quint32 reversed = 0;
    for (unsigned i = 0; i < length; ++i) {
        reversed = (reversed << 1) | (code & 1);
        code >>= 1;
    }
    return reversed;
}

// Copies a match; source and destination may overlap when distance < length.
inline void copyMatch(uchar* out, size_t distance, size_t length, size_t room)
{
    const uchar* from = out - distance;
    if (distance >= kCopyOvershoot && room >= length + kCopyOvershoot) {
        uchar* const end = out + length;
        do {
            std::memcpy(out, from, 8);
            out += 8;
            from += 8;
        } while (out < end);
    } else if (distance == 1) {
        std::memset(out, *from, length);
    } else {
        for (size_t i = 0; i < length; ++i)
            out[i] = from[i];
    }
}

} // namespace

bool Inflater::HuffmanTable::build(const quint8* lengths, unsigned count)
{
    std::array<unsigned, kMaxCodeBits + 1> perLength{};
    for (unsigned i = 0; i < count; ++i) {
        ZW_INVARIANT(lengths[i] <= kMaxCodeBits);
        ++perLength[lengths[i]];
    }
    perLength[0] = 0;

    int left = 1;
    maxBits = 0;
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
        left = (left << 1) - int(perLength[len]);
        if (left < 0)
            return false; // over-subscribed
        if (perLength[len])
            maxBits = len;
    }

    std::array<quint32, kMaxCodeBits + 2> nextCode{};
    for (unsigned len = 1; len <= kMaxCodeBits; ++len)
        nextCode[len + 1] = (nextCode[len] + perLength[len]) << 1;

    entries.assign(size_t(1) << maxBits, 0);
    const size_t size = entries.size();
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        const unsigned len = lengths[symbol];
        if (!len)
            continue;
        const quint32 entry = (symbol << 4) | len;
        // A complete or incomplete code never hands out more codes of a length than fit.
        ZW_INVARIANT(nextCode[len] < (quint32(1) << len));
        for (size_t i = reverseBits(nextCode[len]++, len); i < size; i += size_t(1) << len)
            entries[i] = entry;
    }
    return true;
}

void Inflater::refill()
{
    if (m_inEnd - m_in >= 8) {
        quint64 word;
        std::memcpy(&word, m_in, 8);
        m_bits |= word << m_bitCount;
        m_in += (63 - m_bitCount) >> 3;
        m_bitCount |= 56;
        return;
    }
    while (m_bitCount <= 56) {
        quint64 byte = 0;
        if (m_in < m_inEnd)
            byte = *m_in++;
        else
            ++m_padBytes;
        m_bits |= byte << m_bitCount;
        m_bitCount += 8;
    }
}

quint32 Inflater::take(unsigned n)
{
    if (m_bitCount < n)
        refill();
    const quint32 value = peek(n);
    drop(n);
    return value;
}

bool Inflater::decodeSymbol(const HuffmanTable& table, unsigned& symbol)
{
    if (m_bitCount < kMaxCodeBits)
        refill();
    const quint32 index = peek(table.maxBits);
    ZW_INVARIANT(index < table.entries.size());
    const quint32 entry = table.entries[index];
    const unsigned len = entry & 15;
    if (!len)
        return false;
    drop(len);
    symbol = entry >> 4;
    return true;
}

bool Inflater::inflate(const uchar* src, size_t srcLen, uchar* dst, size_t dstLen)
{
    // The zlib header is not checked: damaged headers still decode.
    const size_t headerBytes = srcLen < 2 ? srcLen : 2;
    m_in = src + headerBytes;
    m_inEnd = src + srcLen;
    m_bits = 0;
    m_bitCount = 0;
    m_padBytes = 0;
    m_outStart = m_out = dst;
    m_outEnd = dst + dstLen;
    const bool ok = inflateBlocks();
    // Match copies may write a few bytes ahead of the output; clear them.
    std::memset(m_out, 0, std::min<size_t>(kCopyOvershoot, size_t(m_outEnd - m_out)));
    return ok;
}

bool Inflater::inflateBlocks()
{
    for (;;) {
        const quint32 header = take(3);
        if (inputOverrun())
            return true;
        BlockResult result = BlockResult::Fail;
        switch (header >> 1) {
        case 0:
            result = storedBlock();
            break;
        case 1:
            result = buildFixedTables() ? codedBlock(m_fixedLiterals, m_fixedDistances) : BlockResult::Fail;
            break;
        case 2:
            if (!readDynamicTables())
                return inputOverrun(); // tables cut short by the end of input end decoding
            result = codedBlock(m_dynamicLiterals, m_dynamicDistances);
            break;
        default:
            break;
        }
        if (result == BlockResult::Fail)
            return false;
        if (result == BlockResult::Stop || (header & 1))
            return true;
    }
}

Inflater::BlockResult Inflater::storedBlock()
{
    drop(m_bitCount & 7);
    const quint32 len = take(16);
    const quint32 nlen = take(16);
    if (inputOverrun())
        return BlockResult::Stop;
    // Hand the whole bytes still buffered back to the input.
    m_in -= m_bitCount / 8 - m_padBytes;
    m_bits = 0;
    m_bitCount = 0;
    m_padBytes = 0;
    if (len != (~nlen & 0xFFFFu) || len > size_t(m_inEnd - m_in) || len > size_t(m_outEnd - m_out))
        return BlockResult::Fail;
    std::memcpy(m_out, m_in, len);
    m_out += len;
    m_in += len;
    return BlockResult::Continue;
}

bool Inflater::buildFixedTables()
{
    if (m_fixedBuilt)
        return true;
    std::array<quint8, 288> literalLengths{};
    std::fill(literalLengths.begin(), literalLengths.begin() + 144, 8);
    std::fill(literalLengths.begin() + 144, literalLengths.begin() + 256, 9);
    std::fill(literalLengths.begin() + 256, literalLengths.begin() + 280, 7);
    std::fill(literalLengths.begin() + 280, literalLengths.end(), 8);
    std::array<quint8, 32> distanceLengths;
    distanceLengths.fill(5);
    m_fixedBuilt = m_fixedLiterals.build(literalLengths.data(), 288)
        && m_fixedDistances.build(distanceLengths.data(), 32);
    return m_fixedBuilt;
}

bool Inflater::readDynamicTables()
{
    const unsigned literalCount = take(5) + 257;
    const unsigned distanceCount = take(5) + 1;
    const unsigned codeLengthCount = take(4) + 4;

    std::array<quint8, 19> codeLengthLengths{};
    for (unsigned i = 0; i < codeLengthCount; ++i)
        codeLengthLengths[kCodeLengthOrder[i]] = quint8(take(3));
    if (inputOverrun())
        return false;
    HuffmanTable codeLengthTable;
    if (!codeLengthTable.build(codeLengthLengths.data(), 19))
        return false;

    std::array<quint8, 288 + 32> lengths{};
    const unsigned total = literalCount + distanceCount;
    ZW_INVARIANT(total <= lengths.size());
    unsigned filled = 0;
    while (filled < total) {
        unsigned symbol = 0;
        if (!decodeSymbol(codeLengthTable, symbol) || inputOverrun())
            return false;
        if (symbol < 16) {
            lengths[filled++] = quint8(symbol);
            continue;
        }
        quint8 value = 0;
        unsigned repeat = 0;
        if (symbol == 16) {
            if (filled == 0)
                return false;
            value = lengths[filled - 1];
            repeat = 3 + take(2);
        } else if (symbol == 17) {
            repeat = 3 + take(3);
        } else {
            repeat = 11 + take(7);
        }
        if (inputOverrun() || repeat > total - filled)
            return false;
        std::fill_n(lengths.begin() + filled, repeat, value);
        filled += repeat;
    }
    return m_dynamicLiterals.build(lengths.data(), literalCount)
        && m_dynamicDistances.build(lengths.data() + literalCount, distanceCount);
}

Inflater::BlockResult Inflater::codedBlock(const HuffmanTable& literals, const HuffmanTable& distances)
{
    // The hot loop keeps the bit reader in locals: stores through the output
    // pointer could otherwise alias the members and force reloads.
    const quint32* const literalEntries = literals.entries.data();
    const quint64 literalMask = (quint64(1) << literals.maxBits) - 1;
    const quint32* const distanceEntries = distances.entries.data();
    const quint64 distanceMask = (quint64(1) << distances.maxBits) - 1;
    uchar* out = m_out;
    BlockResult result = BlockResult::Continue;

    for (;;) {
        // One refill gives at least 56 bits: enough for a literal/length code,
        // its extra bits, a distance code and its extra bits (48 at most).
        refill();
        quint64 bits = m_bits;
        unsigned count = m_bitCount;

        quint32 entry = literalEntries[bits & literalMask];
        unsigned len = entry & 15;
        if (!len) {
            result = BlockResult::Fail;
            break;
        }
        bits >>= len;
        count -= len;
        const unsigned symbol = entry >> 4;
        if (symbol < 256) {
            m_bits = bits;
            m_bitCount = count;
            if (inputOverrun() || out == m_outEnd) {
                result = BlockResult::Stop;
                break;
            }
            *out++ = uchar(symbol);
            continue;
        }
        if (symbol == 256) {
            m_bits = bits;
            m_bitCount = count;
            if (inputOverrun())
                result = BlockResult::Stop;
            break;
        }
        const unsigned lengthIndex = symbol - 257;
        if (lengthIndex >= kLengthBase.size()) {
            result = BlockResult::Fail;
            break;
        }
        unsigned extra = kLengthExtra[lengthIndex];
        const size_t length = kLengthBase[lengthIndex] + (bits & ((1u << extra) - 1));
        bits >>= extra;
        count -= extra;

        entry = distanceEntries[bits & distanceMask];
        len = entry & 15;
        if (!len) {
            result = BlockResult::Fail;
            break;
        }
        bits >>= len;
        count -= len;
        const unsigned distanceSymbol = entry >> 4;
        ZW_INVARIANT(distanceSymbol < kDistanceBase.size());
        extra = kDistanceExtra[distanceSymbol];
        const size_t distance = kDistanceBase[distanceSymbol] + (bits & ((1u << extra) - 1));
        bits >>= extra;
        count -= extra;
        m_bits = bits;
        m_bitCount = count;

        if (inputOverrun()) {
            result = BlockResult::Stop;
            break;
        }
        if (distance > size_t(out - m_outStart)) {
            result = BlockResult::Fail;
            break;
        }
        const size_t room = size_t(m_outEnd - out);
        if (length > room) {
            result = BlockResult::Stop;
            break;
        }
        copyMatch(out, distance, length, room);
        out += length;
    }
    m_out = out;
    return result;
}
