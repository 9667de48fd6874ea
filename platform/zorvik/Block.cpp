// Block containers, their lookups and their byte form.
#include "platform/zorvik/Block.h"

#include <cstring>

namespace io {

// ---- vectors ----------------------------------------------------------------------------------------

CBlock_vec& CBlock_vec::operator<<(double v) {
    m_items.emplace_back(v);
    return *this;
}
CBlock_vec& CBlock_vec::operator<<(unsigned long v) {
    m_items.emplace_back(v);
    return *this;
}
CBlock_vec& CBlock_vec::operator<<(const AString& v) {
    m_items.emplace_back(v);
    return *this;
}

// Reads the element at the cursor only if it holds exactly a T; there is no conversion between
// numbers. On a mismatch or at the end, v and the cursor stay as they were, so the caller can try
// another type: with 1.5 next, reading an unsigned long fails and reading a double then gets 1.5.
// m_status tells of the latest read alone, so a chain of reads has to be checked after each one
// that matters.
template <class T> const CBlock_vec& CBlock_vec::Next(T& v) const {
    if (m_cursor < m_items.size()) {
        if (const T* p = std::get_if<T>(&m_items[m_cursor])) {
            v = *p;
            ++m_cursor;
            m_status = true;
            return *this;
        }
    }
    m_status = false;
    return *this;
}
const CBlock_vec& CBlock_vec::operator>>(double& v) const {
    return Next(v);
}
const CBlock_vec& CBlock_vec::operator>>(unsigned long& v) const {
    return Next(v);
}
const CBlock_vec& CBlock_vec::operator>>(AString& v) const {
    return Next(v);
}

// ---- containers -------------------------------------------------------------------------------------

CBlock_container::CBlock_container() = default;
CBlock_container::~CBlock_container() = default;
// A copy starts reading from the beginning, whatever the original had read.
CBlock_container::CBlock_container(const CBlock_container& o) : m_items(o.m_items) {}
CBlock_container::CBlock_container(CBlock_container&& o) noexcept : m_items(std::move(o.m_items)) {}
CBlock_container& CBlock_container::operator=(const CBlock_container& o) {
    m_items = o.m_items;
    // The old cursor counted into the items just replaced.
    Rewind();
    return *this;
}
CBlock_container& CBlock_container::operator=(CBlock_container&& o) noexcept {
    m_items = std::move(o.m_items);
    Rewind();
    return *this;
}
std::size_t CBlock_container::size() const {
    return m_items.size();
}
void CBlock_container::Append(CBlock_item item) {
    m_items.push_back(std::move(item));
}
// The read position and status take no part, so a half-read container still equals a fresh copy of
// itself.
bool CBlock_container::SameItems(const CBlock_container& other) const {
    return m_items == other.m_items;
}

// Reads by position, with the same rule as the vector's Next: an item of another type stops the
// read and is not skipped. FindNamed does not move this cursor, so in a function entry the values
// read by position must come before items that are looked up by name.
template <class T> void CBlock_container::NextUnnamed(T& v) const {
    if (m_cursor < m_items.size()) {
        if (const T* p = m_items[m_cursor].As<T>()) {
            v = *p;
            ++m_cursor;
            m_status = true;
            return;
        }
    }
    m_status = false;
}

// The caller puts the wanted name into target, which is both the key and the result. The first
// item with that type and name wins; an item of the same name but another type is passed over, and
// later duplicates are not reached. Without a match target keeps its contents and m_status turns
// false. The search starts at the front each time, so reads may come in any order and be repeated.
template <class T> void CBlock_container::FindNamed(T& target) const {
    for (const CBlock_item& item : m_items) {
        if (const T* p = item.As<T>(); p && p->GetName() == target.GetName()) {
            target = *p;
            m_status = true;
            return;
        }
    }
    m_status = false;
}

CBlock_list& CBlock_list::operator<<(int32_t v) {
    Append(CBlock_item::Data(v));
    return *this;
}
CBlock_list& CBlock_list::operator<<(double v) {
    Append(CBlock_item::Data(v));
    return *this;
}
// The nested list is stored by value: later changes to v do not reach this list.
CBlock_list& CBlock_list::operator<<(const CBlock_list& v) {
    Append(CBlock_item::Data(v));
    return *this;
}
CBlock_list& CBlock_list::operator<<(const CBlock_func& v) {
    Append(CBlock_item::Data(v));
    return *this;
}
const CBlock_list& CBlock_list::operator>>(int32_t& v) const {
    NextUnnamed(v);
    return *this;
}
const CBlock_list& CBlock_list::operator>>(double& v) const {
    NextUnnamed(v);
    return *this;
}
const CBlock_list& CBlock_list::operator>>(CBlock_list& v) const {
    NextUnnamed(v);
    return *this;
}
// A list takes function entries by position, so v needs no name beforehand and receives that of
// the entry read. CBlock_func and CBlock look them up by name instead.
const CBlock_list& CBlock_list::operator>>(CBlock_func& v) const {
    NextUnnamed(v);
    return *this;
}

CBlock_func& CBlock_func::operator<<(int32_t v) {
    Append(CBlock_item::Data(v));
    return *this;
}
CBlock_func& CBlock_func::operator<<(double v) {
    Append(CBlock_item::Data(v));
    return *this;
}
CBlock_func& CBlock_func::operator<<(const CBlock_list& v) {
    Append(CBlock_item::Data(v));
    return *this;
}
CBlock_func& CBlock_func::operator<<(const CBlock_func& v) {
    Append(CBlock_item::Data(v));
    return *this;
}
CBlock_func& CBlock_func::operator<<(const CBlock_vec& v) {
    Append(CBlock_item::Data(v));
    return *this;
}
const CBlock_func& CBlock_func::operator>>(int32_t& v) const {
    NextUnnamed(v);
    return *this;
}
const CBlock_func& CBlock_func::operator>>(double& v) const {
    NextUnnamed(v);
    return *this;
}
const CBlock_func& CBlock_func::operator>>(CBlock_list& v) const {
    NextUnnamed(v);
    return *this;
}
// v must already carry the name of the entry wanted.
const CBlock_func& CBlock_func::operator>>(CBlock_func& v) const {
    FindNamed(v);
    return *this;
}
const CBlock_func& CBlock_func::operator>>(CBlock_vec& v) const {
    FindNamed(v);
    return *this;
}

CBlock& CBlock::operator<<(const CBlock_named_value& v) {
    Append(CBlock_item::Data(v));
    return *this;
}
CBlock& CBlock::operator<<(const CBlock_vec& v) {
    Append(CBlock_item::Data(v));
    return *this;
}
CBlock& CBlock::operator<<(const CBlock_func& v) {
    Append(CBlock_item::Data(v));
    return *this;
}
CBlock& CBlock::operator<<(const CBlock& v) {
    Append(CBlock_item::Data(v));
    return *this;
}
const CBlock& CBlock::operator>>(CBlock_named_value& v) const {
    FindNamed(v);
    return *this;
}
const CBlock& CBlock::operator>>(CBlock_vec& v) const {
    FindNamed(v);
    return *this;
}
const CBlock& CBlock::operator>>(CBlock_func& v) const {
    FindNamed(v);
    return *this;
}
const CBlock& CBlock::operator>>(CBlock& v) const {
    FindNamed(v);
    return *this;
}

// ---- byte form --------------------------------------------------------------------------------------

namespace {
constexpr char kMagic[4] = {'Z', 'B', 'L', 'K'};
// Func covers lists as well, since both are read under the same rule.
enum class Holder { Block, Func }; // which items a container may hold
} // namespace

// Turns items into bytes and back. Each item starts with a one-byte tag; named items follow it
// with their name, and containers then give a count and their items, each written the same way. A
// list has no name, so its count comes straight after the tag. Nothing in the stream tells how
// long an item is, so a reader cannot step over one it does not know: a change to a Write overload
// needs the matching change in ReadItem or ReadValue.
class CBlockCodec {
public:
    static void WriteItem(CByteWriter& w, const CBlock_item& item) {
        // The type held picks the Write overload, and containers come back here through
        // WriteItems. A new arithmetic type needs its own overload, or it may convert to one of
        // the number overloads and be stored under the wrong tag.
        std::visit([&](const auto& v) { Write(w, v); }, item.GetData());
    }
    static void Write(CByteWriter& w, int32_t v) {
        w.Tagged(Tag::Int32);
        w.I32(v);
    }
    static void Write(CByteWriter& w, double v) {
        w.Tagged(Tag::Double);
        w.F64(v);
    }
    static void Write(CByteWriter& w, const CBlock_named_value& v) {
        w.Tagged(Tag::NamedValue);
        w.String(v.GetName());
        const CBlock_value::Data& d = v.GetValue().GetData();
        if (const short* s = std::get_if<short>(&d)) {
            w.Tagged(Tag::Short);
            // The cast keeps the bit pattern, and ReadValue casts it back: -1 travels as 0xFFFF.
            w.U16(static_cast<uint16_t>(*s));
        } else if (const unsigned long* u = std::get_if<unsigned long>(&d)) {
            w.Tagged(Tag::ULong);
            w.U64(*u);
        } else if (const bool* b = std::get_if<bool>(&d)) {
            w.Tagged(Tag::Bool);
            w.U8(*b ? 1 : 0);
        } else {
            // Reached for whatever is none of the three types above, so a new value type needs its
            // own branch before this one.
            w.Tagged(Tag::Empty);
        }
    }
    static void Write(CByteWriter& w, const CBlock_vec& v) {
        w.Tagged(Tag::Vec);
        w.String(v.GetName());
        w.U32(static_cast<uint32_t>(v.size()));
        for (const CBlock_element& e : v.Items()) {
            if (const double* d = std::get_if<double>(&e)) {
                w.Tagged(Tag::Double);
                w.F64(*d);
            } else if (const unsigned long* u = std::get_if<unsigned long>(&e)) {
                w.Tagged(Tag::ULong);
                w.U64(*u);
            } else {
                w.Tagged(Tag::String);
                w.String(std::get<AString>(e));
            }
        }
    }
    static void WriteItems(CByteWriter& w, const CBlock_container& c) {
        w.U32(static_cast<uint32_t>(c.m_items.size()));
        for (const CBlock_item& item : c.m_items)
            WriteItem(w, item);
    }
    static void Write(CByteWriter& w, const CBlock_list& v) {
        w.Tagged(Tag::List);
        WriteItems(w, v);
    }
    static void Write(CByteWriter& w, const CBlock_func& v) {
        w.Tagged(Tag::Func);
        w.String(v.GetName());
        WriteItems(w, v);
    }
    static void Write(CByteWriter& w, const CBlock& v) {
        w.Tagged(Tag::Block);
        w.String(v.GetName());
        WriteItems(w, v);
    }

