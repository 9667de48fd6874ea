// Fuzz target for the data packet reader: whatever the bytes, reading either fails with EDataPacketError
// or gives a packet that writes back to the same bytes and that a client dataset can load, walk, filter
// and edit into a delta that reads back again.
#include <cstdlib>
#include <cstring>

#include "platform/vcl/DBClient.h"
#include "platform/vcl/DataPacket.h"

using namespace vcl;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool IsIdentifier(const std::string& s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

void Exercise(const TDataPacket& p) {
    TClientDataSet ds;
    ds.SetData(p);
    size_t seen = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        for (const TPacketFieldDef& f : p.Fields)
            (void)ds.FieldByName(f.Name).AsString();
        ++seen;
    }
    size_t live = 0;
    for (const TPacketRow& r : p.Rows)
        live += r.Status != TUpdateStatus::usDeleted;
    Check(seen == live);

    // Filter on the first integer field for the value of the first record; that record must pass.
    for (size_t i = 0; i < p.Fields.size() && !ds.IsEmpty(); ++i) {
        if (p.Fields[i].DataType != TFieldType::ftInteger || !IsIdentifier(p.Fields[i].Name)) continue;
        ds.First();
        TField& field = ds.FieldByName(p.Fields[i].Name);
        if (field.IsNull()) break;
        const int32_t value = field.AsInteger();
        ds.SetFilter(p.Fields[i].Name + " = " + std::to_string(value));
        ds.SetFiltered(true);
        Check(ds.RecordCount() >= 1 && field.AsInteger() == value);
        ds.Edit();
        field.SetAsInteger(value == 0 ? 1 : 0);
        ds.Post();
        Check(ds.ChangeCount() == 1);
        const TDataPacket delta = TDataPacket::FromBytes(ds.Delta().ToBytes());
        Check(delta.Rows.size() == 1 && delta.Rows[0].Status == TUpdateStatus::usModified);
        ds.MergeChangeLog();
        Check(ds.ChangeCount() == 0 && ds.Delta().Rows.empty());
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TDataPacket p;
    try {
        p = TDataPacket::FromBytes(data, size);
    } catch (const EDataPacketError&) {
        return 0;
    }
    const std::vector<uint8_t> bytes = p.ToBytes();
    Check(bytes.size() == size && (size == 0 || std::memcmp(bytes.data(), data, size) == 0));
    Exercise(p);
    return 0;
}
