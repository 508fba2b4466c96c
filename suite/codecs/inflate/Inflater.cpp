#include "codecs/inflate/Inflater.h"

#include "Invariant.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kMaxCodeBits = 15;
// Primary table sizes: most literal/length and distance codes are shorter.
constexpr unsigned kLiteralPrimaryBits = 10;
constexpr unsigned kDistancePrimaryBits = 8;
constexpr unsigned kCodeLengthPrimaryBits = 7; // code-length codes never exceed 7 bits

// Entry layout: bits 0-3 the code's length (within its part of the table),
// bits 4-7 the extra bits of a length or distance or the index bits of a
// subtable, bits 8-10 the kind, bits 16-31 the value (literal byte, length or
// distance base, subtable start).
constexpr quint32 kCodeLengthMask = 0xF;
constexpr unsigned kExtraShift = 4;
constexpr quint32 kExtraMask = 0xF;
constexpr quint32 kLiteralFlag = 1u << 8;
constexpr quint32 kEndOfBlockFlag = 1u << 9;
constexpr quint32 kSubtableFlag = 1u << 10;
constexpr unsigned kValueShift = 16;
constexpr quint32 kInvalidSymbol = 0xFFFFFFFFu;

constexpr unsigned kEndOfBlock = 256;
constexpr size_t kMaxMatch = 258;
// Match copies write whole words and may run this far past the match.
constexpr size_t kCopyOvershoot = 16;
// Room the fast loop needs: one refill reads a word of input; one step
// writes at most a match and its overshoot.
constexpr size_t kFastInputBytes = 8;
constexpr size_t kFastOutputBytes = kMaxMatch + kCopyOvershoot;
constexpr int kLiteralsPerRefill = 5;
static_assert(kLiteralsPerRefill * kLiteralPrimaryBits <= 56);
static_assert(kFastOutputBytes == Inflater::kMinimumRoom);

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

quint32 literalPayload(unsigned symbol)
{
    if (symbol < kEndOfBlock)
        return kLiteralFlag | (symbol << kValueShift);
    if (symbol == kEndOfBlock)
        return kEndOfBlockFlag;
    const unsigned index = symbol - kEndOfBlock - 1;
    if (index >= kLengthBase.size())
        return kInvalidSymbol; // 286 and 287 have codes but stand for nothing
    return (quint32(kLengthBase[index]) << kValueShift) | (quint32(kLengthExtra[index]) << kExtraShift);
}

quint32 distancePayload(unsigned symbol)
{
    ZW_INVARIANT(symbol < kDistanceBase.size());
    return (kDistanceBase[symbol] << kValueShift) | (quint32(kDistanceExtra[symbol]) << kExtraShift);
}

quint32 codeLengthPayload(unsigned symbol)
{
    return symbol << kValueShift;
}

quint32 reverseBits(quint32 code, unsigned length)
{
    quint32 reversed = 0;
    for (unsigned i = 0; i < length; ++i) {
        reversed = (reversed << 1) | (code & 1);
        code >>= 1;
    }
    return reversed;
}

inline unsigned codeLength(quint32 entry)
{
    return entry & kCodeLengthMask;
}

inline unsigned extraBits(quint32 entry)
{
    return (entry >> kExtraShift) & kExtraMask;
}

inline quint32 lowBits(quint64 bits, unsigned n)
{
    return quint32(bits & ((quint64(1) << n) - 1));
}

inline void copyWord(uchar* to, const uchar* from)
{
    quint64 word;
    std::memcpy(&word, from, sizeof word);
    std::memcpy(to, &word, sizeof word);
}

