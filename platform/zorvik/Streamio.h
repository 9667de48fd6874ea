// Object streaming of the core library: the base of every object that goes to the settings store or a
// block stream, the abstract input and output streams it is written through, and memory streams.
//
// Memory-stream byte form: a sequence of tagged values (see ByteForm.h): float 0x07 + 4 bytes, int 0x01 + 4,
// double 0x02 + 8, string 0x04 + UTF-16 (32-bit unit count), token 0x08 + string, nested object 0x09 +
// 32-bit length + the object's own values. Reading a value of another type than the next one is an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/zorvik/AString.h"
#include "platform/zorvik/ByteForm.h"

namespace io {

class CStreamio_object;

// A word of a stream's text form (a keyword, "=", a name), kept apart from string values.
class CToken {
public:
    CToken() = default;
    explicit CToken(AString text) : m_text(std::move(text)) {}
    const AString& Text() const { return m_text; }
    friend bool operator==(const CToken&, const CToken&) = default;

private:
    AString m_text;
};

class CAbstract_istream {
public:
    virtual ~CAbstract_istream() = default;
    CAbstract_istream& operator>>(float& v);
    CAbstract_istream& operator>>(double& v);
    CAbstract_istream& operator>>(int32_t& v);
    CAbstract_istream& operator>>(AString& v);
    CAbstract_istream& operator>>(CToken& v);
    CAbstract_istream& operator>>(CStreamio_object& v);
    virtual bool AtEnd() const = 0;

protected:
    virtual float ReadFloat() = 0;
    virtual double ReadDouble() = 0;
    virtual int32_t ReadInt() = 0;
    virtual AString ReadString() = 0;
    virtual CToken ReadToken() = 0;
    virtual void ReadObject(CStreamio_object& object) = 0;
};

class CAbstract_ostream {
public:
    virtual ~CAbstract_ostream() = default;
    CAbstract_ostream& operator<<(float v);
    CAbstract_ostream& operator<<(double v);
    CAbstract_ostream& operator<<(int32_t v);
    CAbstract_ostream& operator<<(const AString& v);
    CAbstract_ostream& operator<<(const wchar_t* v) { return *this << AString(v); }
    CAbstract_ostream& operator<<(const CToken& v);
    CAbstract_ostream& operator<<(const CStreamio_object& v);

protected:
    virtual void WriteFloat(float v) = 0;
    virtual void WriteDouble(double v) = 0;
    virtual void WriteInt(int32_t v) = 0;
    virtual void WriteString(const AString& v) = 0;
    virtual void WriteToken(const CToken& v) = 0;
    virtual void WriteObject(const CStreamio_object& v) = 0;
};

class CMemory_ostream : public CAbstract_ostream {
public:
    const std::vector<uint8_t>& Bytes() const { return m_out.Data(); }
    std::vector<uint8_t> Take() { return m_out.Take(); }

protected:
    void WriteFloat(float v) override;
    void WriteDouble(double v) override;
    void WriteInt(int32_t v) override;
    void WriteString(const AString& v) override;
    void WriteToken(const CToken& v) override;
    void WriteObject(const CStreamio_object& v) override;

private:
    CByteWriter m_out;
};

// Reads the memory-stream form; every read that does not find what it asks for throws CFormatError.
class CMemory_istream : public CAbstract_istream {
public:
    explicit CMemory_istream(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes)), m_in(m_bytes.data(), m_bytes.size()) {}
    CMemory_istream(const CMemory_istream&) = delete;
    CMemory_istream& operator=(const CMemory_istream&) = delete;
    bool AtEnd() const override { return m_in.AtEnd(); }

protected:
    float ReadFloat() override;
    double ReadDouble() override;
    int32_t ReadInt() override;
    AString ReadString() override;
    CToken ReadToken() override;
    void ReadObject(CStreamio_object& object) override;

private:
    void Expect(Tag tag);
    std::vector<uint8_t> m_bytes;
    CByteReader m_in;
};

// Base of every object that is streamed. ReadFromStream may throw CFormatError on bad input.
class CStreamio_object {
public:
    virtual ~CStreamio_object() = default;
    virtual void ReadFromStream(CAbstract_istream& in) = 0;
    virtual void WriteToStream(CAbstract_ostream& out) const = 0;

    // Text form of the object's memory-stream bytes: hexadecimal digits, a blank after every groupSize
    // bytes and a line break after every lineLength groups (0: no breaking).
    AString Pack(int groupSize, int lineLength) const;
    AString Pack() const { return Pack(0, 0); }
    std::vector<uint8_t> BinaryPack() const;
    // Reads a text made by Pack (blanks and line breaks ignored). On any failure the object keeps its
    // previous state and the answer is false.
    bool Unpack(const AString& packed);
    // The number of bytes the object takes in a stream of the given stream's kind.
    std::size_t BinarySize(const CAbstract_ostream& forStream) const;

    // Reads the object from memory-stream bytes; on failure puts back the state it had, fills error and
    // answers false. Needs only that ReadFromStream reads what WriteToStream writes.
    bool ReadFromBytesOrKeep(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
};

} // namespace io
