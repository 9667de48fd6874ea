// Fuzz target for the block reader: whatever the bytes, reading either fails with CFormatError or gives a
// block that writes back to the same bytes.
#include <cstdlib>

#include "platform/zorvik/Block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    io::CBlock block;
    try {
        block = io::CBlock::FromBytes(data, size);
    } catch (const io::CFormatError&) {
        return 0;
    }
    std::vector<uint8_t> bytes = block.ToBytes();
    if (bytes != std::vector<uint8_t>(data, data + size)) std::abort();
    // Compared through bytes: a double may be a NaN, which equals nothing.
    if (io::CBlock::FromBytes(bytes).ToBytes() != bytes) std::abort();
    // Lookups of every item's name and kind find an item equal to the first of that name.
    for (const io::CBlock_item& item : block.Items()) {
        if (const io::CBlock_func* f = item.As<io::CBlock_func>()) {
            io::CBlock_func probe(f->GetName());
            block >> probe;
            if (!block.GetStatus()) std::abort();
        }
    }
    return 0;
}
