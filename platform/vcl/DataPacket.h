// Data packets: the tables that travel between the host and the viewer (colours, materials, lights) as
// one value of typed fields and rows, with the change status of each row when the packet is a delta.
//
// Byte form (version 1). All integers are little-endian; there is no padding and no alternative encoding,
// so a packet that reads back writes back to the very same bytes.
//
//   magic      4 bytes   "RSDP"
//   version    uint16    1
//   fields     uint32    number of field definitions, at most MaxPacketFields
//   per field: type uint8 (TFieldType), name length uint32 (1..MaxFieldNameLength), name bytes (8-bit text)
//   rows       uint32    number of rows
//   per row:   status uint8 (TUpdateStatus)
//              value count uint32 (must equal the number of fields), then the values in field order
//              for usModified only: the original values, again a count (equal to the fields) and values
//   value:     tag uint8: 0 null, else the field's TFieldType followed by its payload:
//              ftInteger int32; ftString length uint32 + bytes; ftBoolean uint8 0 or 1; ftFloat IEEE double
//
// Field names are unique without regard to letter case. Nothing may follow the last row. Every count is
// checked against the bytes that remain before anything is allocated, so a short or hostile buffer ends
// in EDataPacketError, never in a read past its end or a huge allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/vcl/SysUtils.h"

namespace vcl {

// Bad packet bytes, or a packet value whose rows do not fit its fields.
class EDataPacketError : public Exception {
public:
    using Exception::Exception;
};

// The column types a packet carries; the numbers are the byte form's type codes.
enum class TFieldType : uint8_t {
    ftInteger = 1, // 32-bit signed
    ftString = 2,  // 8-bit text of any length
    ftBoolean = 3,
    ftFloat = 4, // double
};

// What happened to a row since the table was loaded or last merged; the numbers are the byte form's codes.
enum class TUpdateStatus : uint8_t {
    usUnmodified = 0, // a row as loaded (every row of a data packet)
    usModified = 1,   // a changed row: Values now, OldValues before the first change
    usInserted = 2,   // a row added since: Values only
    usDeleted = 3,    // a row removed since: Values as it was when removed
};

// One cell: null, or a value of the field's type.
using TPacketValue = std::variant<std::monostate, int32_t, std::string, bool, double>;

const char* FieldTypeName(TFieldType type);
// The field type a non-null value belongs to.
TFieldType ValueFieldType(const TPacketValue& value);

struct TPacketFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftInteger;

    bool operator==(const TPacketFieldDef&) const = default;
};

struct TPacketRow {
    TUpdateStatus Status = TUpdateStatus::usUnmodified;
    std::vector<TPacketValue> Values;
    std::vector<TPacketValue> OldValues; // usModified only

    bool operator==(const TPacketRow&) const = default;
};

inline constexpr uint16_t DataPacketVersion = 1;
inline constexpr uint32_t MaxPacketFields = 4096;
inline constexpr uint32_t MaxFieldNameLength = 1024;

class TDataPacket {
public:
    std::vector<TPacketFieldDef> Fields;
    std::vector<TPacketRow> Rows;

    // Index of the field with this name (letter case ignored), or -1.
    int32_t FieldIndex(const std::string& name) const;
    int32_t AddField(const std::string& name, TFieldType type);
    // Appends an unmodified row; the values are checked against the fields.
    void AddRow(std::vector<TPacketValue> values);

    bool IsEmpty() const { return Fields.empty() && Rows.empty(); }

    // Raises EDataPacketError when the fields or rows break the rules of the byte form above.
    void Validate() const;

    std::vector<uint8_t> ToBytes() const;
    static TDataPacket FromBytes(const uint8_t* data, size_t size);
    static TDataPacket FromBytes(const std::vector<uint8_t>& bytes) {
        return FromBytes(bytes.data(), bytes.size());
    }

    bool operator==(const TDataPacket&) const = default;
};

} // namespace vcl
