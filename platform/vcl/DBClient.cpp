// The in-memory client dataset: records with their change status, a cursor over the filtered and ordered
// view of them, and the conversions of the field accessors.
#include "platform/vcl/DBClient.h"

#include <algorithm>
#include <cmath>

namespace vcl {

namespace {

bool IsNull(const TPacketValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

// The range test comes before Round, so NaN, infinities and huge values never reach the 64-bit
// conversion. The half-unit margins let the rounding decide at the edges: 2147483647.5 passes
// here, rounds to 2147483648 and is then refused by the second test.
int32_t FloatToInteger(double d) {
    if (!std::isfinite(d) || d < -2147483648.5 || d > 2147483647.5)
        throw ERangeError("Value " + FloatToStr(d) + " is out of the integer range");
    const int64_t r = Round(d);
    if (r < INT32_MIN || r > INT32_MAX)
        throw ERangeError("Value " + FloatToStr(d) + " is out of the integer range");
    return static_cast<int32_t>(r);
}

// Surrounding blanks are ignored, but the error quotes the text as it was given. Numbers in text
// are refused: "1" raises, although the integer 1 converts to True.
bool TextToBoolean(const std::string& s) {
    const std::string t = Trim(s);
    if (SameText(t, "True")) return true;
    if (SameText(t, "False")) return false;
    throw EConvertError("'" + s + "' is not a valid Boolean value");
}

// Null matches none of the branches and ends as 0. Text is trimmed first, so " 42 " gives 42, and
// text that is no integer raises.
int32_t ToInteger(const TPacketValue& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* s = std::get_if<std::string>(&v)) return StrToInt(Trim(*s));
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* d = std::get_if<double>(&v)) return FloatToInteger(*d);
    return 0;
}

std::string ToText(const TPacketValue& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return IntToStr(*i);
    // Text is returned with its padding; only the conversions to other types trim it.
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (auto* d = std::get_if<double>(&v)) return FloatToStr(*d);
    return std::string();
}

bool ToBoolean(const TPacketValue& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return *i != 0;
    if (auto* s = std::get_if<std::string>(&v)) return TextToBoolean(*s);
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* d = std::get_if<double>(&v)) return *d != 0;
    return false;
}

double ToFloat(const TPacketValue& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* s = std::get_if<std::string>(&v)) return StrToFloat(Trim(*s));
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* d = std::get_if<double>(&v)) return *d;
    return 0;
}

// The value as the given field type would hold it; null stays null.
TPacketValue ConvertTo(const TPacketValue& v, TFieldType type) {
    // Without this early return a null would come out of the conversions below as 0, "" or False
    // and could no longer be told from a real value.
    if (IsNull(v)) return v;
    switch (type) {
    case TFieldType::ftInteger:
        return ToInteger(v);
    case TFieldType::ftString:
        return ToText(v);
    case TFieldType::ftBoolean:
        return ToBoolean(v);
    case TFieldType::ftFloat:
        return ToFloat(v);
    }
    return v;
}

// Null first, then by value; both values belong to the same field, hence to the same type.
int CompareValues(const TPacketValue& a, const TPacketValue& b) {
    // Within one field the alternatives differ only when one side is null; two nulls go on to
    // compare as equal.
    if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
}

// The filter's test, which compares without converting the field: a float 2.5 does not match 2,
// though AsInteger would round it to 2. Text that is no integer simply fails to match instead of
// raising, True matches 1, and null matches nothing, not even 0.
bool MatchesInteger(const TPacketValue& v, int32_t wanted) {
    if (auto* i = std::get_if<int32_t>(&v)) return *i == wanted;
    if (auto* b = std::get_if<bool>(&v)) return (*b ? 1 : 0) == wanted;
    if (auto* d = std::get_if<double>(&v)) return *d == wanted;
    if (auto* s = std::get_if<std::string>(&v)) {
        int32_t i = 0;
        return TryStrToInt(Trim(*s), i) && i == wanted;
    }
    return false;
}

