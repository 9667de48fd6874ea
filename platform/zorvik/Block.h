// Block streams: named blocks of named items that Fieldscope writes into the host's project stream
// (preferences, window layout, factory environment) and looks up again by name.
//
// Containers:
//   CBlock      named; holds named values, vectors, function entries and nested blocks.
//   CBlock_func named; holds unnamed ints, doubles, lists, nested function entries and vectors.
//   CBlock_list unnamed; holds what a function entry holds.
//   CBlock_vec  named; holds doubles, unsigned longs and strings, in any mix.
// Lookups by name (`container >> target`) find the first item of the target's name and kind and copy it
// into the target; the container's status flag tells whether one was found, and a target that is not
// found is left as it was. Unnamed values are read in order through a read position that named lookups
// do not move; a value of another kind than the one asked leaves the destination alone, clears the
// status and does not advance.
//
// Byte form (version 1): "ZBLK", a 16-bit version, then the root block as a tagged item. Items:
//   named value 0x10: name, then one of short 0x05 (16 bits), unsigned long 0x03 (64 bits),
//                     bool 0x06 (one byte, 0 or 1) or empty 0x0F
//   vector 0x11: name, 32-bit count, tagged doubles 0x02, unsigned longs 0x03, strings 0x04
//   function 0x12 / block 0x13: name, 32-bit count, tagged items; list 0x14: 32-bit count, items
//   int 0x01 (32 bits), double 0x02 (IEEE 64 bits); strings are UTF-16 with a 32-bit unit count.
// All numbers are little-endian. Nesting deeper than kMaxBlockDepth is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "platform/zorvik/AString.h"
#include "platform/zorvik/ByteForm.h"
#include "platform/zorvik/Streamio.h"

namespace io {

// What a block reader answers: the block was read, or the parent held no such block.
enum ReadError { eReadOK = 0, eReadNotFound = 1 };

constexpr uint16_t kBlockFormatVersion = 1;
constexpr int kMaxBlockDepth = 64;

class CBlock_value {
public:
    CBlock_value() = default;
    CBlock_value(short v) : m_value(v) {}
    CBlock_value(unsigned long v) : m_value(v) {}
    CBlock_value(bool v) : m_value(v) {}
    // True, with the value, only when a value of exactly that type is held.
    bool Query(short& v) const { return Get(v); }
    bool Query(unsigned long& v) const { return Get(v); }
    bool Query(bool& v) const { return Get(v); }
    bool IsEmpty() const { return m_value.index() == 0; }
    friend bool operator==(const CBlock_value&, const CBlock_value&) = default;

    using Data = std::variant<std::monostate, short, unsigned long, bool>;
    const Data& GetData() const { return m_value; }

private:
    template <class T> bool Get(T& v) const {
        if (const T* p = std::get_if<T>(&m_value)) {
            v = *p;
            return true;
        }
        return false;
    }
    Data m_value;
};

class CBlock_named_value {
public:
    CBlock_named_value() = default;
    CBlock_named_value(AString name, CBlock_value value = {}) : m_name(std::move(name)), m_value(value) {}
    const AString& GetName() const { return m_name; }
    const CBlock_value& GetValue() const { return m_value; }
    void SetValue(const CBlock_value& v) { m_value = v; }
    friend bool operator==(const CBlock_named_value&, const CBlock_named_value&) = default;

private:
    AString m_name;
    CBlock_value m_value;
};

using CBlock_element = std::variant<double, unsigned long, AString>;

class CBlock_vec {
public:
    CBlock_vec() = default;
    explicit CBlock_vec(AString name) : m_name(std::move(name)) {}
    const AString& GetName() const { return m_name; }

    CBlock_vec& operator<<(double v);
    CBlock_vec& operator<<(unsigned long v);
    CBlock_vec& operator<<(const AString& v);
    CBlock_vec& operator<<(const wchar_t* v) { return *this << AString(v); }
    const CBlock_vec& operator>>(double& v) const;
    const CBlock_vec& operator>>(unsigned long& v) const;
    const CBlock_vec& operator>>(AString& v) const;

    const std::vector<CBlock_element>& Items() const { return m_items; }
    std::size_t size() const { return m_items.size(); }
    bool GetStatus() const { return m_status; }
    void Rewind() const {
        m_cursor = 0;
        m_status = true;
    }
    friend bool operator==(const CBlock_vec& a, const CBlock_vec& b) {
        return a.m_name == b.m_name && a.m_items == b.m_items;
    }

private:
    template <class T> const CBlock_vec& Next(T& v) const;
    AString m_name;
    std::vector<CBlock_element> m_items;
    mutable std::size_t m_cursor = 0;
    mutable bool m_status = true;
};

class CBlock_item;
class CBlock_func;
class CBlock;

// Items and read position shared by the containers below.
class CBlock_container {
public:
    const std::vector<CBlock_item>& Items() const { return m_items; }
    std::size_t size() const;
    bool GetStatus() const { return m_status; }
    void SetStatus(bool status) const { m_status = status; }
    void Rewind() const {
        m_cursor = 0;
        m_status = true;
    }

protected:
    CBlock_container();
    CBlock_container(const CBlock_container&);
    CBlock_container(CBlock_container&&) noexcept;
    CBlock_container& operator=(const CBlock_container&);
    CBlock_container& operator=(CBlock_container&&) noexcept;
    ~CBlock_container();
    void Append(CBlock_item item);
    template <class T> void NextUnnamed(T& v) const;
    template <class T> void FindNamed(T& target) const;
    bool SameItems(const CBlock_container& other) const;

