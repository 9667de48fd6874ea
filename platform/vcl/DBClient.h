// The client dataset: an in-memory table loaded from a data packet, walked through a cursor that honours a
// filter and an index, edited record by record, and keeping a change log that leaves as a delta packet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/DataPacket.h"
#include "platform/vcl/SysUtils.h"

namespace vcl {

// Misuse of a dataset: unknown fields, a filter it cannot read, editing outside an edit state.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

enum class TDataSetState {
    dsInactive, // closed: no fields, no records
    dsBrowse,   // open, the cursor reads records
    dsEdit,     // the current record is being changed (Edit)
    dsInsert,   // a new record is being filled (Append)
};

class TClientDataSet;

// One column of the dataset, read and written through the current record. Reading where there is no
// current record gives null (0, "", False). Conversions that cannot hold raise EConvertError.
class TField {
public:
    TField(TClientDataSet& dataSet, int32_t index) : FDataSet(dataSet), FIndex(index) {}
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const;
    TFieldType DataType() const;
    bool IsNull() const;

    // Integer fields as they are, strings converted, Booleans 0/1, floats rounded.
    int32_t AsInteger() const;
    void SetAsInteger(int32_t value);
    // Integers in decimal, Booleans "True"/"False", floats in their shortest form.
    std::string AsString() const;
    void SetAsString(const std::string& value);
    // Non-zero numbers are True; strings must read "True" or "False".
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    double AsFloat() const;
    void SetAsFloat(double value);

    TPacketValue Value() const;
    void SetValue(const TPacketValue& value); // null, or converted to the field's type

private:
    TClientDataSet& FDataSet;
    int32_t FIndex;
};

class TClientDataSet {
public:
    TClientDataSet();
    ~TClientDataSet();
    TClientDataSet(const TClientDataSet&) = delete;
    TClientDataSet& operator=(const TClientDataSet&) = delete;

    // All records, unmodified, in the order they were loaded or appended (the filter does not apply).
    TDataPacket Data() const;
    // Replaces fields and records with the packet's (deleted rows are skipped) and empties the change log.
    // The filter and the index stay and apply to the new records.
    void SetData(const TDataPacket& packet);
    // Adds the packet's rows as loaded records, matched to the fields by name; fields the dataset lacks are
    // ignored, fields the packet lacks stay null. A dataset without fields takes the packet's. Eof is the
    // provider's "no more packets" flag, which a table held in memory has no use for.
    void AppendData(const TDataPacket& packet, bool Eof);
    // Forgets fields, records and the change log; the filter and index settings stay.
    void Close();
    bool Active() const { return FState != TDataSetState::dsInactive; }
    TDataSetState State() const { return FState; }

    // The changed records in the order they were first changed: modified ones with their original values,
    // inserted ones as they are now.
    TDataPacket Delta() const;
    // Number of records changed since loading or the last merge; every record counts once.
    int32_t ChangeCount() const;
    // Accepts the changes: the records stay as they are and the change log is emptied.
    void MergeChangeLog();

    // The cursor walks the records that pass the filter, in index order.
    void First();
    void Next();
    bool Eof() const;
    bool IsEmpty() const;
    int32_t RecordCount() const;

    // Filter text: conditions "Field = <integer>" joined by "and" (field names and "and" in any letter
    // case); an empty text lets every record pass. It applies while Filtered is set, and is checked when it
    // starts to apply; anything else raises EDatabaseError.
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& filter);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool filtered);

    // Field names separated by ";": records are ordered by these fields, ties in loading order.
    const std::string& IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const std::string& names);

    // Raises EDatabaseError for an unknown name; FindField answers nullptr instead. Letter case is ignored.
    // The reference stays valid until the fields change (loading a packet with other fields, Close).
    TField& FieldByName(const std::string& name);
    TField* FindField(const std::string& name);
    int32_t FieldCount() const { return static_cast<int32_t>(FFieldDefs.size()); }

    // Edit changes the current record; Append starts a new one at the end; Post stores it (in the change
    // log), Cancel drops it. Moving the cursor or changing filter or index while editing posts first.
    void Edit();
    void Append();
    void Post();
    void Cancel();

    // Moves to the first record that passes the filter and whose fields (names separated by ";") hold the
    // values; True when found, otherwise the cursor stays.
    bool Locate(const std::string& KeyFields, const std::vector<TPacketValue>& KeyValues);

private:
    friend class TField;

    struct Record {
        std::vector<TPacketValue> Values;
        TUpdateStatus Status = TUpdateStatus::usUnmodified;
        std::vector<TPacketValue> OldValues; // usModified only
        uint64_t ChangeOrder = 0;            // when it first entered the change log
    };
    struct Condition {
        int32_t Field;
        int32_t Value;
    };

    void CheckActive() const;
    void CheckBrowse();
    void SetFields(const std::vector<TPacketFieldDef>& defs);
    // Field names are resolved against the given definitions; while there are none (a closed dataset or
    // a packet without fields) they resolve to -1 and match nothing.
    static std::vector<int32_t> ResolveFieldList(const std::string& names,
                                                 const std::vector<TPacketFieldDef>& defs,
                                                 bool allowUnresolved);
    static std::vector<Condition> ParseFilter(const std::string& filter,
                                              const std::vector<TPacketFieldDef>& defs);
    // Rebuilds the cursor's view; the cursor goes to keepRecord when it is visible, else to the place
    // fallbackPos (clamped).
    void Refresh(int64_t keepRecord, size_t fallbackPos = 0);
    bool Passes(const Record& r) const;
    const std::vector<TPacketValue>* CurrentValues() const;
    std::vector<TPacketValue>& EditValues();

    TDataSetState FState = TDataSetState::dsInactive;
    std::vector<TPacketFieldDef> FFieldDefs;
    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<Record> FRecords;
    uint64_t FNextChange = 1;

    std::string FFilter;
    bool FFiltered = false;
    std::vector<Condition> FConditions; // the active filter, when Filtered
    std::string FIndexFieldNames;
    std::vector<int32_t> FIndexFields;

    std::vector<size_t> FView; // record numbers that pass the filter, in index order
    size_t FPos = 0;           // place in FView
    bool FEof = true;
    std::vector<TPacketValue> FBuffer; // the record being edited or inserted
    size_t FEditRecord = 0;            // the record being edited (dsEdit)
};

} // namespace vcl