// Letter case is ignored and the first match wins; -1 means the name is unknown.
int32_t FindDef(const std::vector<TPacketFieldDef>& defs, const std::string& name) {
    for (size_t i = 0; i < defs.size(); ++i)
        if (SameText(defs[i].Name, name)) return static_cast<int32_t>(i);
    return -1;
}

// Only ASCII letters, digits and the underscore form a name, so a field whose name holds other
// characters cannot be used in a filter.
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Being noreturn, it lets ParseFilter read on after a failed check without a return statement of
// its own.
[[noreturn]] void NotSupported(const std::string& filter, const std::string& why) {
    throw EDatabaseError("Filter '" + filter + "' is not supported: " + why +
                         " (only \"Field = <integer>\" joined by \"and\")");
}

} // namespace

// --- TField ---------------------------------------------------------------------------------------

const std::string& TField::FieldName() const {
    return FDataSet.FFieldDefs[FIndex].Name;
}
TFieldType TField::DataType() const {
    return FDataSet.FFieldDefs[FIndex].DataType;
}

// CurrentValues picks the source: during Edit or Append this reads the unposted buffer, otherwise
// the record under the cursor.
TPacketValue TField::Value() const {
    const std::vector<TPacketValue>* values = FDataSet.CurrentValues();
    return values ? (*values)[FIndex] : TPacketValue();
}

bool TField::IsNull() const {
    // The qualifier is needed because the member IsNull hides the free function of the same name.
    return vcl::IsNull(Value());
}
int32_t TField::AsInteger() const {
    return ToInteger(Value());
}
std::string TField::AsString() const {
    return ToText(Value());
}
bool TField::AsBoolean() const {
    return ToBoolean(Value());
}
double TField::AsFloat() const {
    return ToFloat(Value());
}

void TField::SetValue(const TPacketValue& value) {
    // Convert first: a value the field cannot hold leaves the record as it was.
    TPacketValue converted = ConvertTo(value, DataType());
    // EditValues raises outside edit and insert mode. As the conversion has run by then, an unfit
    // value in browse mode reports the conversion error, not the wrong state.
    FDataSet.EditValues()[FIndex] = std::move(converted);
}

void TField::SetAsInteger(int32_t value) {
    SetValue(value);
}
void TField::SetAsString(const std::string& value) {
    SetValue(value);
}
void TField::SetAsBoolean(bool value) {
    SetValue(value);
}
void TField::SetAsFloat(double value) {
    SetValue(value);
}

// --- TClientDataSet: loading and packets ----------------------------------------------------------

TClientDataSet::TClientDataSet() = default;
TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

// Posts a pending edit or insert. It runs before the cursor moves or the view is rebuilt, and
// since Post refreshes the view itself, FPos may have changed when this returns.
void TClientDataSet::CheckBrowse() {
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) Post();
}

void TClientDataSet::SetFields(const std::vector<TPacketFieldDef>& defs) {
    // A TField holds only its index and reads through the dataset, so a kept object shows the
    // newly loaded rows without further work.
    if (defs == FFieldDefs && FFields.size() == defs.size()) return; // keep the TField references valid
    FFieldDefs = defs;
    FFields.clear();
    for (size_t i = 0; i < defs.size(); ++i)
        FFields.push_back(std::make_unique<TField>(*this, static_cast<int32_t>(i)));
}

// Reads FRecords directly, so an edit that has not been posted is not part of the result.
TDataPacket TClientDataSet::Data() const {
    TDataPacket p;
    p.Fields = FFieldDefs;
    for (const Record& r : FRecords)
        p.Rows.push_back({TUpdateStatus::usUnmodified, r.Values, {}});
    return p;
}

