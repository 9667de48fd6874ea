/*
 * Writes the two numbers as one function entry of a block and reads them back in the same order,
 * each number on its own status.
 */
#include "platform/zorvik/LocalVersion.h"

const AString LocalVersion::kVersionKeyword(L"Version");

io::CBlock_func LocalVersion::ToEntry() const {
    io::CBlock_func entry(kVersionKeyword);
    entry << int32_t(m_first) << int32_t(m_second);
    return entry;
}

bool LocalVersion::ReadFrom(const io::CBlock& block) {
    io::CBlock_func entry(kVersionKeyword);
    block.Rewind();
    block >> entry;
    if (!block.GetStatus()) return false;
    entry.Rewind();
    int32_t value = 0;
    entry >> value;
    if (entry.GetStatus()) m_first = value;
    // Clears a failed first read so that the second number is judged alone.
    entry.SetStatus(true);
    entry >> value;
    if (entry.GetStatus()) m_second = value;
    return true;
}
