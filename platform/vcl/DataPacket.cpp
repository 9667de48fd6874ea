// Data packet values and their versioned byte form. The reader trusts nothing in the bytes: every length
// and count is measured against what remains before it is used.
#include "platform/vcl/DataPacket.h"

#include <bit>
#include <cstring>

namespace vcl {

namespace {

// Four separate characters, not a string literal, so there is no closing zero and sizeof stays 4.
// The write loop and the comparison in FromBytes both depend on that.
constexpr char Magic[4] = {'R', 'S', 'D', 'P'};

// Takes the raw byte so that it can be tested before it is cast to TFieldType. 0 is refused
// because, as a value tag, it means null.
bool IsFieldType(uint8_t code) {
    return code >= 1 && code <= 4;
}
// The codes start at 0, so an unsigned byte needs only the upper bound.
bool IsStatus(uint8_t code) {
    return code <= 3;
}

// Takes a zero-based index and gives the one-based number used in messages: index 0 becomes "row
// 1".
std::string RowText(size_t row) {
    return "row " + std::to_string(row + 1);
}

// Shared by AddRow and Validate. The counts are compared first, which is what lets the loop index
// p.Fields with the same i. A null fits a field of any type.
void CheckValues(const TDataPacket& p, const std::vector<TPacketValue>& values, const std::string& where) {
    if (values.size() != p.Fields.size())
        throw EDataPacketError("Data packet " + where + " has " + std::to_string(values.size()) +
                               " values for " + std::to_string(p.Fields.size()) + " fields");
    for (size_t i = 0; i < values.size(); ++i) {
        // Nulls must be skipped before the next call, because ValueFieldType throws for them.
        if (std::holds_alternative<std::monostate>(values[i])) continue;
        const TFieldType t = ValueFieldType(values[i]);
        if (t != p.Fields[i].DataType)
            throw EDataPacketError("Data packet " + where + ": field '" + p.Fields[i].Name + "' holds " +
                                   FieldTypeName(t) + ", the field is " +
                                   FieldTypeName(p.Fields[i].DataType));
    }
}

// Appends values to a growing buffer and checks nothing itself. ToBytes therefore runs Validate
// before it creates one.
class Writer {
public:
    void U8(uint8_t v) { FBytes.push_back(v); }
    void U16(uint16_t v) { Raw(v); }
    void U32(uint32_t v) { Raw(v); }
    void Text(const std::string& s) {
        // The length counts bytes, not characters, and no closing zero is stored.
        U32(static_cast<uint32_t>(s.size()));
        FBytes.insert(FBytes.end(), s.begin(), s.end());
    }
    // The tag comes from the alternative the value holds, not from its field. The two agree
    // because CheckValues has already compared them.
    void Value(const TPacketValue& v) {
        if (std::holds_alternative<std::monostate>(v)) {
            U8(0);
            return;
        }
        U8(static_cast<uint8_t>(ValueFieldType(v)));
        // The cast to unsigned keeps the two's complement bits, so -2 becomes 0xFFFFFFFE and is
        // stored as FE FF FF FF. Null has returned above, so the last branch can only be a double,
        // stored by its bit pattern.
        if (auto* i = std::get_if<int32_t>(&v))
            Raw(static_cast<uint32_t>(*i));
        else if (auto* s = std::get_if<std::string>(&v))
            Text(*s);
        else if (auto* b = std::get_if<bool>(&v))
            U8(*b ? 1 : 0);
        else
            Raw(std::bit_cast<uint64_t>(std::get<double>(v)));
    }
    void Values(const std::vector<TPacketValue>& values) {
        U32(static_cast<uint32_t>(values.size()));
        for (const TPacketValue& v : values)
            Value(v);
    }
    // Moves the buffer out, so this is the last call to make on a writer.
    std::vector<uint8_t> Take() { return std::move(FBytes); }

private:
    // Shifts out the low byte first, so the result does not depend on the machine's byte order: a
    // uint16 of 0x0102 is stored as 02 01.
    template <typename T> void Raw(T v) {
        for (size_t i = 0; i < sizeof(T); ++i)
            FBytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> FBytes;
};

// A cursor over memory it does not own, which must outlive it. FPos never passes FSize: each read
// calls Need first and moves only afterwards. The `what` arguments serve only to name the item in
// an error.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}

    // The subtraction cannot wrap, because FPos stays at or below FSize.
    size_t Remaining() const { return FSize - FPos; }
    bool AtEnd() const { return FPos == FSize; }