void TClientDataSet::SetData(const TDataPacket& packet) {
    packet.Validate();
    // Check the filter and index against the new fields before anything changes.
    std::vector<Condition> conditions =
        FFiltered ? ParseFilter(FFilter, packet.Fields) : std::vector<Condition>();
    // Names may stay unresolved only if the packet has no fields at all; with fields present, an
    // unknown index field raises here and the old table remains.
    std::vector<int32_t> index = ResolveFieldList(FIndexFieldNames, packet.Fields, true);

    // A pending edit is dropped, not posted, because its record is about to be replaced.
    FBuffer.clear();
    SetFields(packet.Fields);
    FRecords.clear();
    // Rows marked inserted or modified are taken with their current values only; their status and
    // old values are not carried over.
    for (const TPacketRow& row : packet.Rows)
        if (row.Status != TUpdateStatus::usDeleted)
            FRecords.push_back({row.Values, TUpdateStatus::usUnmodified, {}, 0});
    FConditions = std::move(conditions);
    FIndexFields = std::move(index);
    FState = TDataSetState::dsBrowse;
    Refresh(-1);
}

void TClientDataSet::AppendData(const TDataPacket& packet, bool Eof) {
    (void)Eof; // every packet is held completely; there is nothing further to fetch
    packet.Validate();
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) Post();
    // An open dataset can also lack fields, after a packet without any was loaded; the next packet
    // then defines them.
    if (FFieldDefs.empty() || !Active()) {
        SetData(packet);
        return;
    }
    // For each dataset field, the packet column that feeds it, or -1. With packet columns Extra
    // and entid, the slot of EntId gets 1 and the other slots keep -1. The loop finishes its type
    // checks before a row is added, so a clash leaves the records as they were.
    std::vector<int32_t> source(FFieldDefs.size(), -1);
    for (size_t i = 0; i < FFieldDefs.size(); ++i) {
        const int32_t j = packet.FieldIndex(FFieldDefs[i].Name);
        if (j >= 0 && packet.Fields[j].DataType != FFieldDefs[i].DataType)
            throw EDatabaseError("Appended packet's field '" + FFieldDefs[i].Name + "' is " +
                                 FieldTypeName(packet.Fields[j].DataType) + ", the dataset's is " +
                                 FieldTypeName(FFieldDefs[i].DataType));
        source[i] = j;
    }
    for (const TPacketRow& row : packet.Rows) {
        if (row.Status == TUpdateStatus::usDeleted) continue;
        Record r;
        // The new slots start as null, which is what fields missing from the packet keep. Status
        // stays usUnmodified, so appended rows do not enter the change log.
        r.Values.resize(FFieldDefs.size());
        for (size_t i = 0; i < source.size(); ++i)
            if (source[i] >= 0) r.Values[i] = row.Values[source[i]];
        FRecords.push_back(std::move(r));
    }
    Refresh(-1);
}

void TClientDataSet::Close() {
    FState = TDataSetState::dsInactive;
    FBuffer.clear();
    FRecords.clear();
    FFields.clear();
    FFieldDefs.clear();
    // Conditions and index fields hold positions in the field list just cleared. The texts they
    // came from are kept, and SetData resolves them again against the next packet.
    FConditions.clear();
    FIndexFields.clear();
    FView.clear();
    FPos = 0;
    FEof = true;
}

TDataPacket TClientDataSet::Delta() const {
    std::vector<const Record*> changed;
    for (const Record& r : FRecords)
        if (r.Status != TUpdateStatus::usUnmodified) changed.push_back(&r);
    // Each record takes a distinct number when it enters the log, so no ties can arise and a plain
    // sort is enough.
    std::sort(changed.begin(), changed.end(),
              [](const Record* a, const Record* b) { return a->ChangeOrder < b->ChangeOrder; });
    TDataPacket p;
    p.Fields = FFieldDefs;
    for (const Record* r : changed)
        p.Rows.push_back({r->Status, r->Values, r->OldValues});
    return p;
}

// Counts over all records, including those the filter hides.
int32_t TClientDataSet::ChangeCount() const {
    return static_cast<int32_t>(std::count_if(FRecords.begin(), FRecords.end(), [](const Record& r) {
        return r.Status != TUpdateStatus::usUnmodified;
    }));
}