    std::vector<CBlock_item> m_items;
    mutable std::size_t m_cursor = 0;
    mutable bool m_status = true;
    friend class CBlockCodec;
};

class CBlock_list : public CBlock_container {
public:
    CBlock_list& operator<<(int32_t v);
    CBlock_list& operator<<(double v);
    CBlock_list& operator<<(const CBlock_list& v);
    CBlock_list& operator<<(const CBlock_func& v);
    const CBlock_list& operator>>(int32_t& v) const;
    const CBlock_list& operator>>(double& v) const;
    const CBlock_list& operator>>(CBlock_list& v) const;
    const CBlock_list& operator>>(CBlock_func& v) const; // the next item, when it is a function entry
    friend bool operator==(const CBlock_list& a, const CBlock_list& b) { return a.SameItems(b); }
};

class CBlock_func : public CBlock_container {
public:
    CBlock_func() = default;
    explicit CBlock_func(AString name) : m_name(std::move(name)) {}
    const AString& GetName() const { return m_name; }

    CBlock_func& operator<<(int32_t v);
    CBlock_func& operator<<(double v);
    CBlock_func& operator<<(const CBlock_list& v);
    CBlock_func& operator<<(const CBlock_func& v);
    CBlock_func& operator<<(const CBlock_vec& v);
    // Unnamed values in order.
    const CBlock_func& operator>>(int32_t& v) const;
    const CBlock_func& operator>>(double& v) const;
    const CBlock_func& operator>>(CBlock_list& v) const;
    // Lookups by the target's name.
    const CBlock_func& operator>>(CBlock_func& v) const;
    const CBlock_func& operator>>(CBlock_vec& v) const;
    friend bool operator==(const CBlock_func& a, const CBlock_func& b) {
        return a.m_name == b.m_name && a.SameItems(b);
    }

private:
    AString m_name;
};

class CBlock : public CBlock_container {
public:
    CBlock() = default;
    explicit CBlock(AString name) : m_name(std::move(name)) {}
    const AString& GetName() const { return m_name; }

    CBlock& operator<<(const CBlock_named_value& v);
    CBlock& operator<<(const CBlock_vec& v);
    CBlock& operator<<(const CBlock_func& v);
    CBlock& operator<<(const CBlock& v);
    // Lookups by the target's name; a named value takes the found item's value.
    const CBlock& operator>>(CBlock_named_value& v) const;
    const CBlock& operator>>(CBlock_vec& v) const;
    const CBlock& operator>>(CBlock_func& v) const;
    const CBlock& operator>>(CBlock& v) const;
    friend bool operator==(const CBlock& a, const CBlock& b) {
        return a.m_name == b.m_name && a.SameItems(b);
    }

    std::vector<uint8_t> ToBytes() const;
    // Throws CFormatError with the reason and offset when the bytes are not a block of this form.
    static CBlock FromBytes(const uint8_t* data, std::size_t size);
    static CBlock FromBytes(const std::vector<uint8_t>& bytes) {
        return FromBytes(bytes.data(), bytes.size());
    }

private:
    AString m_name;
};

class CBlock_item {
public:
    using Data =
        std::variant<int32_t, double, CBlock_list, CBlock_func, CBlock_vec, CBlock_named_value, CBlock>;
    CBlock_item(Data d) : m_data(std::move(d)) {}
    const Data& GetData() const { return m_data; }
    template <class T> const T* As() const { return std::get_if<T>(&m_data); }
    friend bool operator==(const CBlock_item&, const CBlock_item&) = default;

private:
    Data m_data;
};

// The named-value manipulator: its write form appends a named value, its read form looks the value up
// and converts it into the destination with Query, the conversion's result becoming the block's status.
template <class T> class CNamed_value_manip {
public:
    CNamed_value_manip(AString name, T value) : m_value(std::move(name), CBlock_value(value)) {}
    CNamed_value_manip(AString name, T* destination)
        : m_value(std::move(name), CBlock_value(*destination)), m_destination(destination) {}
    const CBlock_named_value& NamedValue() const { return m_value; }
    T* Destination() const { return m_destination; }

    friend CBlock& operator<<(CBlock& block, const CNamed_value_manip& m) { return block << m.m_value; }
    friend const CBlock& operator>>(const CBlock& block, CNamed_value_manip&& m) {
        block >> m.m_value;
        if (block.GetStatus() && m.m_destination)
            block.SetStatus(m.m_value.GetValue().Query(*m.m_destination));
        return block;
    }
    friend const CBlock& operator>>(const CBlock& block, CNamed_value_manip& m) {
        return block >> std::move(m);
    }

private:
    CBlock_named_value m_value;
    T* m_destination = nullptr;
};

} // namespace io