// Copies a match of `length` bytes from `distance` back, with at least
// kCopyOvershoot bytes of room past it. Source and destination overlap when
// distance < length; a word copied never reaches bytes not yet written.
inline void copyMatchFast(uchar* out, size_t distance, size_t length)
{
    const uchar* from = out - distance;
    uchar* const end = out + length;
    if (distance >= 16) {
        do {
            copyWord(out, from);
            copyWord(out + 8, from + 8);
            out += 16;
            from += 16;
        } while (out < end);
    } else if (distance >= 8) {
        do {
            copyWord(out, from);
            out += 8;
            from += 8;
        } while (out < end);
    } else if (distance == 1) {
        const quint64 run = quint64(*from) * 0x0101010101010101ull;
        do {
            std::memcpy(out, &run, sizeof run);
            out += 8;
        } while (out < end);
    } else {
        // The pattern repeats every `distance` bytes, so also every `period`
        // bytes, a multiple at least a word long: written byte by byte once,
        // it is copied by words from there.
        const size_t period = distance * ((8 + distance - 1) / distance);
        const size_t head = std::min(length, period);
        for (size_t i = 0; i < head; ++i)
            out[i] = from[i];
        for (out += head; out < end; out += 8)
            copyWord(out, out - period);
    }
}

// The same near the end of the output, where there is no room to spare.
inline void copyMatchExact(uchar* out, size_t distance, size_t length)
{
    const uchar* from = out - distance;
    for (size_t i = 0; i < length; ++i)
        out[i] = from[i];
}

} // namespace

bool Inflater::HuffmanTable::build(const quint8* lengths, unsigned count, unsigned primary,
                                   quint32 (*payload)(unsigned symbol))
{
    std::array<unsigned, kMaxCodeBits + 1> perLength{};
    for (unsigned i = 0; i < count; ++i) {
        ZW_INVARIANT(lengths[i] <= kMaxCodeBits);
        ++perLength[lengths[i]];
    }
    perLength[0] = 0;

    int left = 1;
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
        left = (left << 1) - int(perLength[len]);
        if (left < 0)
            return false; // over-subscribed
    }

    std::array<quint32, kMaxCodeBits + 2> nextCode{};
    for (unsigned len = 1; len <= kMaxCodeBits; ++len)
        nextCode[len + 1] = (nextCode[len] + perLength[len]) << 1;

    // Each symbol's code, bit-reversed as it arrives in the input.
    std::array<quint16, 288> reversed{};
    ZW_INVARIANT(count <= reversed.size());
    const size_t primarySize = size_t(1) << primary;
    std::array<quint8, size_t(1) << kLiteralPrimaryBits> subtableBits{};
    ZW_INVARIANT(primary <= kLiteralPrimaryBits);
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        const unsigned len = lengths[symbol];
        if (!len)
            continue;
        // A complete or incomplete code never hands out more codes of a length than fit.
        ZW_INVARIANT(nextCode[len] < (quint32(1) << len));
        reversed[symbol] = quint16(reverseBits(nextCode[len]++, len));
        if (len > primary) {
            quint8& bits = subtableBits[reversed[symbol] & (primarySize - 1)];
            bits = std::max(bits, quint8(len - primary));
        }
    }

    primaryBits = primary;
    entries.assign(primarySize, 0);
    for (size_t prefix = 0; prefix < primarySize; ++prefix) {
        if (!subtableBits[prefix])
            continue;
        const size_t start = entries.size();
        entries[prefix] = kSubtableFlag | (quint32(start) << kValueShift)
            | (quint32(subtableBits[prefix]) << kExtraShift) | primary;
        entries.resize(start + (size_t(1) << subtableBits[prefix]), 0);
    }

    for (unsigned symbol = 0; symbol < count; ++symbol) {
        const unsigned len = lengths[symbol];
        if (!len)
            continue;
        const quint32 meaning = payload(symbol);
        const size_t code = reversed[symbol];
        if (len <= primary) {
            const quint32 entry = meaning == kInvalidSymbol ? 0 : meaning | len;
            for (size_t i = code; i < primarySize; i += size_t(1) << len)
                entries[i] = entry;
            continue;
        }
        const quint32 link = entries[code & (primarySize - 1)];
        ZW_INVARIANT(link & kSubtableFlag);
        const size_t start = link >> kValueShift;
        const size_t size = size_t(1) << extraBits(link);
        const quint32 entry = meaning == kInvalidSymbol ? 0 : meaning | (len - primary);
        for (size_t i = code >> primary; i < size; i += size_t(1) << (len - primary))
            entries[start + i] = entry;
    }
    return true;
}

struct Inflater::FixedTables {
    HuffmanTable literals;
    HuffmanTable distances;

