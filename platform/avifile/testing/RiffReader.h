// Test helper: reads an AVI file back as RIFF chunks, checking every size against the file, and pulls out
// the headers, the frame chunks and the index that AVI tests look at.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace avifile::testing {

struct RiffChunk {
    std::string id;    // the chunk's tag, or "LIST" with the list's kind in `kind`
    std::string kind;  // for lists
    size_t offset = 0; // of the tag in the file
    uint32_t size = 0; // as stored
    std::vector<RiffChunk> children;
};

struct AviIndexEntry {
    std::string id;
    uint32_t flags = 0, offset = 0, size = 0;
};

class RiffReader {
public:
    explicit RiffReader(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + path);
        Bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (Bytes.size() < 12 || Tag(0) != "RIFF") throw std::runtime_error(path + " is not a RIFF file");
        if (U32(4) + 8 != Bytes.size()) throw std::runtime_error("the RIFF size does not match the file");
        Form = Tag(8);
        Top = Walk(12, Bytes.size());
    }

    uint32_t U32(size_t at) const {
        Need(at, 4);
        return uint32_t(Bytes[at]) | uint32_t(Bytes[at + 1]) << 8 | uint32_t(Bytes[at + 2]) << 16 |
               uint32_t(Bytes[at + 3]) << 24;
    }
    uint16_t U16(size_t at) const {
        Need(at, 2);
        return uint16_t(Bytes[at] | Bytes[at + 1] << 8);
    }
    std::string Tag(size_t at) const {
        Need(at, 4);
        return std::string(reinterpret_cast<const char*>(&Bytes[at]), 4);
    }
    // The first chunk or list with this tag (or list kind), searched depth first; throws when none.
    const RiffChunk& Find(const std::string& name) const {
        if (const RiffChunk* c = Search(Top, name)) return *c;
        throw std::runtime_error("no chunk " + name);
    }
    bool Has(const std::string& name) const { return Search(Top, name) != nullptr; }
    // Where a chunk's data starts.
    static size_t Data(const RiffChunk& c) { return c.offset + (c.id == "LIST" ? 12 : 8); }
    std::vector<uint8_t> DataOf(const RiffChunk& c) const {
        const size_t at = c.offset + 8;
        Need(at, c.size);
        return std::vector<uint8_t>(Bytes.begin() + long(at), Bytes.begin() + long(at + c.size));
    }
    std::vector<AviIndexEntry> Index() const {
        std::vector<AviIndexEntry> entries;
        const RiffChunk& idx = Find("idx1");
        for (size_t at = idx.offset + 8; at + 16 <= idx.offset + 8 + idx.size; at += 16)
            entries.push_back({Tag(at), U32(at + 4), U32(at + 8), U32(at + 12)});
        return entries;
    }

    std::vector<uint8_t> Bytes;
    std::string Form;
    std::vector<RiffChunk> Top;

private:
    void Need(size_t at, size_t n) const {
        if (at + n > Bytes.size()) throw std::runtime_error("read past the end of the file");
    }
    std::vector<RiffChunk> Walk(size_t at, size_t end) const {
        std::vector<RiffChunk> chunks;
        while (at + 8 <= end) {
            RiffChunk c;
            c.id = Tag(at);
            c.offset = at;
            c.size = U32(at + 4);
            if (at + 8 + c.size > end) throw std::runtime_error("chunk " + c.id + " runs past its list");
            if (c.id == "LIST") {
                c.kind = Tag(at + 8);
                c.children = Walk(at + 12, at + 8 + c.size);
            }
            at += 8 + c.size + (c.size & 1u);
            chunks.push_back(std::move(c));
        }
        if (at != end && at != end + 1) throw std::runtime_error("stray bytes at the end of a list");
        return chunks;
    }
    static const RiffChunk* Search(const std::vector<RiffChunk>& chunks, const std::string& name) {
        for (const RiffChunk& c : chunks) {
            if (c.id == name || (c.id == "LIST" && c.kind == name)) return &c;
            if (const RiffChunk* inner = Search(c.children, name)) return inner;
        }
        return nullptr;
    }
};

} // namespace avifile::testing
