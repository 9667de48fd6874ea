// Streaming of extra properties that a component defines itself: a writer puts named lists of integers on
// a stream, a reader hands each defined property its list back. The byte form is ours: per property a
// name (one length byte, then the bytes), then the list: a list start byte (1), integers as a type byte (2)
// and four little-endian bytes, and an end byte (0). Reading checks every length and type and raises
// EReadError on bytes that are not of this form.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Streams.h"

namespace vcl {

class TReader;
class TWriter;
using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;

class TFiler : public TObject {
public:
    // The object whose values would be stored anyway (a form's inherited state); null when there is none.
    TPersistent* Ancestor = nullptr;
    // A property of the object being streamed: written when HasData, read when the stream holds it.
    virtual void DefineProperty(const std::string& Name, const TReaderProc& ReadData,
                                const TWriterProc& WriteData, bool HasData) = 0;
};

class TWriter : public TFiler {
public:
    explicit TWriter(TStream* stream) : FStream(stream) {}
    void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void WriteListBegin();
    void WriteListEnd();
    void WriteInteger(int32_t value);

private:
    void WriteByte(uint8_t b);
    TStream* FStream;
};

class TReader : public TFiler {
public:
    // Reads the names of the properties the stream holds (raises EReadError on a malformed stream).
    explicit TReader(TStream* stream);
    void DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    // Whether the stream holds the property.
    bool HasProperty(const std::string& Name) const { return FProperties.count(Name) != 0; }
    void ReadListBegin();
    void ReadListEnd();
    bool EndOfList();
    int32_t ReadInteger();

private:
    uint8_t ReadByte();
    uint8_t PeekByte();
    TStream* FStream;
    std::map<std::string, int64_t> FProperties; // name -> position of its list
};

} // namespace vcl