    static void ReadItems(CByteReader& r, CBlock_container& c, Holder holder, int depth) {
        std::size_t n = r.Count(1, "items");
        for (std::size_t i = 0; i < n; ++i)
            c.m_items.push_back(ReadItem(r, holder, depth));
    }

    static CBlock_item ReadItem(CByteReader& r, Holder holder, int depth) {
        // The root is read at depth 0 and each container reads its items one deeper, which bounds
        // the recursion whatever the stream holds. Plain values count too: a container at
        // kMaxBlockDepth can be read only if it is empty.
        if (depth > kMaxBlockDepth) r.Fail("blocks nested deeper than " + std::to_string(kMaxBlockDepth));
        // Taken before the tag is consumed, so that errors point at the tag itself.
        std::size_t at = r.Offset();
        uint8_t tag = r.U8();
        bool inBlock = holder == Holder::Block;
        // Throws, so the cases that call it do not go on to read a payload.
        auto refuse = [&] {
            throw CFormatError(std::string("a ") + TagName(tag) + " cannot be held by a " +
                                   (inBlock ? "block" : "function entry or list"),
                               at);
        };
        switch (static_cast<Tag>(tag)) {
        case Tag::Int32:
            if (inBlock) refuse();
            return CBlock_item::Data(r.I32());
        case Tag::Double:
            if (inBlock) refuse();
            return CBlock_item::Data(r.F64());
        case Tag::NamedValue: {
            if (!inBlock) refuse();
            // Read in its own statement because the order in which arguments are evaluated is not
            // fixed; the name must leave the stream before the value.
            AString name = r.String();
            return CBlock_item::Data(CBlock_named_value(std::move(name), ReadValue(r)));
        }
        case Tag::Vec: {
            // Vectors and function entries have no holder check, as blocks and function entries
            // both take them.
            CBlock_vec v(r.String());
            std::size_t n = r.Count(1, "vector elements");
            for (std::size_t i = 0; i < n; ++i) {
                std::size_t elementAt = r.Offset();
                uint8_t et = r.U8();
                if (et == static_cast<uint8_t>(Tag::Double))
                    v << r.F64();
                else if (et == static_cast<uint8_t>(Tag::ULong))
                    v << static_cast<unsigned long>(r.U64());
                else if (et == static_cast<uint8_t>(Tag::String))
                    v << r.String();
                else
                    throw CFormatError(std::string("a vector cannot hold a ") + TagName(et), elementAt);
            }
            return CBlock_item::Data(std::move(v));
        }
        case Tag::List: {
            if (inBlock) refuse();
            CBlock_list l;
            ReadItems(r, l, Holder::Func, depth + 1);
            return CBlock_item::Data(std::move(l));
        }
        case Tag::Func: {
            CBlock_func f(r.String());
            // From here down the function rule applies, so a block or a named value is refused at
            // any level beneath a function entry.
            ReadItems(r, f, Holder::Func, depth + 1);
            return CBlock_item::Data(std::move(f));
        }
        case Tag::Block: {
            if (!inBlock) refuse();
            CBlock b(r.String());
            ReadItems(r, b, Holder::Block, depth + 1);
            return CBlock_item::Data(std::move(b));
        }
        default:
            // Tags that are valid only inside a vector or a named value, such as String or Short,
            // end here too.
            throw CFormatError(
                std::string("unexpected ") + TagName(tag) + " (tag " + std::to_string(tag) + ")", at);
        }
    }