    uint8_t U8(const char* what) { return static_cast<uint8_t>(Raw<1>(what)); }
    uint16_t U16(const char* what) { return static_cast<uint16_t>(Raw<2>(what)); }
    uint32_t U32(const char* what) { return static_cast<uint32_t>(Raw<4>(what)); }
    uint64_t U64(const char* what) { return Raw<8>(what); }

    void Bytes(void* out, size_t n, const char* what) {
        Need(n, what);
        if (n) std::memcpy(out, FData + FPos, n);
        FPos += n;
    }
    // The limit is tested before the remaining bytes, so a 2000-byte name against a limit of 1024
    // is reported as too long even when the buffer is also cut short. Both tests come before the
    // string is allocated.
    std::string Text(uint32_t maxLength, const char* what) {
        const uint32_t n = U32(what);
        if (n > maxLength)
            throw EDataPacketError(std::string("Data packet ") + what + " is " + std::to_string(n) +
                                   " bytes long, more than " + std::to_string(maxLength));
        Need(n, what);
        std::string s(reinterpret_cast<const char*>(FData + FPos), n);
        FPos += n;
        return s;
    }

    // Compares n with what remains instead of adding it to FPos, since that sum could overflow for
    // a large n.
    void Need(size_t n, const char* what) const {
        if (n > Remaining())
            throw EDataPacketError(std::string("Data packet is truncated: ") + what + " needs " +
                                   std::to_string(n) + " bytes, " + std::to_string(Remaining()) + " remain");
    }

private:
    // Builds the number low byte first, the reverse of the writer. Each byte is widened to 64 bits
    // before the shift; as a plain int, a shift of 32 or more would be undefined.
    template <size_t N> uint64_t Raw(const char* what) {
        Need(N, what);
        uint64_t v = 0;
        for (size_t i = 0; i < N; ++i)
            v |= static_cast<uint64_t>(FData[FPos + i]) << (8 * i);
        FPos += N;
        return v;
    }

    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

// Accepts only tag 0 or the field's own type code. No conversion is tried, so an integer in a
// float field is an error.
TPacketValue ReadValue(Reader& r, const TPacketFieldDef& field, const std::string& where) {
    const uint8_t tag = r.U8("value tag");
    if (tag == 0) return std::monostate{};
    if (tag != static_cast<uint8_t>(field.DataType)) {
        // A valid code of the wrong type is named, while any other is shown as a number: in an
        // integer field, 2 gives "string" and 7 gives "unknown type code 7".
        const std::string found = IsFieldType(tag) ? FieldTypeName(static_cast<TFieldType>(tag))
                                                   : "unknown type code " + std::to_string(tag);
        throw EDataPacketError("Data packet " + where + ": field '" + field.Name + "' holds " + found +
                               ", the field is " + FieldTypeName(field.DataType));
    }
    switch (field.DataType) {
    case TFieldType::ftInteger:
        return static_cast<int32_t>(r.U32("integer value"));
    case TFieldType::ftString:
        // The format sets no limit of its own on strings, so the bytes that remain are the real
        // bound.
        return r.Text(UINT32_MAX, "string value");
    case TFieldType::ftBoolean: {
        const uint8_t b = r.U8("Boolean value");
        // Taking any nonzero byte as true would let 2 be read and then written back as 1, breaking
        // the rule that a packet writes back to the same bytes.
        if (b > 1)
            throw EDataPacketError("Data packet " + where + ": field '" + field.Name +
                                   "' holds Boolean byte " + std::to_string(b) + ", not 0 or 1");
        return b == 1;
    }
    case TFieldType::ftFloat:
        return std::bit_cast<double>(r.U64("float value"));
    }
    throw EDataPacketError("Data packet field '" + field.Name + "' has no known type"); // unreachable
}

// Reads one list of values, current or original. p.Fields must be complete by now, since it gives
// both the expected count and the type of each value.
std::vector<TPacketValue> ReadValues(Reader& r, const TDataPacket& p, const std::string& where) {
    const uint32_t count = r.U32("value count");
    if (count != p.Fields.size())
        throw EDataPacketError("Data packet " + where + " has " + std::to_string(count) + " values for " +
                               std::to_string(p.Fields.size()) + " fields");
    // Each value takes at least its tag byte.
    r.Need(count, "values");
    std::vector<TPacketValue> values;
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        values.push_back(ReadValue(r, p.Fields[i], where));
    return values;
}

} // namespace

const char* FieldTypeName(TFieldType type) {
    switch (type) {
    case TFieldType::ftInteger:
        return "integer";
    case TFieldType::ftString:
        return "string";
    case TFieldType::ftBoolean:
        return "Boolean";
    case TFieldType::ftFloat:
        return "float";
    }
    return "unknown";
}

// The cases follow the order of the alternatives in TPacketValue, where index 0 is null.
// Reordering the variant without changing them would alter the tags the writer stores.
TFieldType ValueFieldType(const TPacketValue& value) {
    switch (value.index()) {
    case 1:
        return TFieldType::ftInteger;
    case 2:
        return TFieldType::ftString;
    case 3:
        return TFieldType::ftBoolean;
    case 4:
        return TFieldType::ftFloat;
    }
    throw EDataPacketError("A null value has no field type");
}

// A linear search that returns the first match. AddField and FromBytes also use it to refuse
// duplicate names.
int32_t TDataPacket::FieldIndex(const std::string& name) const {
    for (size_t i = 0; i < Fields.size(); ++i)
        if (SameText(Fields[i].Name, name)) return static_cast<int32_t>(i);
    return -1;
}

// Returns the index of the new field. Rows must still be empty because each holds one value per
// field, and a later field would leave them one short.
int32_t TDataPacket::AddField(const std::string& name, TFieldType type) {
    if (!Rows.empty()) throw EDataPacketError("Fields cannot be added to a data packet that has rows");
    if (name.empty() || name.size() > MaxFieldNameLength)
        throw EDataPacketError("Data packet field name must have 1 to " + std::to_string(MaxFieldNameLength) +
                               " bytes");
    if (FieldIndex(name) >= 0) throw EDataPacketError("Data packet already has a field '" + name + "'");
    if (Fields.size() >= MaxPacketFields) throw EDataPacketError("Data packet has too many fields");
    Fields.push_back({name, type});
    return static_cast<int32_t>(Fields.size() - 1);
}

// Rows.size() is the index the new row will get, so the message names the right row. The check
// comes before the push, so refused values leave the packet unchanged.
void TDataPacket::AddRow(std::vector<TPacketValue> values) {
    CheckValues(*this, values, RowText(Rows.size()));
    Rows.push_back({TUpdateStatus::usUnmodified, std::move(values), {}});
}

// Fields and Rows are public and can be filled without AddField or AddRow, so their rules are
// tested again here.
void TDataPacket::Validate() const {
    if (Fields.size() > MaxPacketFields)
        throw EDataPacketError("Data packet has " + std::to_string(Fields.size()) + " fields, at most " +
                               std::to_string(MaxPacketFields) + " are allowed");
    for (size_t i = 0; i < Fields.size(); ++i) {
        const TPacketFieldDef& f = Fields[i];
        if (f.Name.empty() || f.Name.size() > MaxFieldNameLength)
            throw EDataPacketError("Data packet field " + std::to_string(i + 1) + " has a name of " +
                                   std::to_string(f.Name.size()) + " bytes");
        if (!IsFieldType(static_cast<uint8_t>(f.DataType)))
            throw EDataPacketError("Data packet field '" + f.Name + "' has an unknown type");
        // Compares each name only with earlier ones, so each pair is tested once: at most 4096 *
        // 4095 / 2 = 8,386,560 comparisons.
        for (size_t j = 0; j < i; ++j)
            if (SameText(Fields[j].Name, f.Name))
                throw EDataPacketError("Data packet has the field '" + f.Name + "' twice");
    }
    if (Rows.size() > UINT32_MAX) throw EDataPacketError("Data packet has too many rows");
    for (size_t r = 0; r < Rows.size(); ++r) {
        const TPacketRow& row = Rows[r];
        if (!IsStatus(static_cast<uint8_t>(row.Status)))
            throw EDataPacketError("Data packet " + RowText(r) + " has an unknown status");
        CheckValues(*this, row.Values, RowText(r));
        // A modified row needs a full set of originals. Other rows must have none, because ToBytes
        // would leave them out and the packet would read back different.
        if (row.Status == TUpdateStatus::usModified)
            CheckValues(*this, row.OldValues, RowText(r) + " (original)");
        else if (!row.OldValues.empty())
            throw EDataPacketError("Data packet " + RowText(r) + " has original values but is not modified");
        for (const TPacketValue& v : row.Values)
            if (auto* s = std::get_if<std::string>(&v); s && s->size() > UINT32_MAX)
                throw EDataPacketError("Data packet " + RowText(r) + " has a string too long to store");
    }
}

std::vector<uint8_t> TDataPacket::ToBytes() const {
    // Comes before the first byte is written, so a packet that breaks the rules raises an error
    // and gives no partial output.
    Validate();
    Writer w;
    for (char c : Magic)
        w.U8(static_cast<uint8_t>(c));
    w.U16(DataPacketVersion);
    w.U32(static_cast<uint32_t>(Fields.size()));
    for (const TPacketFieldDef& f : Fields) {
        w.U8(static_cast<uint8_t>(f.DataType));
        w.Text(f.Name);
    }
    w.U32(static_cast<uint32_t>(Rows.size()));
    for (const TPacketRow& row : Rows) {
        w.U8(static_cast<uint8_t>(row.Status));
        w.Values(row.Values);
        // Nothing in the bytes announces this second list; the reader expects it from the status
        // alone.
        if (row.Status == TUpdateStatus::usModified) w.Values(row.OldValues);
    }
    return w.Take();
}

// Reads in the exact order ToBytes writes, so the two must change together. The packet is built in
// a local, and an error leaves the caller with no half-read result.
TDataPacket TDataPacket::FromBytes(const uint8_t* data, size_t size) {
    // A null pointer with size 0 passes here and then fails at the signature as truncated.
    if (data == nullptr && size != 0) throw EDataPacketError("Data packet has no bytes");
    Reader r(data, size);
    char magic[4];
    r.Bytes(magic, sizeof magic, "signature");
    if (std::memcmp(magic, Magic, sizeof magic) != 0)
        throw EDataPacketError("Not a data packet (bad signature)");
    const uint16_t version = r.U16("version");
    if (version != DataPacketVersion)
        throw EDataPacketError("Data packet version " + std::to_string(version) +
                               " is not supported (this is " + std::to_string(DataPacketVersion) + ")");

    TDataPacket p;
    const uint32_t fieldCount = r.U32("field count");
    // The limit also keeps the product below small: at most 4096 * 6 = 24,576 bytes.
    if (fieldCount > MaxPacketFields)
        throw EDataPacketError("Data packet has " + std::to_string(fieldCount) + " fields, at most " +
                               std::to_string(MaxPacketFields) + " are allowed");
    // A field takes at least a type byte, a length and one name byte.
    r.Need(static_cast<size_t>(fieldCount) * 6, "field definitions");
    p.Fields.reserve(fieldCount);
    for (uint32_t i = 0; i < fieldCount; ++i) {
        const uint8_t type = r.U8("field type");
        if (!IsFieldType(type))
            throw EDataPacketError("Data packet field " + std::to_string(i + 1) + " has unknown type code " +
                                   std::to_string(type));
        std::string name = r.Text(MaxFieldNameLength, "field name");
        if (name.empty())
            throw EDataPacketError("Data packet field " + std::to_string(i + 1) + " has no name");
        // Looks only at the fields read so far, so the second of two equal names is the one
        // refused.
        if (p.FieldIndex(name) >= 0) throw EDataPacketError("Data packet has the field '" + name + "' twice");
        p.Fields.push_back({std::move(name), static_cast<TFieldType>(type)});
    }

    const uint32_t rowCount = r.U32("row count");
    // A row takes at least its status, its value count and one tag byte per field.
    const uint64_t minRowBytes = 5 + static_cast<uint64_t>(fieldCount);
    // With two fields a row takes at least 7 bytes, so 16 remaining bytes allow at most 2 rows.
    // The divisor is at least 5, even for a packet without fields.
    if (rowCount > r.Remaining() / minRowBytes)
        throw EDataPacketError("Data packet claims " + std::to_string(rowCount) + " rows, but only " +
                               std::to_string(r.Remaining()) + " bytes remain");
    p.Rows.reserve(rowCount);
    for (uint32_t i = 0; i < rowCount; ++i) {
        const std::string where = RowText(i);
        TPacketRow row;
        const uint8_t status = r.U8("row status");
        if (!IsStatus(status))
            throw EDataPacketError("Data packet " + where + " has unknown status " + std::to_string(status));
        row.Status = static_cast<TUpdateStatus>(status);
        row.Values = ReadValues(r, p, where);
        if (row.Status == TUpdateStatus::usModified) row.OldValues = ReadValues(r, p, where + " (original)");
        p.Rows.push_back(std::move(row));
    }
    // Leftover bytes would be lost on writing back, so they are refused.
    if (!r.AtEnd())
        throw EDataPacketError("Data packet has " + std::to_string(r.Remaining()) +
                               " bytes after its last row");
    return p;
}

} // namespace vcl