    FixedTables()
    {
        std::array<quint8, 288> literalLengths{};
        std::fill(literalLengths.begin(), literalLengths.begin() + 144, 8);
        std::fill(literalLengths.begin() + 144, literalLengths.begin() + 256, 9);
        std::fill(literalLengths.begin() + 256, literalLengths.begin() + 280, 7);
        std::fill(literalLengths.begin() + 280, literalLengths.end(), 8);
        std::array<quint8, 32> distanceLengths;
        distanceLengths.fill(5);
        const bool built = literals.build(literalLengths.data(), 288, kLiteralPrimaryBits, literalPayload)
            && distances.build(distanceLengths.data(), 32, kDistancePrimaryBits, distancePayload);
        ZW_INVARIANT(built);
    }
};

const Inflater::FixedTables& Inflater::fixedTables()
{
    static const FixedTables tables;
    return tables;
}

namespace {

// One run of bytes as a source.
class SingleSpan final : public InflateSource {
public:
    SingleSpan(const uchar* data, size_t length) : m_data(data), m_length(length) {}
    bool nextPiece(const uchar*& data, size_t& length) override
    {
        if (!m_data)
            return false;
        data = m_data;
        length = m_length;
        m_data = nullptr;
        return true;
    }

private:
    const uchar* m_data;
    size_t m_length;
};

} // namespace