    static CBlock_value ReadValue(CByteReader& r) {
        std::size_t at = r.Offset();
        uint8_t tag = r.U8();
        switch (static_cast<Tag>(tag)) {
        case Tag::Short:
            return CBlock_value(static_cast<short>(r.U16()));
        case Tag::ULong:
            return CBlock_value(static_cast<unsigned long>(r.U64()));
        case Tag::Bool: {
            uint8_t b = r.U8();
            // The value byte follows the tag, hence at + 1.
            if (b > 1) throw CFormatError("a bool value must be 0 or 1, found " + std::to_string(b), at + 1);
            return CBlock_value(b == 1);
        }
        case Tag::Empty:
            return CBlock_value();
        default:
            throw CFormatError(std::string("a named value cannot hold a ") + TagName(tag), at);
        }
    }
};

std::vector<uint8_t> CBlock::ToBytes() const {
    CByteWriter w;
    for (char c : kMagic)
        w.U8(static_cast<uint8_t>(c));
    w.U16(kBlockFormatVersion);
    CBlockCodec::Write(w, *this);
    return w.Take();
}

CBlock CBlock::FromBytes(const uint8_t* data, std::size_t size) {
    CByteReader r(data, size);
    // The size is tested first, so memcmp does not read beyond a stream shorter than the mark.
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) r.Fail("not a block stream");
    r.Take(sizeof kMagic);
    uint16_t version = r.U16();
    if (version == 0 || version > kBlockFormatVersion) {
        r.Fail("block format version " + std::to_string(version) +
               " is not supported (this reader knows 1 to " + std::to_string(kBlockFormatVersion) + ")");
    }
    // Peeking leaves the tag for ReadItem to consume. ReadItem under the block rule would also
    // accept a vector, a function entry or a named value, and std::get<CBlock> below would then
    // throw.
    if (r.PeekU8() != static_cast<uint8_t>(Tag::Block)) r.Fail("the stream does not start with a block");
    CBlock_item root = CBlockCodec::ReadItem(r, Holder::Block, 0);
    // The root must use up the whole input; a block with even one byte after it is refused.
    if (!r.AtEnd()) r.Fail(std::to_string(r.Remaining()) + " bytes after the end of the block");
    return std::get<CBlock>(root.GetData());
}

} // namespace io
