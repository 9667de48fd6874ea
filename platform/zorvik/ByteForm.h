// The byte primitives under every byte form of the core library (memory streams, blocks) and of the
// desktop's settings file: little-endian fixed-width numbers, UTF-16 strings with a 32-bit unit count,
// and a reader that checks every length against what is left, so bad input is an error and never a
// read outside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/zorvik/AString.h"

namespace io {

// Bad or truncated bytes: what was wrong and at which offset of the input.
class CFormatError : public std::runtime_error {
public:
    CFormatError(const std::string& what, std::size_t offset)
        : std::runtime_error(what + " (at byte " + std::to_string(offset) + ")"), m_offset(offset) {}
    std::size_t Offset() const { return m_offset; }

private:
    std::size_t m_offset;
};

// Type tags shared by the stream and block forms: one byte before every value.
enum class Tag : uint8_t {
    Int32 = 0x01,
    Double = 0x02,
    ULong = 0x03, // written as 64 bits
    String = 0x04,
    Short = 0x05,
    Bool = 0x06,
    Float = 0x07,
    Token = 0x08,
    Object = 0x09, // a nested object: 32-bit byte length, then its own items
    BlockBytes = 0x0A,
    Empty = 0x0F, // a block value that holds nothing
    NamedValue = 0x10,
    Vec = 0x11,
    Func = 0x12,
    Block = 0x13,
    List = 0x14,
};

const char* TagName(uint8_t tag);

class CByteWriter {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void F64(double v);
    void String(const AString& s);
    void Bytes(const std::vector<uint8_t>& b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); }
    void Tagged(Tag t) { U8(static_cast<uint8_t>(t)); }
    const std::vector<uint8_t>& Data() const { return m_bytes; }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

class CByteReader {
public:
    CByteReader(const uint8_t* data, std::size_t size, std::size_t baseOffset = 0)
        : m_data(data), m_size(size), m_base(baseOffset) {}
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32();
    double F64();
    AString String();
    // A 32-bit count of items of at least minBytes each; a count the rest of the input cannot hold is
    // refused before anything is allocated for it.
    std::size_t Count(std::size_t minBytes, const char* what);
    const uint8_t* Take(std::size_t n);
    uint8_t PeekU8() const;
    bool AtEnd() const { return m_pos == m_size; }
    std::size_t Remaining() const { return m_size - m_pos; }
    std::size_t Offset() const { return m_base + m_pos; }
    [[noreturn]] void Fail(const std::string& what) const { throw CFormatError(what, Offset()); }

private:
    void Need(std::size_t n, const char* what) const;
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_base;
    std::size_t m_pos = 0;
};

} // namespace io
