// The light manager: the host's light rows, the list the light forms edit and the scene's light sources.
#include "rebarscope/viewer/LightManage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/vcl/Graphics.h"
#include "platform/win32/CodePage.h"
#include "rebarscope/model/EntColorTable.h"

namespace rebarscope {

// A light source of the manager's making. It tells the manager when something else frees it (the scene
// going away with its children), so the manager never frees it twice.
class TLightManager::TMadeLight final : public glscene::TGLLightSource {
public:
    explicit TMadeLight(TLightManager* AOwner) : FOwner(AOwner) {}
    ~TMadeLight() override {
        // FOwner is null only while FreeMadeLights does the deleting, when the list is already
        // empty. In every other case the entry goes here, so FMadeLights holds live pointers only.
        if (FOwner) std::erase(FOwner->FMadeLights, this);
    }
    TLightManager* FOwner;
};

namespace {

// 15 significant digits in the general format: fixed notation unless the exponent is below -4 or reaches
// the precision, then "1.5E-5" with no plus sign and no leading zeros in the exponent.
std::string GeneralText(double V) {
    char buf[64];
    // to_chars ignores the process locale, so the decimal point stays "." and cannot be mistaken
    // for the "," between values.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::general, 15);
    (void)ec; // 64 bytes hold 15 digits, sign, point and exponent
    std::string s(buf, end);
    // Exponents come out in the C form and are rebuilt below: "1.5e-05" splits into "1.5" and
    // "-05" and becomes "1.5E-5".
    const size_t e = s.find('e');
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        if (exponent[0] == '-') sign = "-";
        exponent.erase(0, 1);
    }
    // The cap at size minus one keeps the last digit even when all are zeros. For "05" the first
    // non-zero digit is at 1, which leaves "5".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return mantissa + "E" + sign + exponent;
}

float CoordinateValue(const std::string& Piece) {
    const std::string text = vcl::Trim(Piece);
    const double v = vcl::StrToFloat(text); // "." whatever the locale; raises EConvertError
    // The range is checked while the value is still a double, because converting one that a float
    // cannot hold, such as 1e39, is undefined in C++.
    if (std::fabs(v) > std::numeric_limits<float>::max())
        throw vcl::EConvertError("'" + text + "' is not a valid floating point value");
    return static_cast<float>(v);
}

// Narrow texts are decoded as GBK here, just before they go to the host as wide strings.
WideString Wide(const std::string& Text) {
    return win32::ToWide(Text, CP_GBK);
}

// A colour value as the diffuse colour of a light: its red, green and blue bytes as a unit vector. Black
// has no direction and stays black.
glscene::TColorVector LightDiffuse(int32_t Color) {
    const uint32_t rgb = vcl::ColorToRGB(Color);
    // A Windows colour value has red in its lowest byte, so 0x0000FF gives r = 255 and g = b = 0.
    const double r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    // Dividing by the length keeps the ratio of the channels and drops the brightness: 0xFFFFFF
    // and 0x808080 both give about 0.577 per channel.
    const double len = std::sqrt(r * r + g * g + b * b);
    if (len == 0) return {0, 0, 0, 1};
    return {static_cast<float>(r / len), static_cast<float>(g / len), static_cast<float>(b / len), 1};
}

} // namespace

// The floats widen to double without loss, and 15 digits are more than a float needs to read back
// as the same value.
std::string PointToText(const TPoint3& P) {
    return GeneralText(P[0]) + "," + GeneralText(P[1]) + "," + GeneralText(P[2]);
}

void TextToPoint(const std::string& S, TPoint3& P) {
    if (vcl::Trim(S).empty()) {
        P = {0, 0, 0};
        return;
    }
    // The added "," ends the last value too, so each piece can be cut at a comma: "1,2,3" becomes
    // "1,2,3,". With "1,2" nothing is left for the third round, which raises.
    std::string rest = S + ",";
    // Parsing goes into a local, so P keeps its old value when a later piece raises.
    TPoint3 result{};
    for (float& v : result) {
        const size_t comma = rest.find(',');
        // Without a further "," the piece is empty, and an empty piece is no number.
        const std::string piece = comma == std::string::npos ? std::string() : rest.substr(0, comma);
        rest.erase(0, comma == std::string::npos ? rest.size() : comma + 1);
        v = CoordinateValue(piece);
    }
    P = result;
}

// If Load raises here, the destructor does not run. The records read so far are then still in
// Load's own vector and go with it.
TLightManager::TLightManager(int32_t AUserID, ComPtr<IUserDataSvr> AUserDataSvr, glscene::TGLScene* AScene)
    : UserID(AUserID), UserDataSvr(std::move(AUserDataSvr)),
      LightTable(std::make_unique<vcl::TClientDataSet>()), Scene(AScene) {
    Load();
}

