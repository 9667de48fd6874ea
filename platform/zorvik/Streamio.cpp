// Stream operators, the memory streams and the packing helpers of streamed objects.
#include "platform/zorvik/Streamio.h"

namespace io {

// The stream is returned so that reads can be chained. The variable is assigned only after the
// read has returned, so a read that throws leaves it as it was.
CAbstract_istream& CAbstract_istream::operator>>(float& v) {
    v = ReadFloat();
    return *this;
}
CAbstract_istream& CAbstract_istream::operator>>(double& v) {
    v = ReadDouble();
    return *this;
}
CAbstract_istream& CAbstract_istream::operator>>(int32_t& v) {
    v = ReadInt();
    return *this;
}
CAbstract_istream& CAbstract_istream::operator>>(AString& v) {
    v = ReadString();
    return *this;
}
CAbstract_istream& CAbstract_istream::operator>>(CToken& v) {
    v = ReadToken();
    return *this;
}
// The object is filled in place, so a throw part-way through can leave it half read;
// ReadFromBytesOrKeep is the way to read with a rollback.
CAbstract_istream& CAbstract_istream::operator>>(CStreamio_object& v) {
    ReadObject(v);
    return *this;
}

CAbstract_ostream& CAbstract_ostream::operator<<(float v) {
    WriteFloat(v);
    return *this;
}
CAbstract_ostream& CAbstract_ostream::operator<<(double v) {
    WriteDouble(v);
    return *this;
}
CAbstract_ostream& CAbstract_ostream::operator<<(int32_t v) {
    WriteInt(v);
    return *this;
}
CAbstract_ostream& CAbstract_ostream::operator<<(const AString& v) {
    WriteString(v);
    return *this;
}
CAbstract_ostream& CAbstract_ostream::operator<<(const CToken& v) {
    WriteToken(v);
    return *this;
}
CAbstract_ostream& CAbstract_ostream::operator<<(const CStreamio_object& v) {
    WriteObject(v);
    return *this;
}

// The tag goes out before the value, here and in the other Write functions, because Expect checks
// it before a single payload byte is read.
void CMemory_ostream::WriteFloat(float v) {
    m_out.Tagged(Tag::Float);
    m_out.F32(v);
}
void CMemory_ostream::WriteDouble(double v) {
    m_out.Tagged(Tag::Double);
    m_out.F64(v);
}
void CMemory_ostream::WriteInt(int32_t v) {
    m_out.Tagged(Tag::Int32);
    m_out.I32(v);
}
void CMemory_ostream::WriteString(const AString& v) {
    m_out.Tagged(Tag::String);
    m_out.String(v);
}
// The payload is the same as a string's; only the tag keeps a token from being read back as a
// string.
void CMemory_ostream::WriteToken(const CToken& v) {
    m_out.Tagged(Tag::Token);
    m_out.String(v.Text());
}
void CMemory_ostream::WriteObject(const CStreamio_object& v) {
    // The length comes before the object's values but is known only once they are written, so they
    // go to a stream of their own first. An object holding one int32 makes 5 bytes there (tag and
    // 4), and the outer stream gets the object tag, the length 5 and those 5 bytes.
    CMemory_ostream inner;
    v.WriteToStream(inner);
    m_out.Tagged(Tag::Object);
    m_out.U32(static_cast<uint32_t>(inner.Bytes().size()));
    m_out.Bytes(inner.Bytes());
}

// Consumes the next tag if it is the wanted one, which leaves the reader at the payload. A
// mismatch or the end of the stream throws through Fail, so the Read functions need no check of
// their own.
void CMemory_istream::Expect(Tag tag) {
    if (m_in.AtEnd())
        m_in.Fail(std::string("stream ended where a ") + TagName(static_cast<uint8_t>(tag)) +
                  " was expected");
    // Only peeked at, so a wrong tag is still unread when the failure is raised.
    uint8_t found = m_in.PeekU8();
    if (found != static_cast<uint8_t>(tag)) {
        m_in.Fail(std::string("expected a ") + TagName(static_cast<uint8_t>(tag)) + ", found a " +
                  TagName(found));
    }
    m_in.U8();
}
float CMemory_istream::ReadFloat() {
    Expect(Tag::Float);
    return m_in.F32();
}
double CMemory_istream::ReadDouble() {
    Expect(Tag::Double);
    return m_in.F64();
}
int32_t CMemory_istream::ReadInt() {
    Expect(Tag::Int32);
    return m_in.I32();
}
AString CMemory_istream::ReadString() {
    Expect(Tag::String);
    return m_in.String();
}
CToken CMemory_istream::ReadToken() {
    Expect(Tag::Token);
    return CToken(m_in.String());
}
void CMemory_istream::ReadObject(CStreamio_object& object) {
    Expect(Tag::Object);
    std::size_t n = m_in.Count(1, "object bytes");
    // The pointer leads into this stream's buffer, and the nested stream works on its own copy of
    // the range. This stream already stands behind the object, however little of it ReadFromStream
    // uses.
    const uint8_t* p = m_in.Take(n);
    // The nested object reads only its own bytes; values it does not know are skipped with them.
    CMemory_istream inner(std::vector<uint8_t>(p, p + n));
    object.ReadFromStream(inner);
}

std::vector<uint8_t> CStreamio_object::BinaryPack() const {
    CMemory_ostream out;
    WriteToStream(out);
    return out.Take();
}

AString CStreamio_object::Pack(int groupSize, int lineLength) const {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::vector<uint8_t> bytes = BinaryPack();
    AString text;
    int groups = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0xF];
        // No separator follows the last byte. With groupSize 2 and lineLength 2, the bytes 01 02
        // 03 04 05 give "0102", a blank, "0304", a line break and "05": the first full group ends
        // in a blank, the second in the break.
        if (groupSize > 0 && (i + 1) % static_cast<std::size_t>(groupSize) == 0 && i + 1 < bytes.size()) {
            ++groups;
            text += (lineLength > 0 && groups % lineLength == 0) ? L'\n' : L' ';
        }
    }
    return text;
}

