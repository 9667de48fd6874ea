// Little-endian byte writing and bounds-checked reading.
#include "platform/zorvik/ByteForm.h"

#include <bit>
#include <cstring>

namespace io {

// The switch has no default, so a byte matching no enumerator reaches the last return. BlockBytes
// and Block share one text, so a message cannot tell them apart.
const char* TagName(uint8_t tag) {
    switch (static_cast<Tag>(tag)) {
    case Tag::Int32:
        return "int";
    case Tag::Double:
        return "double";
    case Tag::ULong:
        return "unsigned long";
    case Tag::String:
        return "string";
    case Tag::Short:
        return "short";
    case Tag::Bool:
        return "bool";
    case Tag::Float:
        return "float";
    case Tag::Token:
        return "token";
    case Tag::Object:
        return "object";
    case Tag::BlockBytes:
        return "block";
    case Tag::Empty:
        return "empty value";
    case Tag::NamedValue:
        return "named value";
    case Tag::Vec:
        return "vector";
    case Tag::Func:
        return "function entry";
    case Tag::Block:
        return "block";
    case Tag::List:
        return "list";
    }
    return "unknown tag";
}

void CByteWriter::U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}
void CByteWriter::U32(uint32_t v) {
    // The lowest byte goes first: 0x00FF8040 is written as 40 80 FF 00.
    for (int i = 0; i < 4; ++i)
        U8(static_cast<uint8_t>(v >> (8 * i)));
}
void CByteWriter::U64(uint64_t v) {
    for (int i = 0; i < 8; ++i)
        U8(static_cast<uint8_t>(v >> (8 * i)));
}
void CByteWriter::F32(float v) {
    U32(std::bit_cast<uint32_t>(v));
}
// Writes the bit pattern, not a converted number, so minus zero and NaN payloads survive.
void CByteWriter::F64(double v) {
    U64(std::bit_cast<uint64_t>(v));
}
// The count is in UTF-16 units, not characters, and no terminator follows: U+1F600 alone gives a
// count of 2 and then four bytes.
void CByteWriter::String(const AString& s) {
    std::u16string units = s.ToUTF16();
    U32(static_cast<uint32_t>(units.size()));
    for (char16_t u : units)
        U16(u);
}

// Must run before the buffer is indexed. Comparing n with what remains, instead of adding it to
// the position, keeps a huge n from wrapping around.
void CByteReader::Need(std::size_t n, const char* what) const {
    if (Remaining() < n) {
        Fail(std::string("truncated input: ") + what + " needs " + std::to_string(n) + " bytes, " +
             std::to_string(Remaining()) + " left");
    }
}
// The result points into the input buffer and is no copy, so it is usable only while that buffer
// lives.
const uint8_t* CByteReader::Take(std::size_t n) {
    Need(n, "data");
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
}
uint8_t CByteReader::U8() {
    Need(1, "a byte");
    return m_data[m_pos++];
}
uint8_t CByteReader::PeekU8() const {
    Need(1, "a byte");
    return m_data[m_pos];
}
uint16_t CByteReader::U16() {
    Need(2, "a 16-bit value");
    uint16_t v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}
uint32_t CByteReader::U32() {
    Need(4, "a 32-bit value");
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += 4;
    return v;
}
uint64_t CByteReader::U64() {
    Need(8, "a 64-bit value");
    uint64_t v = 0;
    // Each byte is widened before its shift, because an int cannot be shifted by as much as 56
    // bits.
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += 8;
    return v;
}
float CByteReader::F32() {
    return std::bit_cast<float>(U32());
}
double CByteReader::F64() {
    return std::bit_cast<double>(U64());
}

std::size_t CByteReader::Count(std::size_t minBytes, const char* what) {
    std::size_t at = Offset();
    uint32_t n = U32();
    // Dividing avoids a product that could overflow. With 10 bytes left and 2 per item, 5 passes
    // and 6 is refused; a minBytes of 0 skips the check.
    if (minBytes > 0 && n > Remaining() / minBytes) {
        throw CFormatError(std::string("count of ") + what + " (" + std::to_string(n) +
                               ") exceeds what the input can hold",
                           at);
    }
    return n;
}

AString CByteReader::String() {
    std::size_t at = Offset();
    // The count is checked before the units are allocated, so a false length cannot claim
    // gigabytes.
    std::size_t n = Count(2, "string units");
    std::u16string units(n, u'\0');
    for (std::size_t i = 0; i < n; ++i)
        units[i] = static_cast<char16_t>(U16());
    AString s;
    if (!AString::FromUTF16(units, s)) throw CFormatError("string holds a lone UTF-16 surrogate", at);
    return s;
}

} // namespace io
