// Reading and checking the building-model file and the user-data file. Every value is checked where it is
// read and a fault raises EModelFileError with the file name and the JSON path of the value.
#include "hosts/rebar-host/BuildingModel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "hosts/common/SafeWrite.h"
#include "platform/win32/CodePage.h"

namespace rebarhost {

using nlohmann::json;

namespace {

// The target page comes before the source page here, while win32::TryConvert takes the source
// first, so the two are swapped in the call. The error has no file name or JSON path, as neither
// is known at this level; Text catches it and raises one that has both.
std::string Convert(const std::string& text, UINT to, UINT from, const char* fromName) {
    std::string out;
    if (!win32::TryConvert(text, from, to, out))
        throw EModelFileError("text that is not valid " + std::string(fromName) +
                              " or has no form in the other code page");
    return out;
}

// Where a value sits in the file, for messages.
class TPlace {
public:
    // An empty path stands for the top of the document. Key and Index return a new place and leave
    // this one as it was, so a reader can make places for its children and keep its own: from the
    // top, Key("floors").Index(0).Key("id") gives floors[0].id.
    TPlace(std::string file, std::string path) : FFile(std::move(file)), FPath(std::move(path)) {}
    TPlace Key(const std::string& key) const { return {FFile, FPath.empty() ? key : FPath + "." + key}; }
    TPlace Index(size_t i) const { return {FFile, FPath + "[" + std::to_string(i) + "]"}; }
    [[noreturn]] void Fail(const std::string& what) const {
        throw EModelFileError(FFile + ": " + (FPath.empty() ? std::string("(top)") : FPath) + ": " + what);
    }

private:
    std::string FFile;
    std::string FPath;
};

const char* KindName(const json& v) {
    switch (v.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::object:
        return "an object";
    case json::value_t::array:
        return "an array";
    case json::value_t::string:
        return "a text";
    case json::value_t::boolean:
        return "a Boolean";
    default:
        return "a number";
    }
}

// Refuses keys outside the list, so a misspelt optional key is reported instead of being passed
// over in silence. Presence is left to Require. A key added to a reader must be added to its list
// too, or files that use it are refused.
void ExpectObject(const json& v, const TPlace& at, std::initializer_list<const char*> keys) {
    if (!v.is_object()) at.Fail(std::string("expected an object, found ") + KindName(v));
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known = known || it.key() == k;
        if (!known) at.Fail("unknown key \"" + it.key() + "\"");
    }
}

// The pointer leads into the parsed document and lasts as long as that does. A key written with
// the value null counts as found, so its reader refuses it instead of taking the default.
const json* Find(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

const json& Require(const json& obj, const char* key, const TPlace& at) {
    const json* v = Find(obj, key);
    if (!v) at.Fail(std::string("missing ") + key);
    return *v;
}

// The most this host reads: far beyond any real building, and small enough that the scene's arithmetic
// (squares of radii, sums of coordinates, metres to millimetres) stays finite.
constexpr double MaxPlanValue = 1e7;        // mm: coordinates, radii, widths, distances and values (10 km)
constexpr double MaxFloorMetres = 1e5;      // m: floor heights and elevations
constexpr size_t MaxListItems = 1000000;    // entries of any one list
constexpr size_t MaxTextBytes = 65536;      // one text
constexpr int32_t MaxSubFloorDepth = 32;    // sub-floors of sub-floors
// Counted by TModelSax while the text is parsed. A floor at sub-floor depth 32 is itself at JSON
// level 3 + 2 * 32 = 67, so sub-floors that go too deep meet the message in ReadFloors first.
constexpr int32_t MaxNesting = 256;         // JSON levels
constexpr size_t MaxFileBytes = 512u << 20; // a model or user-data file

std::string Shown(double d) {
    std::ostringstream s;
    s << d;
    return s.str();
}

double Finite(const json& v, const TPlace& at) {
    if (!v.is_number()) at.Fail(std::string("expected a number, found ") + KindName(v));
    const double d = v.get<double>();
    if (!std::isfinite(d)) at.Fail("the number is not finite");
    return d;
}

double Number(const json& v, const TPlace& at) {
    const double d = Finite(v, at);
    if (std::fabs(d) > MaxPlanValue) at.Fail("the number " + Shown(d) + " is outside -1e7 to 1e7");
    return d;
}

// A floor height (never negative) or elevation in metres.
double Metres(const json& v, const TPlace& at, bool Height) {
    const double d = Finite(v, at);
    if (Height && d < 0) at.Fail("a floor height cannot be negative (" + Shown(d) + ")");
    if (std::fabs(d) > MaxFloorMetres) at.Fail("the number " + Shown(d) + " is outside -1e5 to 1e5 metres");
    return d;
}

// A number written with a fraction or exponent is refused even when its value is whole, as the
// parser stores 5.0 as floating. Both bounds are inclusive. Callers narrow the result straight
// away, so the range passed in must fit the type they cast to.
int64_t WholeNumber(const json& v, const TPlace& at, int64_t lo, int64_t hi) {
    if (!v.is_number_integer()) at.Fail(std::string("expected a whole number, found ") + KindName(v));
    int64_t n = 0;
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        // The parser stores non-negative whole numbers as unsigned. Without this test
        // 18446744073709551615 would turn into -1 in the cast and then pass the range check of
        // Int32.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            at.Fail("the number is too large");
        n = static_cast<int64_t>(u);
    } else {
        n = v.get<int64_t>();
    }
    if (n < lo || n > hi)
        at.Fail(std::to_string(n) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
    return n;
}

int32_t Int32(const json& v, const TPlace& at) {
    return static_cast<int32_t>(
        WholeNumber(v, at, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

uint8_t Byte(const json& v, const TPlace& at) {
    return static_cast<uint8_t>(WholeNumber(v, at, 0, 255));
}

// Colours are written as the unsigned colour value ($FF000005 = 4278190085) or as its signed form.
int32_t ColourValue(const json& v, const TPlace& at) {
    // Narrowing through uint32_t brings both spellings to the same bits: 4278190085 and -16777211
    // both return -16777211.
    return static_cast<int32_t>(
        static_cast<uint32_t>(WholeNumber(v, at, std::numeric_limits<int32_t>::min(), 0xFFFFFFFFll)));
}

bool Boolean(const json& v, const TPlace& at) {
    if (!v.is_boolean()) at.Fail(std::string("expected true or false, found ") + KindName(v));
    return v.get<bool>();
}

// Returns GBK, while the document holds UTF-8, so the result must be converted before it goes back
// into JSON. Plain ASCII is the same in both, which is why Names and the fault modes can compare
// it with literals. The length limit counts UTF-8 bytes and is tested before the conversion.
std::string Text(const json& v, const TPlace& at) {
    if (!v.is_string()) at.Fail(std::string("expected a text, found ") + KindName(v));
    if (v.get_ref<const std::string&>().size() > MaxTextBytes)
        at.Fail("a text of more than " + std::to_string(MaxTextBytes) + " bytes");
    try {
        return Utf8ToGbk(v.get<std::string>());
    } catch (const EModelFileError&) {
        at.Fail("the text has characters the host's code page (GBK) does not have");
    }
}

const json& Array(const json& v, const TPlace& at) {
    if (!v.is_array()) at.Fail(std::string("expected an array, found ") + KindName(v));
    if (v.size() > MaxListItems) at.Fail("a list of more than " + std::to_string(MaxListItems) + " entries");
    return v;
}

int32_t CodeKey(const std::string& key, const TPlace& at) {
    int32_t code = 0;
    if (!vcl::TryStrToInt(key, code)) at.Fail("\"" + key + "\" is not a property code");
    return code;
}

std::set<std::string> Names(const json& v, const TPlace& at, std::initializer_list<const char*> allowed) {
    std::set<std::string> out;
    const json& a = Array(v, at);
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string s = Text(a[i], at.Index(i));
        bool known = false;
        for (const char* k : allowed)
            known = known || s == k;
        if (!known) at.Index(i).Fail("\"" + s + "\" is not one of the names this place accepts");
        out.insert(s);
    }
    return out;
}

TWXPoint Vertex(const json& v, const TPlace& at) {
    const json& a = Array(v, at);
    if (a.size() != 2 && a.size() != 4) at.Fail("a vertex is [x, y] or [x, y, r, kind]");
    TWXPoint p;
    p.X = Number(a[0], at.Index(0));
    p.Y = Number(a[1], at.Index(1));
    if (a.size() == 4) {
        p.R = Number(a[2], at.Index(2));
        // Read with the full int32 range instead of 0 to 5, so that a value such as 9 gets the
        // message about edge kinds and not the general one about ranges. The check below then
        // makes the cast to uint8_t exact.
        const int64_t kind = WholeNumber(a[3], at.Index(3), std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max());
        if (kind < 0 || kind > 5)
            at.Index(3).Fail("kind " + std::to_string(kind) + " is not an edge kind (0 to 5)");
        p.Kind = static_cast<uint8_t>(kind);
        if (p.Kind != 0 && !(p.R > 0)) at.Index(2).Fail("an arc or circle needs a radius above 0");
    }
    return p;
}

// A single vertex bounds an area only as a full circle, so that case is tied to kind 5; two or
// more are accepted whatever their kinds. File order is kept, and Board checks its edge number
// against the count of vertices.
TWXPoly Outline(const json& v, const TPlace& at) {
    const json& a = Array(v, at);
    if (a.empty()) at.Fail("an outline needs at least one vertex");
    TWXPoly poly;
    poly.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        poly.push_back(Vertex(a[i], at.Index(i)));
    if (poly.size() == 1 && poly[0].Kind != 5)
        at.Fail("an outline of one vertex must be a full circle (kind 5)");
    return poly;
}

TWXPolyline PolylineOf(const json& v, const TPlace& at) {
    const json& a = Array(v, at);
    if (a.size() < 2) at.Fail("a polyline needs at least two vertices");
    TWXPolyline line;
    line.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        line.push_back(Vertex(a[i], at.Index(i)));
    return line;
}

TWXLine Segment(const json& v, const TPlace& at) {
    const json& a = Array(v, at);
    if (a.size() != 4 && a.size() != 6) at.Fail("an edge is [sx, sy, ex, ey] or [sx, sy, ex, ey, r, kind]");
    TWXLine s;
    s.StartX = Number(a[0], at.Index(0));
    s.StartY = Number(a[1], at.Index(1));
    s.EndX = Number(a[2], at.Index(2));
    s.EndY = Number(a[3], at.Index(3));
    if (a.size() == 6) {
        s.R = Number(a[4], at.Index(4));
        const int64_t kind = WholeNumber(a[5], at.Index(5), std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max());
        if (kind < 0 || kind > 5)
            at.Index(5).Fail("kind " + std::to_string(kind) + " is not an edge kind (0 to 5)");
        s.Kind = static_cast<uint8_t>(kind);
        if (s.Kind != 0 && !(s.R > 0)) at.Index(4).Fail("an arc or circle needs a radius above 0");
    }
    return s;
}

TWPoint PointOf(const json& v, const TPlace& at) {
    const json& a = Array(v, at);
    if (a.size() != 2) at.Fail("a point is [x, y]");
    return {Number(a[0], at.Index(0)), Number(a[1], at.Index(1))};
}

// Stores each value under its integer code. The reader passed in gets the value and its place, so
// Number, Text, Outline and the others fit as they are. Should two keys give the same code, the
// one later in key order replaces the earlier.
template <class M, class F> void EachCode(const json& v, const TPlace& at, M& out, F read) {
    if (!v.is_object()) at.Fail(std::string("expected an object of property codes, found ") + KindName(v));
    for (auto it = v.begin(); it != v.end(); ++it) {
        const TPlace p = at.Key(it.key());
        out[CodeKey(it.key(), p)] = read(it.value(), p);
    }
}

// Shared by entities and drawing objects. A group left out leaves its map empty. The group decides
// the check: 2.5 is accepted under "float" and refused under "integer", and a "poly" value must be
// a full outline.
TPropValueSet Values(const json& v, const TPlace& at) {
    ExpectObject(v, at, {"float", "integer", "text", "boolean", "poly"});
    TPropValueSet s;
    if (const json* x = Find(v, "float")) EachCode(*x, at.Key("float"), s.Floats, Number);
    if (const json* x = Find(v, "integer")) EachCode(*x, at.Key("integer"), s.Integers, Int32);
    if (const json* x = Find(v, "text")) EachCode(*x, at.Key("text"), s.Texts, Text);
    if (const json* x = Find(v, "boolean")) EachCode(*x, at.Key("boolean"), s.Booleans, Boolean);
    if (const json* x = Find(v, "poly")) EachCode(*x, at.Key("poly"), s.Polys, Outline);
    return s;
}

// The default is returned as given, without a range check, and applies when the key is absent; a
// value that is present but wrong still fails.
double NumberOr(const json& obj, const char* key, const TPlace& at, double def) {
    const json* v = Find(obj, key);
    return v ? Number(*v, at.Key(key)) : def;
}

// Reads what polylines and beams have in common. It does not check for unknown keys, because a
// beam carries "spans" in the same object; a caller must run ExpectObject with its own key list
// first, as both branches in DrawObj do.
TPolylineGeom PolylineGeom(const json& v, const TPlace& at) {
    TPolylineGeom g;
    g.Axis = PolylineOf(Require(v, "axis", at), at.Key("axis"));
    g.Width = NumberOr(v, "width", at, 0);
    g.Offset = NumberOr(v, "offset", at, 0);
    if (const json* o = Find(v, "oblique")) {
        const TPlace p = at.Key("oblique");
        std::vector<TObliquePointData> pts;
        const json& a = Array(*o, p);
        pts.reserve(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            const TPlace q = p.Index(i);
            const json& e = Array(a[i], q);
            if (e.size() != 5) q.Fail("an elevation point is [dist, before, aux1, after, aux2]");
            TObliquePointData d;
            d.Dist = Number(e[0], q.Index(0));
            d.ValueBefore = Number(e[1], q.Index(1));
            d.Aux1 = Number(e[2], q.Index(2));
            d.ValueAfter = Number(e[3], q.Index(3));
            d.Aux2 = Number(e[4], q.Index(4));
            // Equal distances are allowed, so two points may share a place on the axis: 0, 3000,
            // 3000 passes and 0, 3000, 2999 fails at the third. The test compares with the last
            // point stored, so it has to come before the push_back.
            if (!pts.empty() && d.Dist < pts.back().Dist) q.Fail("elevation points must run in axis order");
            pts.push_back(d);
        }
        g.Oblique = std::move(pts);
    }
    return g;
}

TBoardGeom Board(const json& v, const TPlace& at) {
    ExpectObject(v, at, {"outline", "slopeEdge", "slope"});
    TBoardGeom b;
    // The outline is read first because the slope edge is checked against its vertex count. Edges
    // count from 0: four vertices allow 0 to 3, and a written -1 is refused. Leaving the key out
    // skips the check and keeps the value TBoardGeom starts with.
    b.Outline = Outline(Require(v, "outline", at), at.Key("outline"));
    if (const json* e = Find(v, "slopeEdge")) {
        b.SlopeEdge = Int32(*e, at.Key("slopeEdge"));
        if (b.SlopeEdge < 0 || static_cast<size_t>(b.SlopeEdge) >= b.Outline.size())
            at.Key("slopeEdge")
                .Fail("edge " + std::to_string(b.SlopeEdge) + " is not an edge of the outline");
    }
    b.Slope = NumberOr(v, "slope", at, 0);
    return b;
}

const std::initializer_list<const char*> ObjectNilNames = {"GetParent",  "GetEntity", "GetPropValues",
                                                           "GetOblique", "GetSpans",  "GetPoints"};
const std::initializer_list<const char*> InterfaceNames = {
    "IEntDrawObj",  "ILineEDO", "ISectionEDO", "IXJBoardEDO", "IYZBoardEDO", "IFaceEDO",
    "IPolylineEDO", "IBeamEDO", "IHoleEDO",    "IBeamSpans",  "IBeamSpan",   "IObliqueElevIntf"};

// Reads one drawing object by itself. Whether its entity and parent exist and its geometry suits
// the entity type is checked by FloorFields once the whole list is read, as a parent may come
// later in the list. Several kinds of geometry may be present together.
TDrawObjData DrawObj(const json& v, const TPlace& at) {
    ExpectObject(v, at,
                 {"id", "entity", "parent", "dispType", "texts", "values", "hint", "line", "section",
                  "xjBoard", "yzBoard", "face", "polyline", "beam", "hole", "refuse", "nil"});
    TDrawObjData o;
    o.ID = Int32(Require(v, "id", at), at.Key("id"));
    o.EntityID = Int32(Require(v, "entity", at), at.Key("entity"));
    if (const json* x = Find(v, "parent")) o.ParentID = Int32(*x, at.Key("parent"));
    if (const json* x = Find(v, "dispType")) o.DispType = Byte(*x, at.Key("dispType"));
    if (const json* x = Find(v, "texts")) EachCode(*x, at.Key("texts"), o.Texts, Text);
    if (const json* x = Find(v, "values")) o.Values = Values(*x, at.Key("values"));
    if (const json* x = Find(v, "hint")) o.Hint = Text(*x, at.Key("hint"));
    if (const json* x = Find(v, "line")) {
        const TPlace p = at.Key("line");
        ExpectObject(*x, p, {"seg", "width", "offset"});
        TLineGeom g;
        g.Seg = Segment(Require(*x, "seg", p), p.Key("seg"));
        g.Width = NumberOr(*x, "width", p, 0);
        g.Offset = NumberOr(*x, "offset", p, 0);
        o.Line = g;
    }
    if (const json* x = Find(v, "section")) {
        const TPlace p = at.Key("section");
        ExpectObject(*x, p, {"outline", "insert", "angle"});
        TSectionGeom g;
        g.Outline = Outline(Require(*x, "outline", p), p.Key("outline"));
        if (const json* i = Find(*x, "insert")) g.InsertPoint = PointOf(*i, p.Key("insert"));
        g.Angle = NumberOr(*x, "angle", p, 0);
        o.Section = g;
    }
    if (const json* x = Find(v, "xjBoard")) o.XJBoard = Board(*x, at.Key("xjBoard"));
    if (const json* x = Find(v, "yzBoard")) o.YZBoard = Board(*x, at.Key("yzBoard"));
    if (const json* x = Find(v, "face")) {
        const TPlace p = at.Key("face");
        ExpectObject(*x, p, {"outline"});
        o.Face = TFaceGeom{Outline(Require(*x, "outline", p), p.Key("outline"))};
    }
    if (const json* x = Find(v, "polyline")) {
        const TPlace p = at.Key("polyline");
        ExpectObject(*x, p, {"axis", "width", "offset", "oblique"});
        o.Polyline = PolylineGeom(*x, p);
    }
    if (const json* x = Find(v, "beam")) {
        const TPlace p = at.Key("beam");
        ExpectObject(*x, p, {"axis", "width", "offset", "oblique", "spans"});
        TBeamGeom g;
        g.Polyline = PolylineGeom(*x, p);
        if (const json* s = Find(*x, "spans")) {
            const TPlace sp = p.Key("spans");
            ExpectObject(*s, sp, {"flag", "items"});
            TBeamSpansData spans;
            if (const json* f = Find(*s, "flag")) spans.Flag = Boolean(*f, sp.Key("flag"));
            const TPlace ip = sp.Key("items");
            const json& items = Array(Require(*s, "items", sp), ip);
            for (size_t i = 0; i < items.size(); ++i) {
                const TPlace q = ip.Index(i);
                ExpectObject(
                    items[i], q,
                    {"elevation", "build", "width", "startDepth", "endDepth", "startDist", "endDist"});
                TBeamSpanData d;
                const json& it = items[i];
                d.Elevation = NumberOr(it, "elevation", q, 0);
                if (const json* b = Find(it, "build")) d.Build = Int32(*b, q.Key("build"));
                // These five are whole numbers, unlike the beam's own width and offset, so 250.5
                // is refused. They have the int32 range and not the 1e7 limit of Number.
                d.Width = Int32(Require(it, "width", q), q.Key("width"));
                d.StartDepth = Int32(Require(it, "startDepth", q), q.Key("startDepth"));
                d.EndDepth = Int32(Require(it, "endDepth", q), q.Key("endDepth"));
                d.StartDist = Int32(Require(it, "startDist", q), q.Key("startDist"));
                d.EndDist = Int32(Require(it, "endDist", q), q.Key("endDist"));
                if (d.EndDist < d.StartDist) q.Fail("a span ends before it starts");
                spans.Items.push_back(d);
            }
            g.Spans = std::move(spans);
        }
        o.Beam = std::move(g);
    }
    if (const json* x = Find(v, "hole")) {
        const TPlace p = at.Key("hole");
        ExpectObject(*x, p, {"position", "planLine"});
        THoleGeom g;
        g.Position = Number(Require(*x, "position", p), p.Key("position"));
        g.PlanLine = PolylineOf(Require(*x, "planLine", p), p.Key("planLine"));
        o.Hole = g;
    }
    if (const json* x = Find(v, "refuse")) o.Faults.Refused = Names(*x, at.Key("refuse"), InterfaceNames);
    if (const json* x = Find(v, "nil")) o.Faults.NilOuts = Names(*x, at.Key("nil"), ObjectNilNames);
    return o;
}

// The geometry a builder of each entity type reads first; an object of that type must carry one of them.
struct TTypeRule {
    uint8_t Type;
    std::vector<const char*> AnyOf;
};

// Types without a row need no geometry. A type listed here must also pass KnownEntType, since an
// unknown type is refused before the rules are looked at. An object of type 17 with neither of its
// two gets "missing section or face".
const std::vector<TTypeRule>& TypeRules() {
    static const std::vector<TTypeRule> rules = {
        {0, {"line"}},
        {2, {"hole"}},
        {3, {"hole"}},
        {5, {"hole"}},
        {7, {"polyline"}},
        {14, {"section"}},
        {15, {"beam"}},
        {16, {"xjBoard", "yzBoard"}},
        {17, {"section", "face"}},
        {23, {"line"}},
        {24, {"section", "face"}},
        {25, {"face"}},
        {27, {"section"}},
        {28, {"section", "face"}},
        {42, {"line"}},
        {48, {"section"}},
        {60, {"polyline"}},
        {61, {"polyline"}},
        {62, {"polyline"}},
        {67, {"polyline"}},
    };
    return rules;
}

// The entity types the scene knows of: those with a builder and the others it files without one.
bool KnownEntType(int64_t t) {
    // Takes the wide integer so that the test comes before the narrowing to uint8_t: 263 would
    // otherwise turn into 7 and pass. Numbers in the gaps, such as 19 and 33, are refused.
    return (t >= 0 && t <= 18) || (t >= 20 && t <= 32) || t == 34 || t == 40 || t == 42 || t == 48 ||
           t == 60 || t == 61 || t == 62 || t == 67;
}

// Ties the names used in TypeRules to the fields DrawObj fills. A name it does not know counts as
// absent geometry, so a new kind needs a line here before a rule can name it.
bool HasGeometry(const TDrawObjData& o, const std::string& name) {
    if (name == "line") return o.Line.has_value();
    if (name == "section") return o.Section.has_value();
    if (name == "xjBoard") return o.XJBoard.has_value();
    if (name == "yzBoard") return o.YZBoard.has_value();
    if (name == "face") return o.Face.has_value();
    if (name == "polyline") return o.Polyline.has_value();
    if (name == "beam") return o.Beam.has_value();
    return name == "hole" && o.Hole.has_value();
}

// Reads one floor into f, all but its sub-floors, whose list it returns (nullptr when it has none).
const json* FloorFields(const json& v, const TPlace& at, TFloorData& f) {
    ExpectObject(
        v, at,
        {"id", "number", "name", "height", "elevation", "entities", "objects", "subFloors", "refuse", "nil"});
    f.ID = Int32(Require(v, "id", at), at.Key("id"));
    f.NumberText = Text(Require(v, "number", at), at.Key("number"));
    if (const json* x = Find(v, "name")) f.Name = Text(*x, at.Key("name"));
    f.Height = Metres(Require(v, "height", at), at.Key("height"), true);
    f.Elevation = Metres(Require(v, "elevation", at), at.Key("elevation"), false);
    if (const json* x = Find(v, "refuse")) f.Faults.Refused = Names(*x, at.Key("refuse"), {"IFloorInfoEx"});
    if (const json* x = Find(v, "nil"))
        f.Faults.NilOuts = Names(*x, at.Key("nil"), {"GetParent", "GetSubFloor"});

    std::map<int32_t, const TEntityData*> entities;
    if (const json* x = Find(v, "entities")) {
        const TPlace p = at.Key("entities");
        const json& a = Array(*x, p);
        for (size_t i = 0; i < a.size(); ++i) {
            const TPlace q = p.Index(i);
            ExpectObject(a[i], q, {"id", "name", "type", "subKind", "values"});
            TEntityData e;
            e.ID = Int32(Require(a[i], "id", q), q.Key("id"));
            if (const json* n = Find(a[i], "name")) e.Name = Text(*n, q.Key("name"));
            const json& t = Require(a[i], "type", q);
            const int64_t type = WholeNumber(t, q.Key("type"), std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max());
            if (!KnownEntType(type)) q.Key("type").Fail("unknown entity type " + std::to_string(type));
            e.EntType = static_cast<uint8_t>(type);
            if (const json* k = Find(a[i], "subKind")) e.SubKind = Byte(*k, q.Key("subKind"));
            if (const json* s = Find(a[i], "values")) e.Values = Values(*s, q.Key("values"));
            f.Entities.push_back(std::move(e));
        }
        // The map points into f.Entities, so it is filled only once that vector has stopped
        // growing; a later push_back could move the entities and leave the pointers dangling. With
        // no entities the map stays empty and the first drawing object fails.
        for (size_t i = 0; i < f.Entities.size(); ++i)
            if (!entities.emplace(f.Entities[i].ID, &f.Entities[i]).second)
                p.Index(i).Key("id").Fail("entity id " + std::to_string(f.Entities[i].ID) + " is used twice");
    }
    if (const json* x = Find(v, "objects")) {
        const TPlace p = at.Key("objects");
        const json& a = Array(*x, p);
        f.Objects.reserve(a.size());
        for (size_t i = 0; i < a.size(); ++i)
            f.Objects.push_back(DrawObj(a[i], p.Index(i)));
        // Collected over the whole list before any parent is looked up, so an object may name a
        // parent that comes after it. Ids are unique per floor; another floor may use the same
        // ones.
        std::map<int32_t, size_t> ids;
        for (size_t i = 0; i < f.Objects.size(); ++i)
            if (!ids.emplace(f.Objects[i].ID, i).second)
                p.Index(i).Key("id").Fail("drawing object id " + std::to_string(f.Objects[i].ID) +
                                          " is used twice");
        for (size_t i = 0; i < f.Objects.size(); ++i) {
            const TDrawObjData& o = f.Objects[i];
            const TPlace q = p.Index(i);
            auto e = entities.find(o.EntityID);
            if (e == entities.end())
                q.Key("entity").Fail("no entity " + std::to_string(o.EntityID) + " on this floor");
            // -1 stands for no parent. An object cannot name itself, and a parent on another floor
            // counts as missing.
            if (o.ParentID != -1 && (o.ParentID == o.ID || !ids.count(o.ParentID)))
                q.Key("parent").Fail("no other drawing object " + std::to_string(o.ParentID) +
                                     " on this floor");
            // The names of a row are gathered even after one has matched, as the message needs the
            // full choice if none does.
            for (const TTypeRule& r : TypeRules()) {
                if (r.Type != e->second->EntType) continue;
                bool any = false;
                std::string wanted;
                for (const char* g : r.AnyOf) {
                    any = any || HasGeometry(o, g);
                    wanted += (wanted.empty() ? "" : " or ") + std::string(g);
                }
                if (!any)
                    q.Fail("entity type " + std::to_string(r.Type) + " needs its outline or axis: missing " +
                           wanted);
            }
        }
    }
    return Find(v, "subFloors");
}

// Reads a list of floors and their sub-floors, in file order, without recursion: however deep a file
// nests its sub-floors, the reader's stack does not grow with it.
void ReadFloors(const json& Floors, const TPlace& At, std::vector<TFloorData>& Out) {
    // One floor still to be read: its JSON, its place for messages, the slot it goes into and its
    // depth, with 0 for a top floor. Value points into the document, and Into points into a vector
    // already at its final size.
    struct TPending {
        const json* Value;
        TPlace At;
        TFloorData* Into;
        int32_t Depth;
    };
    std::vector<TPending> pending;
    const auto push = [&](const json& list, const TPlace& at, std::vector<TFloorData>& into, int32_t depth) {
        into.resize(list.size()); // never resized again: the pointers below stay valid
        // Pushed backwards because the stack gives back the last one first. With floors A
        // (sub-floors A1, A2) and B, the stack holds B, A; reading A puts A2 and A1 on top, so
        // floors are read in the order A, A1, A2, B.
        for (size_t i = list.size(); i-- > 0;)
            pending.push_back({&list[i], at.Index(i), &into[i], depth});
    };
    push(Floors, At, Out, 0);
    while (!pending.empty()) {
        // Moved out before the pop, because push can make the vector reallocate and a reference to
        // its last entry would not survive.
        TPending p = std::move(pending.back());
        pending.pop_back();
        const json* subs = FloorFields(*p.Value, p.At, *p.Into);
        if (!subs) continue;
        const TPlace sp = p.At.Key("subFloors");
        const json& a = Array(*subs, sp);
        // Depths 0 to 32 are accepted, and a floor at depth 32 may still carry an empty list. The
        // test comes before push, so nothing is queued for a list that goes too deep.
        if (!a.empty() && p.Depth >= MaxSubFloorDepth)
            sp.Fail("sub-floors nested more than " + std::to_string(MaxSubFloorDepth) + " levels deep");
        push(a, sp, p.Into->SubFloors, p.Depth + 1);
    }
}

// One column of a data packet and how to read it from JSON. Colour has an effect on ftInteger
// columns alone, where it widens the range to that of ColourValue. The text in Default is not
// read, just whether there is one, and the value filled in is integer 0, so a default suits
// integer columns.
struct TPacketField {
    const char* Name;
    vcl::TFieldType Type;
    bool Colour;
    const char* Default; // nullptr: required; "0": integer 0
};

vcl::TDataPacket Rows(const json& v, const TPlace& at, vcl::TDataPacket packet,
                      const std::vector<TPacketField>& fields) {
    // The packet arrives as a copy with its columns set, and rows are added to what it holds.
    // Values go in by position, so the field table must have the packet's column order; building
    // the packet with EmptyPacket from the same table gives that.
    const json& a = Array(v, at);
    for (size_t i = 0; i < a.size(); ++i) {
        const TPlace q = at.Index(i);
        if (!a[i].is_object()) q.Fail(std::string("expected an object, found ") + KindName(a[i]));
        for (auto it = a[i].begin(); it != a[i].end(); ++it) {
            bool known = false;
            for (const TPacketField& f : fields)
                known = known || it.key() == f.Name;
            if (!known) q.Fail("unknown key \"" + it.key() + "\"");
        }
        std::vector<vcl::TPacketValue> row;
        for (const TPacketField& f : fields) {
            const json* x = Find(a[i], f.Name);
            if (!x) {
                if (!f.Default) q.Fail(std::string("missing ") + f.Name);
                row.emplace_back(std::in_place_type<int32_t>, 0);
                continue;
            }
            const TPlace fp = q.Key(f.Name);
            // There is no default branch: a column type without a case would add no value, and the
            // values after it would move one column to the left. A new type in a field table needs
            // a case here.
            switch (f.Type) {
            case vcl::TFieldType::ftInteger:
                row.emplace_back(std::in_place_type<int32_t>, f.Colour ? ColourValue(*x, fp) : Int32(*x, fp));
                break;
            case vcl::TFieldType::ftString:
                row.emplace_back(std::in_place_type<std::string>, Text(*x, fp));
                break;
            case vcl::TFieldType::ftBoolean:
                row.emplace_back(std::in_place_type<bool>, Boolean(*x, fp));
                break;
            case vcl::TFieldType::ftFloat:
                row.emplace_back(std::in_place_type<double>, Number(*x, fp));
                break;
            }
        }
        packet.AddRow(std::move(row));
    }
    return packet;
}

using FT = vcl::TFieldType;
// The order here is the column order of packets and rows. Keys are case-sensitive, so "UserID"
// belongs to colours and "UserId" to materials. A user id left out becomes 0; the other columns
// are required. The building's default colours use this table as well.
const std::vector<TPacketField> ColourFields = {{"UserID", FT::ftInteger, false, "0"},
                                                {"EntTypeID", FT::ftInteger, false, nullptr},
                                                {"EDODispType", FT::ftInteger, false, nullptr},
                                                {"Description", FT::ftString, false, nullptr},
                                                {"EntColor", FT::ftInteger, true, nullptr}};
const std::vector<TPacketField> MaterialFields = {{"UserId", FT::ftInteger, false, "0"},
                                                  {"EntId", FT::ftInteger, false, nullptr},
                                                  {"MaterialId", FT::ftInteger, false, nullptr},
                                                  {"ForegroundColor", FT::ftInteger, true, nullptr},
                                                  {"BackgroundColor", FT::ftInteger, true, nullptr},
                                                  {"Slice", FT::ftInteger, false, nullptr},
                                                  {"Visible", FT::ftBoolean, false, nullptr}};
const std::vector<TPacketField> LightFields = {
    {"LightId", FT::ftInteger, false, nullptr},         {"LightName", FT::ftString, false, nullptr},
    {"LightDisplayName", FT::ftString, false, nullptr}, {"LightPosition", FT::ftString, false, nullptr},
    {"LightDirection", FT::ftString, false, nullptr},   {"LightType", FT::ftInteger, false, nullptr},
    {"LightColor", FT::ftInteger, true, nullptr}};

vcl::TDataPacket EmptyPacket(const std::vector<TPacketField>& fields) {
    vcl::TDataPacket p;
    for (const TPacketField& f : fields)
        p.AddField(f.Name, f.Type);
    return p;
}

// Reads both the "userData" part of a model file and a separate user-data file, so the two have
// one format. The packets start with their columns set, and a missing list leaves its packet
// without rows.
TUserData UserDataOf(const json& v, const TPlace& at) {
    ExpectObject(v, at, {"colours", "materials", "lights"});
    TUserData d{EmptyColourPacket(), EmptyMaterialPacket(), EmptyLightPacket()};
    if (const json* x = Find(v, "colours")) d.Colours = Rows(*x, at.Key("colours"), d.Colours, ColourFields);
    if (const json* x = Find(v, "materials"))
        d.Materials = Rows(*x, at.Key("materials"), d.Materials, MaterialFields);
    if (const json* x = Find(v, "lights")) d.Lights = Rows(*x, at.Key("lights"), d.Lights, LightFields);
    return d;
}

// The parser's own tree builder, told to stop at a nesting deeper than the reader accepts and to keep the
// place and reason of a failure instead of raising them without the file's name.
class TModelSax : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    // False turns off the base class's own exceptions. json::sax_parse takes the handler as a
    // template argument, so the functions below are called in place of the base ones of the same
    // name, without a virtual call.
    explicit TModelSax(json& Root) : json_sax_dom_parser(Root, false) {}
    bool start_object(std::size_t n) { return Deeper() && json_sax_dom_parser::start_object(n); }
    bool start_array(std::size_t n) { return Deeper() && json_sax_dom_parser::start_array(n); }
    bool end_object() {
        // Makes FDepth the number of values open at this moment rather than a running total, so
        // siblings do not add up: [[1],[2]] goes 1, 2, 1, 2, 1, 0.
        --FDepth;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --FDepth;
        return json_sax_dom_parser::end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t Byte, const std::string& Token, const Exception& Error) {
        // Error 406 is the library's report for a number a double cannot hold, such as 1e999; the
        // rest are reported as not JSON. Returning false ends the parse, and Parse raises the
        // stored reason with the file name.
        FByte = Byte;
        FWhat = Error.id == 406 ? "the number " + Token + " is out of range" : "not JSON";
        return false;
    }
    // Empty when the text parsed.
    std::string Failure() const {
        return FWhat.empty() ? FWhat : FWhat + " (at byte " + std::to_string(FByte) + ")";
    }

private:
    bool Deeper() {
        if (++FDepth <= MaxNesting) return true;
        FWhat = "values nested more than " + std::to_string(MaxNesting) + " levels deep";
        FByte = 0;
        return false;
    }
    int32_t FDepth = 0;
    std::size_t FByte = 0;
    std::string FWhat;
};

// Turns a text into a document or raises EModelFileError with the source name. The tree is
// returned after a complete parse; a part-built one is dropped. Text left over after the value
// also counts as a failure, as sax_parse is strict unless told otherwise.
json Parse(const std::string& text, const std::string& sourceName) {
    json doc;
    TModelSax sax(doc);
    try {
        if (json::sax_parse(text, &sax) && sax.Failure().empty()) return doc;
    } catch (const json::exception& e) {
        throw EModelFileError(sourceName + ": not JSON: " + e.what());
    }
    throw EModelFileError(sourceName + ": " +
                          (sax.Failure().empty() ? std::string("not JSON") : sax.Failure()));
}

std::string ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EModelFileError(path + ": cannot be opened: " + std::strerror(errno));
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer is about the file that will be
    // read even if the path is changed in between.
    if (::fstat(fd, &st) != 0) throw EModelFileError(path + ": cannot be read: " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw EModelFileError(path + ": is not a file");
    if (static_cast<uint64_t>(st.st_size) > MaxFileBytes)
        throw EModelFileError(path + ": larger than " + std::to_string(MaxFileBytes >> 20) + " MiB");
    std::string text;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        // A signal can interrupt the read before any data comes; that is no fault, so it is tried
        // again. This must come before the general test for a negative result.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EModelFileError(path + ": cannot be read: " + std::strerror(errno));
        if (n == 0) break;
        // Tested again while reading, because a file can grow after fstat. 536870912 bytes pass
        // and one more fails; the test comes before the append, so the text held never goes over
        // the limit.
        if (text.size() + static_cast<size_t>(n) > MaxFileBytes)
            throw EModelFileError(path + ": larger than " + std::to_string(MaxFileBytes >> 20) + " MiB");
        text.append(block, static_cast<size_t>(n));
    }
    return text;
}

} // namespace

std::string Utf8ToGbk(const std::string& text) {
    return Convert(text, CP_GBK, CP_UTF8, "UTF-8");
}
std::string GbkToUtf8(const std::string& text) {
    return Convert(text, CP_UTF8, CP_GBK, "GBK");
}

vcl::TDataPacket EmptyColourPacket() {
    return EmptyPacket(ColourFields);
}
vcl::TDataPacket EmptyMaterialPacket() {
    return EmptyPacket(MaterialFields);
}
vcl::TDataPacket EmptyLightPacket() {
    return EmptyPacket(LightFields);
}

// Uses a stack of its own in place of recursion, filled backwards so that a floor comes before its
// sub-floors and both follow file order. The pointers lead into Floors and its nested lists and
// are void once those lists are resized.
std::vector<const TFloorData*> TBuildingModel::AllFloors() const {
    std::vector<const TFloorData*> out, pending;
    for (size_t i = Floors.size(); i-- > 0;)
        pending.push_back(&Floors[i]);
    while (!pending.empty()) {
        const TFloorData* f = pending.back();
        pending.pop_back();
        out.push_back(f);
        for (size_t i = f->SubFloors.size(); i-- > 0;)
            pending.push_back(&f->SubFloors[i]);
    }
    return out;
}

// Each number picks an entry one level further down: {1, 0} is the first sub-floor of the second
// top floor. A number past the end gives nullptr, and so does an empty path, as no floor was
// picked.
const TFloorData* TBuildingModel::FloorAt(const std::vector<uint32_t>& Path) const {
    const std::vector<TFloorData>* list = &Floors;
    const TFloorData* f = nullptr;
    for (uint32_t i : Path) {
        if (i >= list->size()) return nullptr;
        f = &(*list)[i];
        list = &f->SubFloors;
    }
    return f;
}

const TFloorData* TBuildingModel::FindFloor(int32_t id) const {
    // Each floor's place is kept by position, never by address, so a floor list that changed since can
    // only make a look-up miss and be indexed again.
    auto hit = FFloorIndex.find(id);
    if (hit != FFloorIndex.end())
        if (const TFloorData* f = FloorAt(hit->second); f && f->ID == id) return f;
    // Reached on the first call, for an unknown id and after the floors changed; each time the
    // whole building is walked, so unknown ids are costly. The method is const yet rewrites the
    // index, so threads that share a model must not call it at once.
    FFloorIndex.clear();
    struct TPending {
        const std::vector<TFloorData>* List;
        std::vector<uint32_t> Path;
    };
    std::vector<TPending> pending{{&Floors, {}}};
    while (!pending.empty()) {
        TPending p = std::move(pending.back());
        pending.pop_back();
        for (uint32_t i = 0; i < p.List->size(); ++i) {
            std::vector<uint32_t> path = p.Path;
            path.push_back(i);
            const TFloorData& f = (*p.List)[i];
            // Takes a copy of the path before the next statement moves it on, so the order of the
            // two counts.
            FFloorIndex.emplace(f.ID, path);
            if (!f.SubFloors.empty()) pending.push_back({&f.SubFloors, std::move(path)});
        }
    }
    hit = FFloorIndex.find(id);
    return hit == FFloorIndex.end() ? nullptr : FloorAt(hit->second);
}

const TFloorData* TBuildingModel::ParentOf(const TFloorData* floor) const {
    // The call does two jobs: it brings the index up to date, and comparing addresses makes sure
    // the floor is one of this model's own and not a copy with the same id. Once it passes, at()
    // is certain to find the id.
    if (!floor || FindFloor(floor->ID) != floor) return nullptr;
    std::vector<uint32_t> path = FFloorIndex.at(floor->ID);
    // Dropping the last number gives the parent's place: {1, 0} becomes {1}. A top floor leaves an
    // empty path and has no parent.
    path.pop_back();
    return path.empty() ? nullptr : FloorAt(path);
}

namespace {

// The item with this id in a list whose ids are unique, through an index of positions by id. A position
// is checked against the list before it is trusted; anything else scans the list, and the index is made
// again when the scan shows it out of date (the list grew, shrank or an id changed in place).
template <typename T>
const T* FindById(const std::vector<T>& list, std::unordered_map<int32_t, uint32_t>& index, int32_t id) {
    auto hit = index.find(id);
    if (hit != index.end() && hit->second < list.size() && list[hit->second].ID == id)
        return &list[hit->second];
    const T* found = nullptr;
    for (const T& item : list)
        if (item.ID == id) found = &item;
    // An id missing from the list leaves a current index alone, so asking for it costs a scan but
    // no rebuild. On the first call the index is empty and differs in size from a filled list, so
    // it is made then.
    if (found || hit != index.end() || index.size() != list.size()) {
        index.clear();
        for (uint32_t i = 0; i < list.size(); ++i)
            index.emplace(list[i].ID, i);
    }
    return found;
}

} // namespace

const TDrawObjData* TFloorData::FindObject(int32_t id) const {
    return FindById(Objects, FObjectIndex, id);
}

const TEntityData* TFloorData::FindEntity(int32_t id) const {
    return FindById(Entities, FEntityIndex, id);
}

namespace {

// Takes keys, format and version first, then the floors, since the current floor can be checked
// only against their ids. Packets get their columns before the optional lists are read, so they
// are usable whatever the file leaves out. A fault throws, and no part of the model is returned.
TBuildingModel ParseModelDocument(const json& doc, const std::string& sourceName) {
    const TPlace top(sourceName, "");
    ExpectObject(doc, top,
                 {"format", "version", "currentFloor", "floors", "groups", "defaultColours", "userDataFile",
                  "userData", "faults", "nil"});
    if (const json* f = Find(doc, "format");
        !f || !f->is_string() || f->get<std::string>() != "rebar-host building")
        top.Key("format").Fail("expected \"rebar-host building\"");
    if (WholeNumber(Require(doc, "version", top), top.Key("version"), 0, 1000000) != 1)
        top.Key("version").Fail("only version 1 is read");

    TBuildingModel m;
    m.SourceName = sourceName;
    const TPlace fp = top.Key("floors");
    const json& floors = Array(Require(doc, "floors", top), fp);
    if (floors.empty()) fp.Fail("a building needs at least one floor");
    ReadFloors(floors, fp, m.Floors);
    std::set<int32_t> ids;
    // Ids must be unique over the whole building, sub-floors included, because FindFloor and the
    // current floor go by id alone.
    for (const TFloorData* f : m.AllFloors())
        if (!ids.insert(f->ID).second) fp.Fail("floor id " + std::to_string(f->ID) + " is used twice");
    m.CurrentFloorID = Int32(Require(doc, "currentFloor", top), top.Key("currentFloor"));
    if (!ids.count(m.CurrentFloorID))
        top.Key("currentFloor").Fail("no floor " + std::to_string(m.CurrentFloorID));
    if (const json* x = Find(doc, "nil"))
        m.Faults.NilOuts = Names(*x, top.Key("nil"), {"GetCurrentFloor", "GetItem"});

    if (const json* x = Find(doc, "groups")) {
        const TPlace p = top.Key("groups");
        const json& a = Array(*x, p);
        for (size_t i = 0; i < a.size(); ++i) {
            const TPlace q = p.Index(i);
            ExpectObject(a[i], q, {"name", "types"});
            TEntGroupData g;
            g.Name = Text(Require(a[i], "name", q), q.Key("name"));
            const TPlace tp = q.Key("types");
            const json& types = Array(Require(a[i], "types", q), tp);
            for (size_t k = 0; k < types.size(); ++k) {
                const TPlace e = tp.Index(k);
                const json& pair = Array(types[k], e);
                if (pair.size() != 2) e.Fail("an entry is [entity type, caption]");
                // Bounded to a byte first, so the cast below is exact; KnownEntType then refuses
                // the gaps. A type may appear in more than one group.
                const int64_t t = WholeNumber(pair[0], e.Index(0), 0, 255);
                if (!KnownEntType(t)) e.Index(0).Fail("unknown entity type " + std::to_string(t));
                g.Types.emplace_back(static_cast<uint8_t>(t), Text(pair[1], e.Index(1)));
            }
            m.Groups.push_back(std::move(g));
        }
    }
    m.DefaultColours = EmptyColourPacket();
    if (const json* x = Find(doc, "defaultColours"))
        m.DefaultColours = Rows(*x, top.Key("defaultColours"), m.DefaultColours, ColourFields);
    m.UserData = {EmptyColourPacket(), EmptyMaterialPacket(), EmptyLightPacket()};
    if (const json* x = Find(doc, "userData")) m.UserData = UserDataOf(*x, top.Key("userData"));
    if (const json* x = Find(doc, "userDataFile")) {
        const TPlace p = top.Key("userDataFile");
        if (!x->is_string()) p.Fail("expected a file name");
        // Kept as UTF-8, where Text would have turned it into GBK. Nothing is opened here; the
        // name is just recorded, and "userData" may be given beside it.
        m.UserDataFile = x->get<std::string>();
        // The host writes this file: a model file names one beside itself and nothing else.
        const std::string& n = m.UserDataFile;
        // A zero byte is refused because it would end the name early in a call that takes a C
        // string, so the file opened would not be the one checked. The message quotes at most 255
        // bytes.
        if (n.empty() || n == "." || n == ".." || n.find_first_of("/\\") != std::string::npos ||
            n.find('\0') != std::string::npos || n.size() > 255)
            p.Fail("\"" + n.substr(0, 255) + "\" is not a plain file name beside the model file");
    }
    if (const json* x = Find(doc, "faults")) {
        const TPlace p = top.Key("faults");
        if (!x->is_object()) p.Fail(std::string("expected an object, found ") + KindName(*x));
        static const std::initializer_list<const char*> ops = {
            "GetEDOData",          "GetDef3DEntColor", "Get3DEntMaterial", "Add3DEntMaterial",
            "Update3DEntMaterial", "Get3DLights",      "Add3DLights",      "Update3DLights",
            "GetMaxLightId",       "DeleteLight",      "Get3DEntColor",    "Update3DEntColor"};
        for (auto it = x->begin(); it != x->end(); ++it) {
            const TPlace op = p.Key(it.key());
            bool known = false;
            for (const char* o : ops)
                known = known || it.key() == o;
            if (!known) op.Fail("not a data-server operation the host serves");
            const json& a = Array(it.value(), op);
            for (size_t i = 0; i < a.size(); ++i) {
                const TPlace q = op.Index(i);
                ExpectObject(a[i], q, {"mode", "code", "text", "floor"});
                TCallFault c;
                const std::string mode = Text(Require(a[i], "mode", q), q.Key("mode"));
                // The refusal has to stand before the plain "false" branch, which would otherwise
                // take it. rfind with position 0 tests for the prefix, so "false" is accepted for
                // DeleteLight and refused for Get3DLights, with GetEDOData as the exception among
                // the Get names.
                if (mode == "fail")
                    c.Mode = TCallFault::cfFail;
                else if (mode == "false" && it.key().rfind("Get", 0) == 0 && it.key() != "GetEDOData")
                    q.Key("mode").Fail(it.key() + " answers no Boolean: only \"fail\" applies");
                else if (mode == "false")
                    c.Mode = TCallFault::cfFalse;
                else
                    q.Key("mode").Fail("expected \"fail\" or \"false\"");
                c.Code = static_cast<int32_t>(0x80004005u); // unspecified failure
                if (const json* cd = Find(a[i], "code")) {
                    // Used for its range: a code may be written as 2147500037 or as -2147467259
                    // and gives the same value. Failure codes are negative as int32_t, so 0 and
                    // above are refused.
                    c.Code = ColourValue(*cd, q.Key("code"));
                    if (c.Code >= 0) q.Key("code").Fail("a failure code has its severity bit set");
                }
                if (const json* t = Find(a[i], "text")) c.Text = Text(*t, q.Key("text"));
                if (const json* fl = Find(a[i], "floor")) {
                    if (it.key() != "GetEDOData") q.Key("floor").Fail("only GetEDOData is told per floor");
                    c.Floor = Int32(*fl, q.Key("floor"));
                }
                m.CallFaults[it.key()].push_back(c);
            }
        }
    }
    return m;
}

} // namespace

TBuildingModel ParseBuildingModel(const std::string& utf8Text, const std::string& sourceName) {
    try {
        return ParseModelDocument(Parse(utf8Text, sourceName), sourceName);
    } catch (const json::exception& e) {
        // Every value is checked before it is taken, so this is a fault of the reader; still the caller
        // learns which file it met.
        throw EModelFileError(sourceName + ": " + e.what());
    }
}

TBuildingModel ReadBuildingModel(const std::string& path) {
    TBuildingModel m = ParseBuildingModel(ReadFile(path), path);
    m.SourcePath = path;
    return m;
}

TUserData ParseUserData(const std::string& utf8Text, const std::string& sourceName) {
    const json doc = Parse(utf8Text, sourceName);
    try {
        return UserDataOf(doc, TPlace(sourceName, ""));
    } catch (const json::exception& e) {
        throw EModelFileError(sourceName + ": " + e.what());
    }
}

TUserData ReadUserDataFile(const std::string& path) {
    return ParseUserData(ReadFile(path), path);
}

namespace {

// The reverse of Rows. Deleted rows are left out and the status of the others is not written, so
// on the next read they are ordinary rows. Colours go out in signed form, such as -16777211, which
// ColourValue accepts.
json RowsJson(const vcl::TDataPacket& p) {
    json rows = json::array();
    for (const vcl::TPacketRow& r : p.Rows) {
        if (r.Status == vcl::TUpdateStatus::usDeleted) continue;
        json row = json::object();
        for (size_t i = 0; i < p.Fields.size() && i < r.Values.size(); ++i) {
            const vcl::TPacketValue& v = r.Values[i];
            const std::string& name = p.Fields[i].Name;
            // get_if gives a pointer just for the alternative the value holds. A value of none of
            // these four kinds writes no key, and Rows would then refuse the row if that column is
            // required.
            if (auto* n = std::get_if<int32_t>(&v))
                row[name] = *n;
            else if (auto* s = std::get_if<std::string>(&v))
                row[name] = GbkToUtf8(*s);
            else if (auto* b = std::get_if<bool>(&v))
                row[name] = *b;
            else if (auto* d = std::get_if<double>(&v))
                row[name] = *d;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

// Writes the three lists even when empty, under the keys UserDataOf reads. The library's dump
// throws on text that is not UTF-8, which is why RowsJson converts from GBK first.
std::string UserDataText(const TUserData& data) {
    json doc = json::object();
    doc["colours"] = RowsJson(data.Colours);
    doc["materials"] = RowsJson(data.Materials);
    doc["lights"] = RowsJson(data.Lights);
    return doc.dump(2) + '\n';
}

void WriteUserDataFile(const std::string& path, const TUserData& data) {
    std::string error;
    // The whole text is made before ReplaceFile is called, so a text that cannot be converted
    // raises before the file is touched.
    if (!hostfiles::ReplaceFile(path, UserDataText(data), error)) throw EModelFileError(error);
}

} // namespace rebarhost