bool Inflater::nextPiece()
{
    const uchar* data = nullptr;
    size_t length = 0;
    while (m_source && m_source->nextPiece(data, length)) {
        ZW_INVARIANT(length <= m_laterInput);
        m_laterInput -= length;
        if (length) {
            m_in = data;
            m_inEnd = data + length;
            return true;
        }
    }
    m_source = nullptr; // exhausted: later calls need not ask again
    return false;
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
        if (m_in < m_inEnd || nextPiece())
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

quint32 Inflater::decodeEntry(const HuffmanTable& table)
{
    if (m_bitCount < kMaxCodeBits)
        refill();
    quint32 entry = table.entries[peek(table.primaryBits)];
    if (entry & kSubtableFlag) {
        drop(codeLength(entry));
        const size_t index = (entry >> kValueShift) + peek(extraBits(entry));
        ZW_INVARIANT(index < table.entries.size());
        entry = table.entries[index];
    }
    drop(codeLength(entry));
    return entry;
}

bool Inflater::inflate(const uchar* src, size_t srcLen, uchar* dst, size_t dstLen)
{
    SingleSpan source(src, srcLen);
    start(source, srcLen, dstLen);
    uchar* out = dst;
    // The whole output fits, so decoding never pauses for room.
    const Status status = resume(dst, out, dst + dstLen, 0);
    ZW_INVARIANT(status != Status::NeedRoom);
    // Also clears what match copies wrote ahead of the output.
    std::memset(out, 0, size_t(dst + dstLen - out));
    return status == Status::Done;
}

void Inflater::start(InflateSource& source, size_t sourceBytes, size_t outputBytes)
{
    m_source = &source;
    m_in = m_inEnd = nullptr;
    m_laterInput = sourceBytes;
    m_bits = 0;
    m_bitCount = 0;
    m_padBytes = 0;
    m_outputLeft = outputBytes;
    m_state = BlockState::Header;
    m_finalBlock = false;
    m_storedLeft = 0;
    // The zlib header is not checked: damaged headers still decode.
    for (int skipped = 0; skipped < 2 && (m_in < m_inEnd || nextPiece()); ++skipped)
        ++m_in;
}

Inflater::Status Inflater::resume(uchar* base, uchar*& out, uchar* end, size_t discarded)
{
    const size_t room = size_t(end - out);
    const bool roomBinds = room < m_outputLeft;
    ZW_INVARIANT(!roomBinds || room > kMinimumRoom);
    m_outBase = base;
    m_out = out;
    m_discarded = discarded;
    m_outEnd = roomBinds ? end : out + m_outputLeft;
    m_pauseAt = roomBinds ? end - kMinimumRoom : m_outEnd;
    const Status status = run();
    ZW_INVARIANT(m_out >= out && m_out <= m_outEnd);
    m_outputLeft -= size_t(m_out - out);
    out = m_out;
    return status;
}

Inflater::Status Inflater::run()
{
    for (;;) {
        StepResult step = StepResult::Fail;
        switch (m_state) {
        case BlockState::Finished:
            return Status::Done;
        case BlockState::Header: {
            if (m_finalBlock) {
                m_state = BlockState::Finished;
                return Status::Done;
            }
            const quint32 header = take(3);
            if (inputOverrun()) {
                m_state = BlockState::Finished;
                return Status::Done;
            }
            m_finalBlock = header & 1;
            switch (header >> 1) {
            case 0:
                step = startStoredBlock();
                break;
            case 1:
                m_state = BlockState::Fixed;
                step = StepResult::Continue;
                break;
            case 2:
                if (!readDynamicTables()) // tables cut short by the end of input end decoding
                    step = inputOverrun() ? StepResult::Stop : StepResult::Fail;
                else
                    step = StepResult::Continue;
                m_state = BlockState::Dynamic;
                break;
            default:
                break;
            }
            break;
        }
        case BlockState::Stored:
            step = storedBlock();
            break;
        case BlockState::Fixed:
            step = codedBlock(fixedTables().literals, fixedTables().distances);
            break;
        case BlockState::Dynamic:
            step = codedBlock(m_dynamicLiterals, m_dynamicDistances);
            break;
        }
        switch (step) {
        case StepResult::Continue:
            break;
        case StepResult::EndOfBlock:
            m_state = BlockState::Header;
            break;
        case StepResult::Pause:
            return Status::NeedRoom;
        case StepResult::Stop:
            m_state = BlockState::Finished;
            return Status::Done;
        case StepResult::Fail:
            m_state = BlockState::Finished;
            return Status::Failed;
        }
    }
}

Inflater::StepResult Inflater::startStoredBlock()
{
    drop(m_bitCount & 7);
    const quint32 len = take(16);
    const quint32 nlen = take(16);
    if (inputOverrun())
        return StepResult::Stop;
    ZW_INVARIANT(m_bitCount % 8 == 0);
    const size_t buffered = m_bitCount / 8 - m_padBytes;
    const size_t available = buffered + size_t(m_inEnd - m_in) + m_laterInput;
    if (len != (~nlen & 0xFFFFu) || len > available || len > m_outputLeft)
        return StepResult::Fail;
    m_storedLeft = len;
    m_state = BlockState::Stored;
    return StepResult::Continue;
}

Inflater::StepResult Inflater::storedBlock()
{
    // Whole bytes still in the bit buffer come first.
    while (m_storedLeft > 0 && m_bitCount >= 8 && m_padBytes * 8 < m_bitCount && m_out < m_outEnd) {
        *m_out++ = uchar(m_bits);
        drop(8);
        --m_storedLeft;
    }
    if (m_storedLeft > 0 && m_out < m_outEnd) {
        // The buffer is empty of input now; what it kept of the bytes ahead
        // is read again from the input.
        m_bits = 0;
        m_bitCount = 0;
        m_padBytes = 0;
    }
    while (m_storedLeft > 0 && m_out < m_outEnd) {
        if (m_in == m_inEnd && !nextPiece())
            return StepResult::Fail; // cannot happen: the block's bytes were counted
        const size_t part = std::min({m_storedLeft, size_t(m_inEnd - m_in), size_t(m_outEnd - m_out)});
        std::memcpy(m_out, m_in, part);
        m_out += part;
        m_in += part;
        m_storedLeft -= part;
    }
    if (m_storedLeft > 0)
        return StepResult::Pause;
    return StepResult::EndOfBlock;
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
    if (!m_codeLengths.build(codeLengthLengths.data(), 19, kCodeLengthPrimaryBits, codeLengthPayload))
        return false;

    std::array<quint8, 288 + 32> lengths{};
    const unsigned total = literalCount + distanceCount;
    ZW_INVARIANT(total <= lengths.size());
    unsigned filled = 0;
    while (filled < total) {
        const quint32 entry = decodeEntry(m_codeLengths);
        if (!entry || inputOverrun())
            return false;
        const unsigned symbol = entry >> kValueShift;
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
    return m_dynamicLiterals.build(lengths.data(), literalCount, kLiteralPrimaryBits, literalPayload)
        && m_dynamicDistances.build(lengths.data() + literalCount, distanceCount, kDistancePrimaryBits,
                                    distancePayload);
}

Inflater::StepResult Inflater::codedBlock(const HuffmanTable& literals, const HuffmanTable& distances)
{
    // The hot loop keeps the bit reader in locals: stores through the output
    // pointer could otherwise alias the members and force reloads.
    const quint32* const literalEntries = literals.entries.data();
    const quint32* const distanceEntries = distances.entries.data();
    ZW_INVARIANT(literals.primaryBits == kLiteralPrimaryBits && distances.primaryBits == kDistancePrimaryBits);
    constexpr quint64 literalMask = (quint64(1) << kLiteralPrimaryBits) - 1;
    constexpr quint64 distanceMask = (quint64(1) << kDistancePrimaryBits) - 1;
    uchar* out = m_out;
    const uchar* const outBase = m_outBase;
    const size_t discarded = m_discarded;

    for (;;) {
        // Far from both ends no step can run out of input or output, so the
        // checks of the careful step below are not needed. One refill gives
        // at least 56 bits: enough for a length code, its extra bits, a
        // distance code and its extra bits (49 at most), or for a run of literals.
        const uchar* in = m_in;
        quint64 bits = m_bits;
        unsigned count = m_bitCount;
        StepResult result = StepResult::Continue;
        while (size_t(m_inEnd - in) >= kFastInputBytes && size_t(m_outEnd - out) >= kFastOutputBytes) {
            quint64 word;
            std::memcpy(&word, in, sizeof word);
            bits |= word << count;
            in += (63 - count) >> 3;
            count |= 56;

            quint32 entry = literalEntries[bits & literalMask];
            if (entry & kLiteralFlag) {
                // Literals of the primary table take at most 10 bits each:
                // a refill holds a run of up to kLiteralsPerRefill of them.
                int literals = 0;
                do {
                    bits >>= codeLength(entry);
                    count -= codeLength(entry);
                    *out++ = uchar(entry >> kValueShift);
                    entry = literalEntries[bits & literalMask];
                } while ((entry & kLiteralFlag) && ++literals < kLiteralsPerRefill);
                continue;
            }
            if (entry & kSubtableFlag) {
                bits >>= kLiteralPrimaryBits;
                count -= kLiteralPrimaryBits;
                entry = literalEntries[(entry >> kValueShift) + lowBits(bits, extraBits(entry))];
                if (entry & kLiteralFlag) {
                    bits >>= codeLength(entry);
                    count -= codeLength(entry);
                    *out++ = uchar(entry >> kValueShift);
                    continue;
                }
            }
            if (!entry) {
                result = StepResult::Fail;
                break;
            }
            bits >>= codeLength(entry);
            count -= codeLength(entry);
            if (entry & kEndOfBlockFlag) {
                result = StepResult::EndOfBlock;
                break;
            }
            const size_t length = (entry >> kValueShift) + lowBits(bits, extraBits(entry));
            bits >>= extraBits(entry);
            count -= extraBits(entry);

            entry = distanceEntries[bits & distanceMask];
            if (entry & kSubtableFlag) {
                bits >>= kDistancePrimaryBits;
                count -= kDistancePrimaryBits;
                entry = distanceEntries[(entry >> kValueShift) + lowBits(bits, extraBits(entry))];
            }
            if (!entry) {
                result = StepResult::Fail;
                break;
            }
            bits >>= codeLength(entry);
            count -= codeLength(entry);
            const size_t distance = (entry >> kValueShift) + lowBits(bits, extraBits(entry));
            bits >>= extraBits(entry);
            count -= extraBits(entry);
            if (distance > size_t(out - outBase) + discarded) {
                result = StepResult::Fail;
                break;
            }
            copyMatchFast(out, distance, length);
            out += length;
        }
        m_in = in;
        m_bits = bits;
        m_bitCount = count;
        if (result == StepResult::Continue)
            result = slowSymbol(literals, distances, out);
        if (result != StepResult::Continue) {
            m_out = out;
            return result;
        }
    }
}

// One literal, match or end of block near the end of the input or output,
// with every check: Stop where the input or the output runs out, Pause
// where the buffer has too little room left.
Inflater::StepResult Inflater::slowSymbol(const HuffmanTable& literals, const HuffmanTable& distances, uchar*& out)
{
    if (out > m_pauseAt)
        return StepResult::Pause;
    quint32 entry = decodeEntry(literals);
    if (!entry)
        return StepResult::Fail;
    if (entry & kLiteralFlag) {
        if (inputOverrun() || out == m_outEnd)
            return StepResult::Stop;
        *out++ = uchar(entry >> kValueShift);
        return StepResult::Continue;
    }
    if (entry & kEndOfBlockFlag)
        return inputOverrun() ? StepResult::Stop : StepResult::EndOfBlock;
    const size_t length = (entry >> kValueShift) + take(extraBits(entry));
    entry = decodeEntry(distances);
    if (!entry)
        return StepResult::Fail;
    const size_t distance = (entry >> kValueShift) + take(extraBits(entry));
    if (inputOverrun())
        return StepResult::Stop;
    if (distance > history(out))
        return StepResult::Fail;
    const size_t room = size_t(m_outEnd - out);
    if (length > room)
        return StepResult::Stop;
    copyMatchExact(out, distance, length);
    out += length;
    return StepResult::Continue;
}

// ---- InflateStream ----------------------------------------------------------

namespace {

// Matches reach at most this far back (distance codes 30 and 31 included).
constexpr size_t kHistoryBytes = 65536;
// Room for new output beside the history: each slide of the window moves
// the history once per this many bytes.
constexpr size_t kFreshBytes = 192 * 1024;

} // namespace

InflateStream::InflateStream(InflateSource& source, size_t sourceBytes, size_t outputBytes, size_t longestRead)
    : m_window(kHistoryBytes + longestRead + kFreshBytes + Inflater::kMinimumRoom)
{
    m_read = m_end = m_window.data();
    m_inflater.start(source, sourceBytes, outputBytes);
}

const uchar* InflateStream::read(size_t length)
{
    // With the history and the unread bytes slid to the front, a read of
    // this size always fits.
    ZW_INVARIANT(length <= m_window.size() - kHistoryBytes - kFreshBytes - Inflater::kMinimumRoom);
    if (!fill(length))
        return nullptr;
    const uchar* bytes = m_read;
    m_read += length;
    return bytes;
}

bool InflateStream::fill(size_t wanted)
{
    while (size_t(m_end - m_read) < wanted) {
        if (m_failed)
            return false;
        makeRoom();
        uchar* const windowEnd = m_window.data() + m_window.size();
        if (m_done) {
            // Output the data did not give counts as zeros.
            const size_t zeros = std::min(wanted - size_t(m_end - m_read), size_t(windowEnd - m_end));
            std::memset(m_end, 0, zeros);
            m_end += zeros;
            continue;
        }
        const Inflater::Status status = m_inflater.resume(m_window.data(), m_end, windowEnd, m_discarded);
        m_failed = status == Inflater::Status::Failed;
        m_done = status == Inflater::Status::Done;
    }
    return true;
}

// Slides the window when too little room is left past the output: the
// history and the bytes not yet read stay, the rest goes.
void InflateStream::makeRoom()
{
    uchar* const base = m_window.data();
    if (size_t(base + m_window.size() - m_end) > Inflater::kMinimumRoom)
        return;
    uchar* keep = std::min(m_read, size_t(m_end - base) > kHistoryBytes ? m_end - kHistoryBytes : base);
    const size_t shift = size_t(keep - base);
    ZW_INVARIANT(shift > 0);
    std::memmove(base, keep, size_t(m_end - keep));
    m_discarded += shift;
    m_read -= shift;
    m_end -= shift;
}

bool InflateStream::finish()
{
    while (!m_done && !m_failed) {
        m_read = m_end; // nothing more is read
        makeRoom();
        const Inflater::Status status =
            m_inflater.resume(m_window.data(), m_end, m_window.data() + m_window.size(), m_discarded);
        m_failed = status == Inflater::Status::Failed;
        m_done = status == Inflater::Status::Done;
    }
    return !m_failed;
}
