// Writing and reading the extra properties of components.
#include "platform/vcl/Filer.h"

namespace vcl {

namespace {
// Turns a component's extra properties into bytes and back. The writer emits name and list in one
// pass, with the component's own callback producing the list. The reader first walks the stream
// and indexes each name to the position of its list, then serves requests by seeking there, so
// properties may be asked for in another order than they were written. Both sides share these type
// bytes, and a callback must read values in the order its counterpart wrote them.
constexpr uint8_t ValueEnd = 0;
constexpr uint8_t ValueList = 1;
constexpr uint8_t ValueInteger = 2;
} // namespace

void TWriter::WriteByte(uint8_t b) {
    FStream->WriteBuffer(&b, 1);
}

void TWriter::DefineProperty(const std::string& Name, const TReaderProc&, const TWriterProc& WriteData,
                             bool HasData) {
    // A property without data leaves no bytes at all, so the reader later finds no such name.
    if (!HasData || !WriteData) return;
    // The length is stored in one byte, and zero is refused on reading too.
    if (Name.empty() || Name.size() > 255) throw EStreamError("Property name " + Name + " cannot be written");
    WriteByte(static_cast<uint8_t>(Name.size()));
    FStream->WriteBuffer(Name.data(), static_cast<int64_t>(Name.size()));
    WriteData(this);
}

void TWriter::WriteListBegin() {
    WriteByte(ValueList);
}

void TWriter::WriteListEnd() {
    WriteByte(ValueEnd);
}

void TWriter::WriteInteger(int32_t value) {
    WriteByte(ValueInteger);
    // Going through unsigned keeps the shifts well defined for negatives: -2 becomes FE FF FF FF.
    const auto v = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    FStream->WriteBuffer(bytes, 4);
}

TReader::TReader(TStream* stream) : FStream(stream) {
    const int64_t size = FStream->Size();
    while (FStream->Position() < size) {
        const uint8_t length = ReadByte();
        if (length == 0) throw EReadError("Property without a name");
        std::string name(length, '\0');
        FStream->ReadBuffer(name.data(), length);
        // The position is that of the list start byte, which ReadListBegin expects to consume. A
        // repeated name keeps the later position.
        FProperties[name] = FStream->Position();
        // Skip the list to the next property.
        if (ReadByte() != ValueList) throw EReadError("Property " + name + " holds no list");
        for (uint8_t type; (type = ReadByte()) != ValueEnd;) {
            if (type != ValueInteger) throw EReadError("Property " + name + " holds a value of unknown type");
            uint8_t skip[4];
            FStream->ReadBuffer(skip, 4);
        }
    }
}

uint8_t TReader::ReadByte() {
    uint8_t b = 0;
    FStream->ReadBuffer(&b, 1);
    return b;
}

// Reads and steps back one byte, so the stream must be able to seek.
uint8_t TReader::PeekByte() {
    const uint8_t b = ReadByte();
    FStream->Seek(-1, soCurrent);
    return b;
}

// An absent property is no error: the callback is not run and the component keeps its current
// values.
void TReader::DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
    const auto it = FProperties.find(Name);
    if (it == FProperties.end() || !ReadData) return;
    FStream->SetPosition(it->second);
    ReadData(this);
}

void TReader::ReadListBegin() {
    if (ReadByte() != ValueList) throw EReadError("List expected");
}

void TReader::ReadListEnd() {
    if (ReadByte() != ValueEnd) throw EReadError("End of list expected");
}

bool TReader::EndOfList() {
    return PeekByte() == ValueEnd;
}

int32_t TReader::ReadInteger() {
    if (ReadByte() != ValueInteger) throw EReadError("Integer expected");
    uint8_t b[4];
    FStream->ReadBuffer(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

} // namespace vcl
