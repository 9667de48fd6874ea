// The sample host's data servers. The project server hands out a packet per floor that the floor
// container recognises; the system server the default colours; the user server keeps the user's colours,
// materials and lights and writes them to the user-data file after every change it stores.
#include <algorithm>

#include "hosts/rebar-host/HostState.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Errors.h"

namespace rebarhost {

namespace {

// A failure code the model or a test switched on: the call ends as a failed automation call.
void FailIfTold(const THostState& s, const char* op, std::optional<int32_t> floor = std::nullopt) {
    // The fault is looked up by operation and, where the caller gives one, by floor, so a test can
    // fail one floor's packet and leave the others working. An empty fault text becomes the
    // operation's name plus " failed", so the exception does not go out without a message.
    if (const TCallFault* f = s.Fault(op, floor); f && f->Mode == TCallFault::cfFail)
        throw win32::ComError(f->Code, f->Text.empty() ? std::string(op) + " failed" : f->Text);
}

// The text of a False answer the model or a test switched on, or nothing.
const TCallFault* FalseIfTold(const THostState& s, const char* op) {
    // The lookup passes no floor, so this suits operations that are not tied to one; GetEDOData
    // does its own lookup for that reason. A fault of mode cfFail is not returned here, since
    // FailIfTold has already thrown for it.
    const TCallFault* f = s.Fault(op);
    return f && f->Mode == TCallFault::cfFalse ? f : nullptr;
}

std::wstring Wide(const std::string& gbk) {
    return win32::ToWide(gbk, CP_GBK);
}

// Converts strictly: a character that the code page lacks ends the call with an exception instead
// of being replaced, so no altered name or position is ever stored.
std::string Narrow(const std::wstring& wide) {
    std::string out;
    if (!win32::TryFromWide(wide, CP_GBK, out))
        throw win32::ComError(static_cast<int32_t>(0x80070057u),
                              "text with characters outside the host's code page");
    return out;
}

// A missing field (negative index), a null and a value of another type all read as 0, so callers
// need no check of their own. Any other index must lie inside the row, as it is used unchecked.
int32_t IntAt(const vcl::TPacketRow& r, int32_t field) {
    if (field < 0) return 0;
    const auto* v = std::get_if<int32_t>(&r.Values[static_cast<size_t>(field)]);
    return v ? *v : 0;
}

// A failure text for ErrMsg: the file name as it is, the system's reason in plain ASCII.
std::wstring WideMessage(const std::string& text) {
    std::wstring out;
    if (win32::TryToWide(text, CP_UTF8, out)) return out;
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c) < 0x80 ? wchar_t(c) : L'?');
    return out;
}

// Writes the user's data after a change. When the file cannot be written the change is undone, so what
// the server answers and what the file holds stay the same, and the call fails with the reason.
bool SaveUser(THostState& s, TUserData& Before, WideString* ErrMsg) {
    // Without a path the change lives in memory only and still counts as stored.
    if (s.UserDataPath.empty()) return true;
    try {
        WriteUserDataFile(s.UserDataPath, s.User);
        return true;
    } catch (const EModelFileError& e) {
        // Before must be a copy taken ahead of the change. It is moved from here, so the caller
        // cannot use it afterwards, and references into the old user data should not be used
        // either.
        s.User = std::move(Before);
        // DeleteLight passes null, having no message parameter to fill.
        if (ErrMsg) *ErrMsg = WideMessage(e.what());
        return false;
    }
}