// With the status back to usUnmodified, the next Post that changes a record captures fresh old
// values. FNextChange runs on, as only the order of the numbers matters.
void TClientDataSet::MergeChangeLog() {
    for (Record& r : FRecords) {
        r.Status = TUpdateStatus::usUnmodified;
        r.OldValues.clear();
        r.ChangeOrder = 0;
    }
}

// --- cursor, filter and index --------------------------------------------------------------------

bool TClientDataSet::Passes(const Record& r) const {
    // Conditions are joined by "and", so an empty list passes every record. The test for a
    // negative field must come first, because the index would otherwise reach outside the values.
    for (const Condition& c : FConditions)
        if (c.Field < 0 || !MatchesInteger(r.Values[c.Field], c.Value)) return false;
    return true;
}

// FView stores record numbers, not pointers, so it survives growth of FRecords but must be rebuilt
// whenever records, filter or index change.
void TClientDataSet::Refresh(int64_t keepRecord, size_t fallbackPos) {
    FView.clear();
    for (size_t i = 0; i < FRecords.size(); ++i)
        if (!FFiltered || Passes(FRecords[i])) FView.push_back(i);
    // FView was filled in ascending record order, and the stable sort keeps that order among equal
    // keys.
    if (!FIndexFields.empty())
        std::stable_sort(FView.begin(), FView.end(), [this](size_t a, size_t b) {
            for (int32_t f : FIndexFields) {
                if (f < 0) continue;
                const int c = CompareValues(FRecords[a].Values[f], FRecords[b].Values[f]);
                if (c != 0) return c < 0;
            }
            return false;
        });
    FEof = FView.empty();
    // If the last of three visible records is edited out of the filter, fallbackPos is 2 and the
    // cursor lands on min(2, 1) = 1. The empty view is handled apart because size() - 1 would wrap
    // around.
    FPos = FView.empty() ? 0 : std::min(fallbackPos, FView.size() - 1);
    if (keepRecord >= 0) {
        auto it = std::find(FView.begin(), FView.end(), static_cast<size_t>(keepRecord));
        if (it != FView.end()) FPos = static_cast<size_t>(it - FView.begin());
    }
}

void TClientDataSet::First() {
    CheckBrowse();
    FPos = 0;
    FEof = FView.empty();
}

void TClientDataSet::Next() {
    CheckBrowse();
    // On the last record only the flag changes and FPos stays, so fields still read that record at
    // Eof. This is why Eof is a flag of its own and is not derived from FPos.
    if (FView.empty() || FPos + 1 >= FView.size())
        FEof = true;
    else
        ++FPos;
}

bool TClientDataSet::Eof() const {
    return FEof;
}
bool TClientDataSet::IsEmpty() const {
    return FView.empty();
}
int32_t TClientDataSet::RecordCount() const {
    return static_cast<int32_t>(FView.size());
}

// Scans the text once from left to right, with i as the only position. "EntTypeID=15 and
// EDODispType=-0" yields two conditions: EntTypeID with 15 and EDODispType with 0.
std::vector<TClientDataSet::Condition> TClientDataSet::ParseFilter(const std::string& filter,
                                                                   const std::vector<TPacketFieldDef>& defs) {
    std::vector<Condition> conditions;
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < filter.size() && IsSpace(filter[i]))
            ++i;
    };
    skipSpaces();
    if (i == filter.size()) return conditions; // an empty filter lets everything pass
    for (;;) {
        skipSpaces();
        if (i >= filter.size() || !IsIdentStart(filter[i])) NotSupported(filter, "a field name is expected");
        const size_t nameStart = i;
        while (i < filter.size() && IsIdentChar(filter[i]))
            ++i;
        const std::string name = filter.substr(nameStart, i - nameStart);
        skipSpaces();
        if (i >= filter.size() || filter[i] != '=') NotSupported(filter, "\"=\" is expected after " + name);
        ++i;
        skipSpaces();
        const size_t numStart = i;
        if (i < filter.size() && (filter[i] == '-' || filter[i] == '+')) ++i;
        while (i < filter.size() && filter[i] >= '0' && filter[i] <= '9')
            ++i;
        int32_t value = 0;
        // Only a sign and decimal digits are handed over, and a blank or the end must follow. So
        // "15x", "1.5" and "15and" are refused by the second test, and 99999999999 by the first,
        // as it exceeds 32 bits.
        if (!TryStrToInt(filter.substr(numStart, i - numStart), value) ||
            (i < filter.size() && !IsSpace(filter[i])))
            NotSupported(filter, "an integer is expected after " + name + " =");
        const int32_t field = FindDef(defs, name);
        // Without definitions the condition is kept with field -1, which Passes never matches.
        if (field < 0 && !defs.empty())
            throw EDatabaseError("Filter '" + filter + "': field '" + name + "' not found");
        conditions.push_back({field, value});
        skipSpaces();
        if (i == filter.size()) return conditions;
        const size_t wordStart = i;
        while (i < filter.size() && IsIdentChar(filter[i]))
            ++i;
        // The blank required after "and" also refuses a text that ends with the word, such as
        // "EntTypeID = 15 and".
        if (!SameText(filter.substr(wordStart, i - wordStart), "and") || i >= filter.size() ||
            !IsSpace(filter[i]))
            NotSupported(filter, "\"and\" is expected between conditions");
    }
}