TLightManager::~TLightManager() {
    // Each made light points back to the manager through FOwner, so none may outlive it.
    FreeMadeLights();
    LightTable.reset();
    FreeRecords();
}

// The cast is unchecked: it relies on each line's object being a TLightInfo, as Load and AddLight
// make it. Lights is public, so code that adds lines must keep to that.
TLightInfo* TLightManager::Light(int32_t Index) const {
    return static_cast<TLightInfo*>(Lights.Objects(Index));
}

// A linear search in list order; with duplicate ids the first line wins.
int32_t TLightManager::IndexOfId(int32_t LightId) const {
    for (int32_t i = 0; i < Lights.Count(); ++i)
        if (Light(i)->LightId == LightId) return i;
    return -1;
}

void TLightManager::FreeRecords() {
    for (int32_t i = Lights.Count() - 1; i >= 0; --i) {
        delete Light(i);
        // The line lets go of its pointer at once, so the list never refers to a freed record.
        Lights.SetObjects(i, nullptr);
    }
    Lights.Clear();
}

void TLightManager::FreeMadeLights() {
    std::vector<TMadeLight*> made;
    // The swap empties FMadeLights before the first delete, so the vector walked below is one that
    // no destructor touches.
    made.swap(FMadeLights);
    for (TMadeLight* light : made) {
        light->FOwner = nullptr;
        delete light; // detaches it from wherever it hangs
    }
}

void TLightManager::Load() {
    // LightTable takes the new packet straight away, so if a row below raises it holds newer data
    // than Lights does.
    LightTable->SetData(UserDataSvr->Get3DLights(UserID));
    // The new list is made whole before the old one goes, so a row that cannot be read leaves the list as
    // it was.
    std::vector<std::unique_ptr<TLightInfo>> loaded;
    if (!LightTable->IsEmpty()) {
        vcl::TClientDataSet& t = *LightTable;
        // The fields are looked up once; each then reads whatever row the loop stands on.
        vcl::TField& id = t.FieldByName("LightId");
        vcl::TField& name = t.FieldByName("LightName");
        vcl::TField& display = t.FieldByName("LightDisplayName");
        vcl::TField& position = t.FieldByName("LightPosition");
        vcl::TField& direction = t.FieldByName("LightDirection");
        vcl::TField& type = t.FieldByName("LightType");
        vcl::TField& color = t.FieldByName("LightColor");
        for (t.First(); !t.Eof(); t.Next()) {
            auto rec = std::make_unique<TLightInfo>();
            rec->LightId = id.AsInteger();
            rec->UserID = UserID;
            rec->LightName = vcl::Trim(name.AsString());
            rec->LightDisplayName = vcl::Trim(display.AsString());
            rec->LightPosition = vcl::Trim(position.AsString());
            rec->LightDirection = vcl::Trim(direction.AsString());
            const int32_t style = type.AsInteger();
            // Checked before narrowing, as a stored 257 would otherwise turn into 1, a valid type.
            // Whether the byte is one of the three styles is left to Apply.
            if (style < 0 || style > 255)
                throw vcl::EConvertError("light " + std::to_string(rec->LightId) + " has light type " +
                                         std::to_string(style) + ", not a byte");
            rec->LightType = static_cast<uint8_t>(style);
            rec->LightColor = color.AsInteger();
            loaded.push_back(std::move(rec));
        }
    }
    FreeRecords();
    for (auto& rec : loaded) {
        // The key is copied first because the order in which arguments are evaluated is not fixed:
        // release() could empty rec before its name was read.
        const std::string key = rec->LightDisplayName;
        Lights.AddObject(key, rec.release());
    }
}

// The texts are kept as passed, while Load trims those it reads, so padding typed by a caller
// lasts until the next load.
TLightInfo TLightManager::MakeInfo(int32_t LightId, const std::string& Name, const std::string& DisplayName,
                                   const std::string& Position, const std::string& Direction,
                                   uint8_t LightType, int32_t Color) const {
    TLightInfo rec;
    rec.LightId = LightId;
    rec.UserID = UserID;
    rec.LightName = Name;
    rec.LightDisplayName = DisplayName;
    rec.LightPosition = Position;
    rec.LightDirection = Direction;
    rec.LightType = LightType;
    rec.LightColor = Color;
    return rec;
}

