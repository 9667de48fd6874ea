// Streams of the class library: a position over bytes that can be read and written. Memory streams hold
// their bytes; string streams hold them as a string, which is how texts are handed to controls that load
// from a stream.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Classes.h"

namespace vcl {

class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };
constexpr auto soBeginning = TSeekOrigin::soBeginning;
constexpr auto soCurrent = TSeekOrigin::soCurrent;
constexpr auto soEnd = TSeekOrigin::soEnd;

class TStream : public TObject {
public:
    // The bytes read or written, fewer than asked at the end.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // The new position; a position is kept between 0 and the size.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t p) { Seek(p, soBeginning); }
    int64_t Size();
    virtual void SetSize(int64_t size) = 0;

    // Exactly `count` bytes, or EReadError.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // From the position to the end, as bytes.
    std::string ReadRest();
};

// Bytes held in memory.
class TMemoryStream : public TStream {
public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;
    void Clear() { SetSize(0); }
    const std::string& Bytes() const { return FBytes; }

protected:
    std::string FBytes;
    int64_t FPosition = 0;
};

// A memory stream made from a string and read back as one.
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(std::string text = {}) { FBytes = std::move(text); }
    const std::string& DataString() const { return FBytes; }
};

} // namespace vcl