void TClientDataSet::SetFilter(const std::string& filter) {
    if (FFiltered) {
        CheckBrowse();
        FConditions = ParseFilter(filter, FFieldDefs); // a refused text leaves the old filter in force
        FFilter = filter;
        Refresh(-1);
    } else {
        // While the filter is off the text is stored unchecked; an unreadable one raises only when
        // SetFiltered turns it on.
        FFilter = filter;
    }
}

void TClientDataSet::SetFiltered(bool filtered) {
    // Setting the same value again neither posts a pending edit nor moves the cursor.
    if (filtered == FFiltered) return;
    CheckBrowse();
    // Parsing may raise, so it runs before FFiltered changes: after a refused text the dataset is
    // still unfiltered. Refresh reads the flag, so it comes last.
    if (filtered)
        FConditions = ParseFilter(FFilter, FFieldDefs);
    else
        FConditions.clear();
    FFiltered = filtered;
    Refresh(-1);
}

std::vector<int32_t> TClientDataSet::ResolveFieldList(const std::string& names,
                                                      const std::vector<TPacketFieldDef>& defs,
                                                      bool allowUnresolved) {
    std::vector<int32_t> fields;
    size_t start = 0;
    // With "EntTypeID;EDODispType" the first name ends at 9 and the next starts at 10; its end is
    // 21, the length, so start becomes 22 and the loop stops. Blank parts, as after a trailing
    // ";", are skipped.
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos) end = names.size();
        const std::string name = Trim(names.substr(start, end - start));
        if (!name.empty()) {
            const int32_t f = FindDef(defs, name);
            if (f < 0 && !(allowUnresolved && defs.empty()))
                throw EDatabaseError("Field '" + name + "' not found");
            fields.push_back(f);
        }
        start = end + 1;
    }
    return fields;
}

void TClientDataSet::SetIndexFieldNames(const std::string& names) {
    CheckBrowse();
    // Resolved before the text is stored, so an unknown name leaves the old order in force. An
    // empty text gives no fields and restores loading order.
    FIndexFields = ResolveFieldList(names, FFieldDefs, true);
    FIndexFieldNames = names;
    Refresh(-1);
}

TField* TClientDataSet::FindField(const std::string& name) {
    const int32_t f = FindDef(FFieldDefs, name);
    return f < 0 ? nullptr : FFields[f].get();
}

TField& TClientDataSet::FieldByName(const std::string& name) {
    TField* f = FindField(name);
    if (!f) throw EDatabaseError("Field '" + name + "' not found");
    return *f;
}

// --- editing ---------------------------------------------------------------------------------------

const std::vector<TPacketValue>* TClientDataSet::CurrentValues() const {
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) return &FBuffer;
    if (FView.empty()) return nullptr;
    // Refresh keeps FPos inside a non-empty view, which makes this lookup valid.
    return &FRecords[FView[FPos]].Values;
}

