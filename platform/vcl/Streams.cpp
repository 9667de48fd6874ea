// Streams of the class library.
#include "platform/vcl/Streams.h"

#include <algorithm>
#include <cstring>

namespace vcl {

// Builds the general stream calls on Read, Write and Seek, and implements a memory stream over a
// string. Size moves to the end and then back, so the position survives. ReadBuffer and
// WriteBuffer turn a short count into an exception. The memory stream's methods share one position
// that stays between 0 and the byte count.
int64_t TStream::Size() {
    const int64_t at = Seek(0, soCurrent);
    const int64_t size = Seek(0, soEnd);
    Seek(at, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count < 0 || Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || Write(buffer, count) != count) throw EStreamError("Stream write error");
}

std::string TStream::ReadRest() {
    std::string out;
    char chunk[4096];
    for (int64_t n; (n = Read(chunk, sizeof chunk)) > 0;)
        out.append(chunk, static_cast<size_t>(n));
    return out;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // Clamps to what is left: at position 8 of 10 bytes, asking for 5 gives 2. A negative count
    // becomes 0, which also keeps the clamp's bounds in order.
    const int64_t n =
        std::clamp<int64_t>(static_cast<int64_t>(FBytes.size()) - FPosition, 0, std::max<int64_t>(count, 0));
    if (n > 0) std::memcpy(buffer, FBytes.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const auto end = static_cast<size_t>(FPosition + count);
    // Grows only when the write passes the end; earlier bytes are overwritten in place.
    if (end > FBytes.size()) FBytes.resize(end);
    std::memcpy(FBytes.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t size = static_cast<int64_t>(FBytes.size());
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : size;
    FPosition = std::clamp<int64_t>(base + offset, 0, size);
    return FPosition;
}

void TMemoryStream::SetSize(int64_t size) {
    FBytes.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    // Shrinking pulls the position back to the new end.
    FPosition = std::min<int64_t>(FPosition, static_cast<int64_t>(FBytes.size()));
}

} // namespace vcl