void TLightManager::SendLight(bool Adding, const TLightInfo& Rec) {
    // Adding and changing a light carry the same values.
    const auto call = Adding ? &IUserDataSvr::Add3DLights : &IUserDataSvr::Update3DLights;
    WideString err;
    // Calling through a member pointer needs the raw interface pointer, hence the spelled-out
    // operator->().
    const bool stored = (UserDataSvr.operator->()->*call)(
        Rec.LightId, Rec.UserID, Wide(Rec.LightName), Wide(Rec.LightDisplayName), Wide(Rec.LightPosition),
        Wide(Rec.LightDirection), Rec.LightType, Rec.LightColor, err);
    CheckHostAnswer(stored, Adding ? "Add3DLights" : "Update3DLights", err);
}

void TLightManager::AddLight(const std::string& Name, const std::string& DisplayName,
                             const std::string& Position, const std::string& Direction, uint8_t LightType,
                             int32_t Color) {
    // The id comes from the host and not from the list, which may lack lights added elsewhere
    // since the last load.
    const int32_t top = UserDataSvr->GetMaxLightId();
    // At the top of the int32_t range, top + 1 would overflow.
    if (top == std::numeric_limits<int32_t>::max())
        throw vcl::ERangeError("the host has no light id left after " + std::to_string(top));
    auto rec = std::make_unique<TLightInfo>(
        MakeInfo(top + 1, Name, DisplayName, Position, Direction, LightType, Color));
    SendLight(true, *rec);
    Lights.AddObject(DisplayName, rec.release());
}

void TLightManager::UpdateLight(int32_t LightId, const std::string& Name, const std::string& DisplayName,
                                const std::string& Position, const std::string& Direction, uint8_t LightType,
                                int32_t Color) {
    const int32_t i = IndexOfId(LightId);
    if (i < 0) return;
    const TLightInfo rec = MakeInfo(LightId, Name, DisplayName, Position, Direction, LightType, Color);
    SendLight(false, rec);
    *Light(i) = rec;
    // The record was overwritten in place, so pointers to it stay valid and only the line's text
    // is left to change.
    Lights.SetStrings(i, DisplayName);
}

void TLightManager::RemoveLight(int32_t LightId) {
    const int32_t i = IndexOfId(LightId);
    if (i < 0) return;
    CheckHostAnswer(UserDataSvr->DeleteLight(LightId), "DeleteLight");
    // Reached only once the host has agreed. The record goes before its line, which holds the
    // pointer to it; pointers got from Light for this id are dead afterwards.
    delete Light(i);
    Lights.Delete(i);
}

int32_t TLightManager::GetMaxLightId() {
    return UserDataSvr->GetMaxLightId();
}

bool TLightManager::LightExists(const std::string& Name) {
    // The reload replaces every record, so a TLightInfo pointer taken before this call must not be
    // used after it.
    Load();
    for (int32_t i = 0; i < Lights.Count(); ++i)
        if (vcl::SameText(Light(i)->LightName, Name)) return true;
    return false;
}

void TLightManager::Apply() {
    if (!Scene) return;
    // Parsed positions by list index, filled in the first loop and used by the last.
    std::vector<TPoint3> positions(static_cast<size_t>(Lights.Count()));
    for (int32_t i = 0; i < Lights.Count(); ++i) {
        const TLightInfo* rec = Light(i);
        TextToPoint(rec->LightPosition, positions[static_cast<size_t>(i)]);
        // LightType is unsigned, so only the upper end needs a check. Load lets 3 to 255 through;
        // this line stops them before the cast to TLightStyle below.
        if (rec->LightType > glscene::lsParallel)
            throw vcl::EConvertError("light " + std::to_string(rec->LightId) + " has light type " +
                                     std::to_string(rec->LightType) + ", not 0 to 2");
    }

    glscene::TGLBaseSceneObject* root = Scene->Objects();
    // Runs backwards because Remove shifts the later children down; going forwards would skip the
    // second of two adjacent lights. Lights deeper in the tree are not looked at.
    for (int32_t i = root->Count() - 1; i >= 0; --i)
        if (auto* light = dynamic_cast<glscene::TGLLightSource*>(root->Children(i))) root->Remove(light);
    FreeMadeLights();

    for (int32_t i = 0; i < Lights.Count(); ++i) {
        const TLightInfo* rec = Light(i);
        const TPoint3& p = positions[static_cast<size_t>(i)];
        auto light = std::make_unique<TMadeLight>(this);
        light->Name = rec->LightName;
        light->Position = {p[0], p[1], p[2]};
        light->Diffuse = LightDiffuse(rec->LightColor);
        light->LightStyle = static_cast<glscene::TLightStyle>(rec->LightType);
        light->Shining = true;
        light->ConstAttenuation = 1.0f;
        // Noted before the move, after which light.get() would be null. From AddChild on the scene
        // owns the light, and its destructor takes the entry out again.
        FMadeLights.push_back(light.get());
        root->AddChild(std::move(light));
    }
}

} // namespace rebarscope
