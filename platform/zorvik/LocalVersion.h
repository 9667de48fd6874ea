// A component's own version: two numbers, kept in the project stream under the version keyword so that a
// later release can tell which release wrote a block.
#pragma once

#include "platform/zorvik/AString.h"
#include "platform/zorvik/Block.h"

class LocalVersion {
public:
    // The name of the function entry that holds the two numbers.
    static const AString kVersionKeyword;

    LocalVersion() = default;
    LocalVersion(int first, int second) : m_first(first), m_second(second) {}

    int GetFirst() const { return m_first; }
    int GetSecond() const { return m_second; }
    void Set(int first, int second) {
        m_first = first;
        m_second = second;
    }

    // The entry "kVersionKeyword" with the two numbers as unnamed integers, first then second.
    io::CBlock_func ToEntry() const;
    // Takes the numbers from the block's version entry; a number that is missing (or not an integer)
    // leaves that number as it was. False when the block has no version entry.
    bool ReadFrom(const io::CBlock& block);

    friend bool operator==(const LocalVersion&, const LocalVersion&) = default;

private:
    int m_first = 0;
    int m_second = 0;
};