std::vector<TPacketValue>& TClientDataSet::EditValues() {
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    return FBuffer;
}

void TClientDataSet::Edit() {
    CheckActive();
    // A repeated Edit keeps the buffer with the changes already made.
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) return;
    if (FView.empty()) throw EDatabaseError("Cannot edit: the dataset has no current record");
    // Kept as a record number, not a place in the view, because Post rebuilds the view and places
    // may shift.
    FEditRecord = FView[FPos];
    FBuffer = FRecords[FEditRecord].Values;
    FState = TDataSetState::dsEdit;
}

void TClientDataSet::Append() {
    CheckActive();
    CheckBrowse();
    // Only the buffer is set up; the view and FPos stay untouched until Post, so Cancel returns to
    // the record that was current before.
    FBuffer.assign(FFieldDefs.size(), TPacketValue());
    FState = TDataSetState::dsInsert;
}

void TClientDataSet::Post() {
    if (FState == TDataSetState::dsEdit) {
        Record& r = FRecords[FEditRecord];
        if (FBuffer != r.Values) {
            // Old values are taken only at the first change. Colour 0x00FF00 posted as 0x112233
            // and then as 0x445566 gives one change from 0x00FF00 to 0x445566. An inserted record
            // stays usInserted when edited later.
            if (r.Status == TUpdateStatus::usUnmodified) {
                r.Status = TUpdateStatus::usModified;
                r.OldValues = r.Values;
                r.ChangeOrder = FNextChange++;
            }
            r.Values = std::move(FBuffer);
        }
        // After the move the buffer's content is unspecified, so it is cleared explicitly.
        FBuffer.clear();
        FState = TDataSetState::dsBrowse;
        // The cursor follows the record to its new place in the index order; if the filter now
        // hides it, the cursor keeps its old place, clamped.
        Refresh(static_cast<int64_t>(FEditRecord), FPos);
    } else if (FState == TDataSetState::dsInsert) {
        FRecords.push_back({std::move(FBuffer), TUpdateStatus::usInserted, {}, FNextChange++});
        FBuffer.clear();
        FState = TDataSetState::dsBrowse;
        Refresh(static_cast<int64_t>(FRecords.size() - 1), FPos);
    } else {
        throw EDatabaseError("Dataset not in edit or insert mode");
    }
}

void TClientDataSet::Cancel() {
    // Cancelling outside an edit does nothing, whereas Post raises there.
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert) return;
    FBuffer.clear();
    FState = TDataSetState::dsBrowse;
}

bool TClientDataSet::Locate(const std::string& KeyFields, const std::vector<TPacketValue>& KeyValues) {
    CheckActive();
    CheckBrowse();
    const std::vector<int32_t> fields = ResolveFieldList(KeyFields, FFieldDefs, false);
    if (fields.empty() || fields.size() != KeyValues.size())
        throw EDatabaseError("Locate needs one value per key field ('" + KeyFields + "')");
    // A key the field's type cannot hold matches no record.
    std::vector<TPacketValue> keys;
    for (size_t k = 0; k < fields.size(); ++k) {
        try {
            // Comparing two variants also compares their types, so keys take the field's type
            // first: the text "1" becomes 1 for an integer field. A null key stays null and finds
            // null values.
            keys.push_back(ConvertTo(KeyValues[k], FFieldDefs[fields[k]].DataType));
        } catch (const Exception&) {
            return false;
        }
    }
    // The search always starts at the top of the view, not at the cursor, so repeating a call
    // finds the same record.
    for (size_t p = 0; p < FView.size(); ++p) {
        const Record& r = FRecords[FView[p]];
        bool all = true;
        for (size_t k = 0; k < fields.size() && all; ++k)
            all = r.Values[fields[k]] == keys[k];
        if (all) {
            FPos = p;
            // An earlier walk may have left the flag set, and the cursor now stands on a record.
            FEof = false;
            return true;
        }
    }
    return false;
}

} // namespace vcl