bool CStreamio_object::Unpack(const AString& packed) {
    std::vector<uint8_t> bytes;
    // The first digit of a byte waits here until its partner comes; -1 means that none is waiting.
    // White space does not reset it, so a break may even fall between the two digits.
    int high = -1;
    for (std::size_t i = 0; i < packed.size(); ++i) {
        wchar_t c = packed[i];
        int v;
        if (c >= L'0' && c <= L'9')
            v = c - L'0';
        else if (c >= L'A' && c <= L'F')
            v = c - L'A' + 10;
        else if (c >= L'a' && c <= L'f')
            v = c - L'a' + 10;
        else if (c == L' ' || c == L'\n' || c == L'\r' || c == L'\t')
            continue;
        else
            return false;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    // A digit left without a partner means an odd number of digits. The object has not been
    // touched up to here, so bad text needs no rollback.
    if (high >= 0) return false;
    return ReadFromBytesOrKeep(bytes);
}

std::size_t CStreamio_object::BinarySize(const CAbstract_ostream&) const {
    return BinaryPack().size();
}

bool CStreamio_object::ReadFromBytesOrKeep(const std::vector<uint8_t>& bytes, std::string* error) {
    // The backup must be made before the first read, since ReadFromStream overwrites members as it
    // goes. It stands outside the try, so an exception while writing it reaches the caller with
    // nothing yet read.
    std::vector<uint8_t> backup = BinaryPack();
    try {
        CMemory_istream in(bytes);
        ReadFromStream(in);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    try {
        // Putting the state back is itself a read of the backup, so what WriteToStream leaves out
        // is not restored.
        CMemory_istream restore(std::move(backup));
        ReadFromStream(restore);
    } catch (const std::exception&) {
        // The object's own bytes always read back; nothing more can be done if they do not.
    }
    return false;
}

} // namespace io