// Reads the model on every call and keeps no packet of its own, so a change to the model shows in
// the next answer.
class TProjDataSvrObj final : public TCounted, public IProjDataSvr {
public:
    explicit TProjDataSvrObj(State s) : TCounted(std::move(s), "IProjDataSvr") {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        // The two base interfaces are answered with the same IProjDataSvr pointer, which keeps the
        // object's COM identity single. For any other id the out pointer is nulled before the
        // error is returned, as COM requires.
        if (iid == IUnknown::uuid || iid == IAppServer::uuid || iid == IProjDataSvr::uuid)
            return Give<IProjDataSvr>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    bool GetEDOData(int32_t FloorID, vcl::TDataPacket& EDOData) override {
        // Emptied before anything can fail, so neither an exception nor a False answer leaves the
        // caller with a previous floor's rows.
        EDOData = vcl::TDataPacket();
        FailIfTold(*FState, "GetEDOData", FloorID);
        if (const TCallFault* f = FState->Fault("GetEDOData", FloorID); f && f->Mode == TCallFault::cfFalse)
            return false;
        const TFloorData* floor = FState->Model.FindFloor(FloorID);
        // An unknown floor gives False and a packet without fields, while a known floor without
        // objects gives True and a packet with both fields and no rows. Floor 3 with objects 7 and
        // 9 gives the rows (3, 7) and (3, 9).
        if (!floor) return false;
        // One row per drawing object, which is how the floor container knows the packet for its floor.
        EDOData.AddField("FloorID", vcl::TFieldType::ftInteger);
        EDOData.AddField("EdoID", vcl::TFieldType::ftInteger);
        for (const TDrawObjData& o : floor->Objects)
            EDOData.AddRow({FloorID, o.ID});
        return true;
    }
};

class TSysDataSvrObj final : public TCounted, public ISysDataSvr {
public:
    explicit TSysDataSvrObj(State s) : TCounted(std::move(s), "ISysDataSvr") {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::uuid || iid == IAppServer::uuid || iid == ISysDataSvr::uuid)
            return Give<ISysDataSvr>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN
    vcl::TDataPacket GetDef3DEntColor() override {
        FailIfTold(*FState, "GetDef3DEntColor");
        return FState->Model.DefaultColours;
    }
};

// Each changing call keeps one order: a switched-on exception, then a switched-on refusal, then a
// full copy of the user data, then the change, then SaveUser with that copy. Both fault checks
// come before the change, so a simulated failure never alters the data.
class TUserDataSvrObj final : public TCounted, public IUserDataSvr {
public:
    explicit TUserDataSvrObj(State s) : TCounted(std::move(s), "IUserDataSvr") {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::uuid || iid == IAppServer::uuid || iid == IUserDataSvr::uuid)
            return Give<IUserDataSvr>(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HOST_UNKNOWN

    vcl::TDataPacket Get3DEntMaterial(int32_t AUserID, int32_t AEntId) override {
        FailIfTold(*FState, "Get3DEntMaterial");
        // The result keeps its fields even when no row matches, so a caller can tell an empty
        // answer by its rows alone.
        return Select(FState->User.Materials, "UserId", AUserID, "EntId", AEntId);
    }
    bool Add3DEntMaterial(int32_t AUserID, int32_t AEntId, int32_t AMaterialId, int32_t AForegroundColor,
                          int32_t ABackgroundColor, int32_t ASlice, bool AVisible,
                          WideString& ErrMsg) override {
        ErrMsg.clear();
        FailIfTold(*FState, "Add3DEntMaterial");
        if (Refuse("Add3DEntMaterial", ErrMsg)) return false;
        // The whole user data is copied, not just the materials, because SaveUser restores all of
        // it when the write fails.
        TUserData before = FState->User;
        vcl::TDataPacket& m = FState->User.Materials;
        // Keeps the pair of user and entity type unique, which Find relies on, as it returns the
        // first match only.
        if (Find(m, "UserId", AUserID, "EntId", AEntId) >= 0) {
            ErrMsg = Wide("entity type " + std::to_string(AEntId) + " has a material row already");
            return false;
        }
        // Values go in by position, so their order must follow the field order of the Materials
        // packet.
        m.AddRow({AUserID, AEntId, AMaterialId, AForegroundColor, ABackgroundColor, ASlice, AVisible});
        return SaveUser(*FState, before, &ErrMsg);
    }
    bool Update3DEntMaterial(int32_t AUserID, int32_t AEntId, int32_t AMaterialId, int32_t AForegroundColor,
                             int32_t ABackgroundColor, int32_t ASlice, bool AVisible,
                             WideString& ErrMsg) override {
        ErrMsg.clear();
        FailIfTold(*FState, "Update3DEntMaterial");
        if (Refuse("Update3DEntMaterial", ErrMsg)) return false;
        TUserData before = FState->User;
        vcl::TDataPacket& m = FState->User.Materials;
        const int32_t row = Find(m, "UserId", AUserID, "EntId", AEntId);
        if (row < 0) {
            ErrMsg = Wide("entity type " + std::to_string(AEntId) + " has no material row");
            return false;
        }
        auto& v = m.Rows[static_cast<size_t>(row)].Values;
        // Material -1 asks for the visibility alone; the other values are then placeholders.
        if (AMaterialId != -1) {
            // Fields are found by name and the index goes straight into the row, so the Materials
            // packet must have each of them.
            v[static_cast<size_t>(m.FieldIndex("MaterialId"))] = AMaterialId;
            v[static_cast<size_t>(m.FieldIndex("ForegroundColor"))] = AForegroundColor;
            v[static_cast<size_t>(m.FieldIndex("BackgroundColor"))] = ABackgroundColor;
            v[static_cast<size_t>(m.FieldIndex("Slice"))] = ASlice;
        }
        // Set in both cases: a call with material -1 and AVisible false hides the entity type and
        // keeps its material, colours and slice.
        v[static_cast<size_t>(m.FieldIndex("Visible"))] = AVisible;
        return SaveUser(*FState, before, &ErrMsg);
    }
    // Light rows carry no user id, so the argument is ignored and the full list is returned.
    vcl::TDataPacket Get3DLights(int32_t) override {
        FailIfTold(*FState, "Get3DLights");
        return FState->User.Lights;
    }
    bool Add3DLights(int32_t AId, int32_t, const WideString& AName, const WideString& ADisplayName,
                     const WideString& APosition, const WideString& ADirection, int32_t AType, int32_t AColor,
                     WideString& ErrMsg) override {
        ErrMsg.clear();
        FailIfTold(*FState, "Add3DLights");
        if (Refuse("Add3DLights", ErrMsg)) return false;
        TUserData before = FState->User;
        vcl::TDataPacket& l = FState->User.Lights;
        if (Find(l, "LightId", AId) >= 0) {
            ErrMsg = Wide("light " + std::to_string(AId) + " exists already");
            return false;
        }
        // The four texts are converted before AddRow runs, so one that cannot be converted throws
        // while the list is still unchanged.
        l.AddRow(
            {AId, Narrow(AName), Narrow(ADisplayName), Narrow(APosition), Narrow(ADirection), AType, AColor});
        return SaveUser(*FState, before, &ErrMsg);
    }
    bool Update3DLights(int32_t AId, int32_t, const WideString& AName, const WideString& ADisplayName,
                        const WideString& APosition, const WideString& ADirection, int32_t AType,
                        int32_t AColor, WideString& ErrMsg) override {
        ErrMsg.clear();
        FailIfTold(*FState, "Update3DLights");
        if (Refuse("Update3DLights", ErrMsg)) return false;
        TUserData before = FState->User;
        vcl::TDataPacket& l = FState->User.Lights;
        const int32_t row = Find(l, "LightId", AId);
        if (row < 0) {
            ErrMsg = Wide("no light " + std::to_string(AId));
            return false;
        }
        // Replaces the whole row, in the same value order as Add3DLights. The new values are
        // complete before the assignment, so a failed conversion leaves the old row intact.
        l.Rows[static_cast<size_t>(row)].Values = {
            AId, Narrow(AName), Narrow(ADisplayName), Narrow(APosition), Narrow(ADirection), AType, AColor};
        return SaveUser(*FState, before, &ErrMsg);
    }
    int32_t GetMaxLightId() override {
        FailIfTold(*FState, "GetMaxLightId");
        const vcl::TDataPacket& l = FState->User.Lights;
        // Starting from 0 makes an empty list answer 0; lights 2, 5 and 3 give 5.
        int32_t top = 0;
        for (const vcl::TPacketRow& r : l.Rows)
            top = std::max(top, IntAt(r, l.FieldIndex("LightId")));
        return top;
    }
    bool DeleteLight(int32_t AId) override {
        FailIfTold(*FState, "DeleteLight");
        // This call has no message parameter, so the text of a refusal is dropped and only False
        // reaches the caller.
        WideString unused;
        if (Refuse("DeleteLight", unused)) return false;
        TUserData before = FState->User;
        vcl::TDataPacket& l = FState->User.Lights;
        const int32_t row = Find(l, "LightId", AId);
        if (row < 0) return false;
        l.Rows.erase(l.Rows.begin() + row);
        return SaveUser(*FState, before, nullptr);
    }
    vcl::TDataPacket Get3DEntColor(int32_t UserID) override {
        FailIfTold(*FState, "Get3DEntColor");
        return Select(FState->User.Colours, "UserID", UserID);
    }
    // Applies a change packet row by row, keyed by entity type and display type; nothing is stored unless
    // every row applies.
    bool Update3DEntColor(int32_t UserID, const vcl::TDataPacket& Delta, WideString& ErrMsg) override {
        ErrMsg.clear();
        FailIfTold(*FState, "Update3DEntColor");
        if (Refuse("Update3DEntColor", ErrMsg)) return false;
        // Rows are applied to this copy, so each early return below simply discards it. Later rows
        // see the effect of earlier ones: deleting 14/1 and then inserting 14/1 works, while
        // inserting it twice refuses the whole packet.
        vcl::TDataPacket colours = FState->User.Colours;
        const int32_t dt = Delta.FieldIndex("EntTypeID"), dd = Delta.FieldIndex("EDODispType");
        if (dt < 0 || dd < 0) {
            ErrMsg = Wide("the change packet has no EntTypeID or EDODispType field");
            return false;
        }
        for (const vcl::TPacketRow& r : Delta.Rows) {
            // A modified row is looked up by its old values, because the edit may have changed the
            // key itself. Other rows, and modified ones without old values, are looked up by their
            // current values.
            const auto& key =
                r.Status == vcl::TUpdateStatus::usModified && !r.OldValues.empty() ? r.OldValues : r.Values;
            const auto* type = std::get_if<int32_t>(&key[static_cast<size_t>(dt)]);
            const auto* disp = std::get_if<int32_t>(&key[static_cast<size_t>(dd)]);
            if (!type || !disp) {
                ErrMsg = Wide("a changed colour row has no entity type or display type");
                return false;
            }
            // The user id comes from the caller and not from the packet, so a change packet can
            // only reach that user's rows.
            const int32_t at = Find(colours, "UserID", UserID, "EntTypeID", *type, "EDODispType", *disp);
            if (r.Status == vcl::TUpdateStatus::usInserted) {
                if (at >= 0) {
                    ErrMsg =
                        Wide("colour row " + std::to_string(*type) + "/" + std::to_string(*disp) + " exists");
                    return false;
                }
                colours.AddRow(RowFor(colours, Delta, r.Values, UserID));
                continue;
            }
            if (at < 0) {
                ErrMsg = Wide("no colour row " + std::to_string(*type) + "/" + std::to_string(*disp));
                return false;
            }
            // A row with any other status changes nothing, though it must still match a stored row
            // to get past the check above.
            if (r.Status == vcl::TUpdateStatus::usDeleted)
                colours.Rows.erase(colours.Rows.begin() + at);
            else if (r.Status == vcl::TUpdateStatus::usModified)
                colours.Rows[static_cast<size_t>(at)].Values = RowFor(colours, Delta, r.Values, UserID);
        }
        // Copied before the new colours move in, so a failed write brings the old colours back.
        TUserData before = FState->User;
        FState->User.Colours = std::move(colours);
        return SaveUser(*FState, before, &ErrMsg);
    }

private:
    // Fills ErrMsg only when it refuses; callers clear it beforehand.
    bool Refuse(const char* op, WideString& ErrMsg) const {
        const TCallFault* f = FalseIfTold(*FState, op);
        if (f) ErrMsg = Wide(f->Text);
        return f != nullptr;
    }
    // A row of `into`'s fields from a delta row; fields the delta lacks stay null, the user id is the
    // caller's.
    static std::vector<vcl::TPacketValue> RowFor(const vcl::TDataPacket& into, const vcl::TDataPacket& delta,
                                                 const std::vector<vcl::TPacketValue>& values, int32_t user) {
        std::vector<vcl::TPacketValue> row(into.Fields.size());
        for (size_t i = 0; i < into.Fields.size(); ++i) {
            // Fields are matched by name, so the delta may order them differently, and extra ones
            // are ignored. A value whose type differs from the target field's is dropped and the
            // field stays null.
            const int32_t k = delta.FieldIndex(into.Fields[i].Name);
            const vcl::TPacketValue& v = k >= 0 ? values[static_cast<size_t>(k)] : row[i];
            if (k >= 0 && (std::holds_alternative<std::monostate>(v) ||
                           vcl::ValueFieldType(v) == into.Fields[i].DataType))
                row[i] = values[static_cast<size_t>(k)];
        }
        // Written last, so it overrides a user id the delta may carry: a row marked 9 sent for
        // user 3 is stored under 3.
        row[static_cast<size_t>(into.FieldIndex("UserID"))] = user;
        return row;
    }
    // Returns the index of the first row matching every given field, or -1. A null field name
    // leaves that condition out. The index holds only until rows are added or erased.
    static int32_t Find(const vcl::TDataPacket& p, const char* f1, int32_t v1, const char* f2 = nullptr,
                        int32_t v2 = 0, const char* f3 = nullptr, int32_t v3 = 0) {
        const int32_t i1 = p.FieldIndex(f1), i2 = f2 ? p.FieldIndex(f2) : -1, i3 = f3 ? p.FieldIndex(f3) : -1;
        for (size_t r = 0; r < p.Rows.size(); ++r) {
            const vcl::TPacketRow& row = p.Rows[r];
            if (IntAt(row, i1) == v1 && (!f2 || IntAt(row, i2) == v2) && (!f3 || IntAt(row, i3) == v3))
                return static_cast<int32_t>(r);
        }
        return -1;
    }
    static vcl::TDataPacket Select(const vcl::TDataPacket& p, const char* f1, int32_t v1,
                                   const char* f2 = nullptr, int32_t v2 = 0) {
        vcl::TDataPacket out;
        out.Fields = p.Fields;
        const int32_t i1 = p.FieldIndex(f1), i2 = f2 ? p.FieldIndex(f2) : -1;
        // Copies the status and current values but leaves out the old values, so the result is
        // independent of the stored packet.
        for (const vcl::TPacketRow& r : p.Rows)
            if (IntAt(r, i1) == v1 && (!f2 || IntAt(r, i2) == v2))
                out.Rows.push_back({r.Status, r.Values, {}});
        return out;
    }
};

} // namespace

// The server shares the host's state instead of copying it, so servers made from the same state
// see each other's changes at once.
ComPtr<IProjDataSvr> MakeProjDataSvr(const std::shared_ptr<THostState>& s) {
    return Hold<IProjDataSvr>(new TProjDataSvrObj(s));
}
ComPtr<ISysDataSvr> MakeSysDataSvr(const std::shared_ptr<THostState>& s) {
    return Hold<ISysDataSvr>(new TSysDataSvrObj(s));
}
ComPtr<IUserDataSvr> MakeUserDataSvr(const std::shared_ptr<THostState>& s) {
    return Hold<IUserDataSvr>(new TUserDataSvrObj(s));
}

} // namespace rebarhost
