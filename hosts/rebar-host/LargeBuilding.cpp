// The large building is written in the model-file form and read back through the model reader: the
// generator cannot make a model that a file could not hold, and the reader's checks vouch for it.
#include "hosts/rebar-host/LargeBuilding.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "rebarscope/model/PropCodes.h"

namespace rebarhost {

using nlohmann::json;
namespace EntType = rebarscope::EntType;
namespace PropCode = rebarscope::PropCode;

namespace {

// This unit compiles with GBK literals; the model file is UTF-8.
std::string U8(const char8_t* Text) {
    // The u8 prefix fixes the literal's bytes as UTF-8 whatever charset the unit is compiled with,
    // and the cast takes those bytes over unchanged. A plain literal would put GBK bytes into the
    // JSON, and dump() throws on text that is not valid UTF-8.
    return reinterpret_cast<const char*>(Text);
}

// A bay of the grid, in millimetres, and the drawing objects each bay holds on every floor.
constexpr int32_t BayX = 6000;
// The slab, wall and raft offsets in the two bay functions are written for a bay of 6000 by 4500.
// A change here has to be carried through to them by hand.
constexpr int32_t BayY = 4500;
// Both bay functions add 12 objects: a storey bay one of each kind, a foundation bay a footing,
// two strips, a cap, five piles, an outline footing, a raft and a sump. GridFor divides by this
// number, so a bay that added fewer would push the last bays beyond the grid's final axis.
constexpr int32_t BayObjects = 12;
// Storeys are 3 m high from elevation 0 up; the foundation floor lies 1 m below.
constexpr int32_t StoreyHeight = 3000;
// Serves both as the depth of the foundation floor below zero and as its height, so that its top
// meets the first storey at elevation 0.
constexpr int32_t FoundationHeight = 1000;

// One entity per element kind on each floor (the axes have one each, numbered from 1).
enum TEntityId : int32_t {
    // The numbering starts high enough to stay clear of the axis entities. The largest floor,
    // 999999 elements, gives 83334 bays and a grid of 289 by 289, hence 580 axes with ids 1 to
    // 580.
    eColumn = 1001,
    eBeam,
    eSecondaryBeam,
    eSlab,
    eSlopedSlab,
    eSlopedSlabAcross,
    eSlabHole,
    eWall,
    eWindow,
    eDoor,
    eWallHole,
    eEmbeddedBeam,
    eLinkBeam,
    eRingBeam,
    eFooting,
    eOutlineFooting,
    eStripFooting,
    ePileCap,
    eRoundPile,
    eSquarePile,
    eRaft,
    eSump,
};

// Counts of bays along x and y. A grid of Nx by Ny bays has Nx + 1 and Ny + 1 axes, and its outer
// size is in millimetres.
struct TGrid {
    int32_t Nx = 1, Ny = 1;
    int32_t Width() const { return Nx * BayX; }
    int32_t Depth() const { return Ny * BayY; }
};

// A near-square grid with room for the elements of a floor, axes not counted.
TGrid GridFor(int32_t Elements) {
    // Rounds up to whole bays: 13 elements give (13 + 11) / 12 = 2 bays. The sum is taken in 64
    // bits so that adding to a large count cannot overflow.
    const int64_t bays = (int64_t{Elements} + BayObjects - 1) / BayObjects;
    TGrid g;
    // The rounded square root keeps the plan near square. For 60 elements there are 5 bays, the
    // root is 2.24 and Nx becomes 2.
    g.Nx = std::max<int32_t>(1, static_cast<int32_t>(std::llround(std::sqrt(static_cast<double>(bays)))));
    // Rounding up makes Nx * Ny at least the number of bays: 5 bays at Nx = 2 give (5 + 1) / 2 = 3
    // rows, one place to spare.
    g.Ny = static_cast<int32_t>(std::max<int64_t>(1, (bays + g.Nx - 1) / g.Nx));
    return g;
}

json Pt(double X, double Y) {
    return json::array({X, Y});
}

// Four corners in turn from (X0, Y0), first along x. The first corner is not repeated at the end.
json Rect(double X0, double Y0, double X1, double Y1) {
    return json::array({Pt(X0, Y0), Pt(X1, Y0), Pt(X1, Y1), Pt(X0, Y1)});
}

// Half is half the side, so 250 gives a square of 500 mm about the centre.
json Square(double Cx, double Cy, double Half) {
    return Rect(Cx - Half, Cy - Half, Cx + Half, Cy + Half);
}

// Elevation points of a straight axis of the given length, the same value along it.
json Level(double Length, double Value) {
    // Two points, at 0 and at Length, with Value in second and fourth place. That is the order in
    // which the host fills a TKObqP: distance, value before, auxiliary, value after, auxiliary.
    // Equal values before and after mean no step at the point.
    return json::array({json::array({0, Value, 0, Value, 0}), json::array({Length, Value, 0, Value, 0})});
}

// Values under "texts" are strings, so numbers go in as plain digits without a unit.
std::string Mm(int32_t V) {
    return std::to_string(V);
}

// Letters for the axes across the grid: A..Z, AA, AB ...
std::string AxisLetters(int32_t Index) {
    // Counts in base 26 without a zero digit, which is why 1 is taken off before each division.
    // Index 25 gives n = 26, the letter Z, and then 25 / 26 = 0 ends the loop. Index 26 gives n =
    // 27, the letter A, then n = 1 and another A, so AA. Letters come out last first and are
    // therefore inserted at the front.
    std::string s;
    for (int32_t n = Index + 1; n > 0; n = (n - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
    return s;
}

// The objects of one floor, ids numbered from the floor's base. Once the floor is full every further
// object is dropped, so an opening or a sump never outlives its host.
class TFloorWriter {
public:
    // BaseId is the id of the first object accepted, and Limit is the number of objects the floor
    // takes, axes included.
    TFloorWriter(int32_t BaseId, int32_t Limit) : FNextId(BaseId), FLimit(Limit) {}

    // Counts objects, not entities. Objects are not removed while the floor is written, so once
    // this is true it stays true.
    bool Full() const { return static_cast<int32_t>(Objects.size()) >= FLimit; }
    // The id given, -1 when the floor was full.
    int32_t Add(int32_t Entity, json Obj, int32_t Parent = -1) {
        // A refused object uses up no id, so the ids of a floor run without gaps from its base.
        // The -1 returned equals the default for Parent, but a child that received it cannot slip
        // in without its host: the floor that refused the host is still full and refuses the child
        // as well.
        if (Full()) return -1;
        const int32_t id = FNextId++;
        Obj["id"] = id;
        Obj["entity"] = Entity;
        if (Parent != -1) Obj["parent"] = Parent;
        Objects.push_back(std::move(Obj));
        return id;
    }
    // Entities do not count against the limit, so a small floor may list entities that no object
    // uses. A sub-kind of 0 and absent values are left out of the JSON rather than written as 0 or
    // null.
    void Entity(int32_t Id, const std::string& Name, uint8_t Type, uint8_t SubKind = 0, json Values = {}) {
        json e = {{"id", Id}, {"name", Name}, {"type", Type}};
        if (SubKind) e["subKind"] = SubKind;
        if (!Values.is_null()) e["values"] = std::move(Values);
        Entities.push_back(std::move(e));
    }

    // Both lists start as arrays, not as null, so that an empty one is still written as []. Floor
    // moves them out when the floor is done.
    json Entities = json::array();
    json Objects = json::array();

private:
    // The id the next accepted object receives. It only goes up.
    int32_t FNextId;
    int32_t FLimit;
};

// Adds the grid lines of both directions, numbered ones first. They use up part of the floor's
// limit although GridFor leaves them out of its sum, so the bays get what is left. In a building
// of 12 elements per floor, 4 axes leave room for 8 objects of the single bay.
void AddAxes(TFloorWriter& W, const TGrid& G) {
    const int32_t overhang = 1500;
    // One counter runs through both loops, so the lettered axes continue the ids of the numbered
    // ones.
    int32_t entity = 1;
    // Inclusive bound: Nx bays lie between Nx + 1 lines.
    for (int32_t i = 0; i <= G.Nx; ++i, ++entity) {
        const double x = double(i) * BayX;
        W.Entity(entity, U8(u8"轴线") + std::to_string(i + 1), EntType::Axis);
        // The line reaches past the outermost crossing axes by the overhang at both ends, from y =
        // -1500 to the grid's depth plus 1500.
        W.Add(entity, {{"line", {{"seg", {x, -overhang, x, G.Depth() + overhang}}, {"width", 1}}}});
    }
    for (int32_t j = 0; j <= G.Ny; ++j, ++entity) {
        const double y = double(j) * BayY;
        W.Entity(entity, U8(u8"轴线") + AxisLetters(j), EntType::Axis);
        W.Add(entity, {{"line", {{"seg", {-overhang, y, G.Width() + overhang, y}}, {"width", 1}}}});
    }
}

// JSON keys are strings, so each property code becomes its decimal text. If a code is given twice,
// the later text wins. Starting from an object keeps an empty list as {} instead of null.
json Texts(std::initializer_list<std::pair<int32_t, std::string>> Items) {
    json t = json::object();
    for (const auto& [code, text] : Items)
        t[std::to_string(code)] = text;
    return t;
}

json Beam(double X0, double Y0, double X1, double Y1, int32_t Width, int32_t Depth, int32_t Top) {
    // The span's end distance is a whole number of millimetres, so the axis length is rounded. A
    // beam across one bay in x gives 6000.
    const auto length = static_cast<int32_t>(std::lround(std::hypot(X1 - X0, Y1 - Y0)));
    // One span covers the whole beam, with the same depth at its start and end.
    json span = {{"elevation", Top},  {"build", 1},     {"width", Width},   {"startDepth", Depth},
                 {"endDepth", Depth}, {"startDist", 0}, {"endDist", length}};
    // The depth goes in twice, as property text and in the span, and Top likewise in the span and
    // in the oblique levels. Both places come from the same arguments and so cannot drift apart.
    return {{"texts", Texts({{PropCode::BeamDepth, Mm(Depth)}})},
            {"beam",
             {{"axis", {Pt(X0, Y0), Pt(X1, Y1)}},
              {"width", Width},
              {"spans", {{"flag", false}, {"items", {span}}}},
              {"oblique", Level(length, Top)}}}};
}

// A window, door or wall hole of a straight wall, Centre along the wall from its start.
json Opening(double WallX0, double WallY, double Centre, int32_t Width, int32_t Height, int32_t Sill) {
    // The opening is stored twice: as a position along the wall and as its plan line on the wall's
    // axis. A centre of 1000 and a width of 1000 give a line from 500 to 1500 from the wall's
    // start. Dividing by 2.0 keeps the half millimetre of an odd width.
    json o = {{"hole",
               {{"position", Centre},
                {"planLine",
                 {Pt(WallX0 + Centre - Width / 2.0, WallY), Pt(WallX0 + Centre + Width / 2.0, WallY)}}}}};
    o["texts"] = Texts({{PropCode::OpeningWidth, Mm(Width)}, {PropCode::OpeningHeight, Mm(Height)}});
    // A negative sill means that the sill text is left out altogether, which is how the door asks
    // for none. A sill of 0 would still be written.
    if (Sill >= 0) o["texts"][std::to_string(PropCode::OpeningSill)] = Mm(Sill);
    return o;
}

// One bay of a storey: columns, beams, slabs and walls with their openings, from Bottom up one storey.
void AddStoreyBay(TFloorWriter& W, int32_t Bay, double X0, double Y0, int32_t Bottom) {
    // The top of this storey is the bottom of the next one, so beams and slabs sit at 3000 for the
    // storey that starts at 0.
    const int32_t top = Bottom + StoreyHeight;
    // The column stands on the bay's corner at (X0, Y0). The other three corners belong to
    // neighbouring bays, so no column is placed twice.
    W.Add(
        eColumn,
        {{"texts", Texts({{PropCode::ColumnHeight, Mm(StoreyHeight)}, {PropCode::ColumnBottom, Mm(Bottom)}})},
         {"section", {{"outline", Square(X0, Y0, 250)}}}});
    // The two beams leave that same corner along x and along y. The opposite edges come from the
    // next bays, again without doubles.
    W.Add(eBeam, Beam(X0, Y0, X0 + BayX, Y0, 250, 600, top));
    W.Add(eSecondaryBeam, Beam(X0, Y0, X0, Y0 + BayY, 200, 400, top));

    // Most slabs are flat; every seventh slopes one way and the next but one the other way.
    json slab = {{"texts", Texts({{PropCode::SlabThickness, "120"}, {PropCode::SlabTop, Mm(top)}})}};
    int32_t slabEntity = eSlab;
    const json outline = Rect(X0, Y0, X0 + BayX, Y0 + BayY);
    // Bays 3, 10, 17 and so on get a yzBoard with slope 0.2. The others get an xjBoard, with slope
    // 0.3 at bays 5, 12, 19 and so on and 0 elsewhere. A floor therefore needs room for at least
    // four bays before a sloped slab appears.
    if (Bay % 7 == 3) {
        slabEntity = eSlopedSlabAcross;
        slab["yzBoard"] = {{"outline", outline}, {"slopeEdge", 1}, {"slope", 0.2}};
    } else {
        if (Bay % 7 == 5) slabEntity = eSlopedSlab;
        // The test for remainder 5 is repeated here and must agree with the one that chose the
        // entity, or a sloped slab would be filed under the flat one.
        slab["xjBoard"] = {{"outline", outline}, {"slopeEdge", 0}, {"slope", Bay % 7 == 5 ? 0.3 : 0.0}};
    }
    // The id is kept because the slab hole below names the slab as its parent.
    const int32_t slabId = W.Add(slabEntity, slab);
    // A hole of 800 by 800, inside the slab and south of the wall's line.
    W.Add(eSlabHole, {{"section", {{"outline", Rect(X0 + 4200, Y0 + 800, X0 + 5000, Y0 + 1600)}}}}, slabId);

    // The wall runs along the bay's middle; its openings keep clear of each other and of its ends.
    const double wx0 = X0 + 600, wy = Y0 + 2250, wallLength = 4800;
    // The wall is 4800 long and centred in the 6000 of the bay, 600 from either end. Its level
    // value is the storey height and not the absolute top that the beams use, so it is the same on
    // every storey while the bottom text changes.
    const int32_t wallId = W.Add(eWall, {{"texts", Texts({{PropCode::WallBottom, Mm(Bottom)}})},
                                         {"polyline",
                                          {{"axis", {Pt(wx0, wy), Pt(wx0 + wallLength, wy)}},
                                           {"width", 200},
                                           {"oblique", Level(wallLength, StoreyHeight)}}}});
    // Along the wall the window takes 500 to 1500, the door 1950 to 2850 and the wall hole 3500 to
    // 4100, all within 0 to 4800. Keep these ranges apart when changing a centre or a width.
    W.Add(eWindow, Opening(wx0, wy, 1000, 1000, 1500, 900), wallId);
    json door = Opening(wx0, wy, 2400, 900, 2100, -1);
    door["texts"][std::to_string(PropCode::DoorBottom)] = "";
    W.Add(eDoor, door, wallId);
    W.Add(eWallHole, Opening(wx0, wy, 3800, 600, 600, 1200), wallId);
    // Runs the full length of the wall on the same axis, with the wall as parent, and carries no
    // oblique levels of its own.
    W.Add(eEmbeddedBeam,
          {{"texts", Texts({{PropCode::EmbeddedBeamDepth, "400"}})},
           {"polyline", {{"axis", {Pt(wx0, wy), Pt(wx0 + wallLength, wy)}}, {"width", 200}}}},
          wallId);

    // Across the bay's north half, clear of the wall: a link beam and a ring beam.
    const double ny0 = Y0 + 2400, ny1 = Y0 + BayY, across = ny1 - ny0;
    // Starts 150 mm north of the wall's axis and runs 2100 mm to the bay's far edge. Unlike the
    // wall it takes the absolute top of the storey as its level.
    W.Add(eLinkBeam, {{"texts", Texts({{PropCode::BeamDepth, "500"}})},
                      {"polyline",
                       {{"axis", {Pt(X0 + 3000, ny0), Pt(X0 + 3000, ny1)}},
                        {"width", 200},
                        {"oblique", Level(across, top)}}}});
    // Parallel to the link beam, 1500 mm further along x.
    W.Add(eRingBeam, {{"texts", Texts({{PropCode::BeamDepth, "240"}})},
                      {"polyline",
                       {{"axis", {Pt(X0 + 4500, ny0), Pt(X0 + 4500, ny1)}},
                        {"width", 200},
                        {"oblique", Level(across, top)}}}});
}

void AddFoundationBay(TFloorWriter& W, double X0, double Y0, int32_t Bottom) {
    // Footings, strip footings and pile caps read their bottom under the same code.
    static_assert(PropCode::IsolatedFootingBottom == PropCode::StripFootingBottom &&
                  PropCode::StripFootingBottom == PropCode::PileCapBottom);
    // One set of texts serves four kinds of element. The assertion above covers the codes that
    // this rests on, so a change that made them differ stops the build instead of writing a bottom
    // under the wrong code.
    const json atBottom = Texts({{PropCode::IsolatedFootingBottom, Mm(Bottom)}});
    // 2000 mm square about the grid corner. It reaches 1000 mm into the bay, and the strip
    // footings and the raft are placed to suit.
    W.Add(eFooting,
          {{"texts", atBottom},
           {"values",
            {{"integer", {{std::to_string(PropCode::IsolatedFootingShapeInteger), 1}}},
             {"text", {{std::to_string(PropCode::IsolatedFootingParamsText), "2000;2000;1000;1000;300;200"}}},
             {"boolean", {{std::to_string(PropCode::IsolatedFootingAtFloorBool), false}}}}},
           {"section", {{"outline", Square(X0, Y0, 1000)}}}});
    const json strip = {{"float", {{std::to_string(PropCode::StripFootingHeightFloat), 500}}}};
    // Runs from the edge of this corner's footing to the edge of the next one, X0 + 1000 to X0 +
    // 5000.
    W.Add(eStripFooting, {{"texts", atBottom},
                          {"values", strip},
                          {"line", {{"seg", {X0 + 1000, Y0, X0 + BayX - 1000, Y0}}, {"width", 800}}}});
    // The same along y, from Y0 + 1000 to Y0 + 3500.
    W.Add(eStripFooting, {{"texts", atBottom},
                          {"values", strip},
                          {"line", {{"seg", {X0, Y0 + 1000, X0, Y0 + BayY - 1000}}, {"width", 800}}}});

    // A pile cap with five piles under it, round and square in turn.
    const double cx = X0 + 3000, cy = Y0 + 1500;
    // A cap of 1600 mm square in the bay's south half. The piles below sit at most 500 from its
    // centre and are 300 wide, so they end 650 out and stay inside the 800.
    W.Add(ePileCap, {{"texts", atBottom},
                     {"values", {{"float", {{std::to_string(PropCode::PileCapHeightFloat), 800}}}}},
                     {"section", {{"outline", Square(cx, cy, 800)}}}});
    const int32_t pileTop = Bottom + 800;
    // The centre first, then the four corners in turn.
    const double offsets[5][2] = {{0, 0}, {-500, -500}, {500, -500}, {500, 500}, {-500, 500}};
    for (int32_t k = 0; k < 5; ++k) {
        const double px = cx + offsets[k][0], py = cy + offsets[k][1];
        // Indices 0, 2 and 4 are round and 1 and 3 square, so a cap has three round piles and two
        // square ones.
        if (k % 2 == 0) {
            W.Add(eRoundPile, {{"texts", Texts({{PropCode::PileKind, "43"},
                                                {PropCode::PileTop, Mm(pileTop)},
                                                {PropCode::PileParams, "300;8000;500"}})},
                               {"section", {{"outline", Square(px, py, 150)}, {"insert", Pt(px, py)}}}});
        } else {
            // The square pile carries its section twice: as a polygon of 300 by 300 starting at
            // its own origin, and as an outline at its place in the plan.
            W.Add(
                eSquarePile,
                {{"texts", Texts({{PropCode::PileKind, "42"},
                                  {PropCode::PileTop, Mm(pileTop)},
                                  {PropCode::PileParams, "300;300;8000;500"}})},
                 {"values", {{"poly", {{std::to_string(PropCode::PileSectionPoly), Rect(0, 0, 300, 300)}}}}},
                 {"section", {{"outline", Square(px, py, 150)}, {"insert", Pt(px, py)}}}});
        }
    }
    // Of the same entity type as the footing on the grid corner, but with another sub-kind, a face
    // instead of a section, and the at-floor flag set.
    W.Add(eOutlineFooting, {{"texts", atBottom},
                            {"values",
                             {{"float", {{std::to_string(PropCode::IsolatedFootingHeightFloat), 600}}},
                              {"boolean", {{std::to_string(PropCode::IsolatedFootingAtFloorBool), true}}}}},
                            {"face", {{"outline", Rect(X0 + 4400, Y0 + 1800, X0 + 5400, Y0 + 2600)}}}});
    // From 1200 to 4800 in x, which leaves 200 mm to the footings of the bays beyond, since those
    // reach to 1000 and start again at 5000. The id is kept for the sump.
    const int32_t raft = W.Add(
        eRaft, {{"texts", Texts({{PropCode::RaftBottom, Mm(Bottom)}, {PropCode::RaftThickness, "500"}})},
                {"face", {{"outline", Rect(X0 + 1200, Y0 + 3000, X0 + 4800, Y0 + 4000)}}}});
    W.Add(eSump, {{"section", {{"outline", Rect(X0 + 2600, Y0 + 3200, X0 + 3400, Y0 + 3800)}}}}, raft);
}

// Every storey lists this whole set before its bays are written, even if the floor fills up before
// some kinds get an object. Beam and slab types cover several entities that differ by id and name.
void AddStoreyEntities(TFloorWriter& W) {
    W.Entity(eColumn, "KZ1", EntType::Column);
    W.Entity(eBeam, "KL1", EntType::Beam);
    W.Entity(eSecondaryBeam, "L1", EntType::Beam);
    W.Entity(eSlab, "B1", EntType::Slab);
    W.Entity(eSlopedSlab, "PB1", EntType::Slab);
    W.Entity(eSlopedSlabAcross, "PB2", EntType::Slab);
    W.Entity(eSlabHole, "DK1", EntType::SlabHole);
    W.Entity(eWall, "Q1", EntType::Wall);
    W.Entity(eWindow, "C1", EntType::Window);
    W.Entity(eDoor, "M1", EntType::Door, 0, {{"float", {{std::to_string(PropCode::DoorBottomFloat), 0}}}});
    W.Entity(eWallHole, "D1", EntType::WallHole);
    W.Entity(eEmbeddedBeam, "AL1", EntType::EmbeddedBeam);
    W.Entity(eLinkBeam, "LL1", EntType::LinkBeam);
    W.Entity(eRingBeam, "QL1", EntType::RingBeam);
}

// The two footing entities share one type and are told apart by their sub-kind, 1 and 3.
void AddFoundationEntities(TFloorWriter& W) {
    W.Entity(eFooting, "DJ1", EntType::IsolatedFooting, 1);
    W.Entity(eOutlineFooting, "DJ-F", EntType::IsolatedFooting, 3);
    W.Entity(eStripFooting, "TJ1", EntType::StripFooting);
    W.Entity(ePileCap, "CT1", EntType::PileCap);
    W.Entity(eRoundPile, "ZH43", EntType::Pile);
    W.Entity(eSquarePile, "ZH42", EntType::Pile);
    W.Entity(eRaft, "FB1", EntType::Raft);
    W.Entity(eSump, "JSK1", EntType::Sump);
}

// One row of the colour table. The display type is 0 except for the background, which passes 1.
json Colour(uint8_t Type, const char8_t* Description, int64_t Value, int32_t DispType = 0) {
    return {{"EntTypeID", Type},
            {"EDODispType", DispType},
            {"Description", U8(Description)},
            {"EntColor", Value}};
}

// Used twice in the document, as the building's defaults and as the user's starting colours, so
// that a new building opens with the two equal.
json DefaultColours() {
    return json::array({
        Colour(EntType::Column, u8"柱", 255),
        Colour(EntType::Beam, u8"梁", 65280),
        Colour(EntType::Slab, u8"板", 12632256),
        Colour(EntType::SlabHole, u8"板洞", 8421504),
        Colour(EntType::Wall, u8"墙", 16711680),
        Colour(EntType::Door, u8"门", 65535),
        Colour(EntType::Window, u8"窗", 16776960),
        Colour(EntType::WallHole, u8"墙洞", 4210752),
        Colour(EntType::LinkBeam, u8"连梁", 32768),
        Colour(EntType::EmbeddedBeam, u8"暗梁", 8388608),
        Colour(EntType::RingBeam, u8"圈梁", 32896),
        Colour(EntType::Axis, u8"轴线", 255),
        Colour(EntType::StripFooting, u8"条形基础", 8421376),
        Colour(EntType::IsolatedFooting, u8"独立基础", 8388736),
        Colour(EntType::Raft, u8"筏板基础", 6316128),
        Colour(EntType::Pile, u8"桩", 16512),
        Colour(EntType::PileCap, u8"承台", 4227072),
        Colour(EntType::Sump, u8"集水坑", 4194432),
        Colour(EntType::Background, u8"背景", 0, 1),
    });
}

// The order here is the order of the nodes in the entity-type tree. Each drawn type stands in one
// group, and the background, which has a colour but no objects, in none.
json Groups() {
    auto group = [](const char8_t* Name, std::initializer_list<std::pair<uint8_t, const char8_t*>> Types) {
        json types = json::array();
        for (const auto& [t, caption] : Types)
            types.push_back(json::array({t, U8(caption)}));
        return json{{"name", U8(Name)}, {"types", types}};
    };
    return json::array({
        group(u8"主体", {{EntType::Column, u8"柱"},
                         {EntType::Beam, u8"梁"},
                         {EntType::Slab, u8"板"},
                         {EntType::SlabHole, u8"板洞"},
                         {EntType::Wall, u8"墙"},
                         {EntType::LinkBeam, u8"连梁"},
                         {EntType::EmbeddedBeam, u8"暗梁"},
                         {EntType::RingBeam, u8"圈梁"}}),
        group(u8"门窗洞",
              {{EntType::Door, u8"门"}, {EntType::Window, u8"窗"}, {EntType::WallHole, u8"墙洞"}}),
        group(u8"基础", {{EntType::StripFooting, u8"条形基础"},
                         {EntType::IsolatedFooting, u8"独立基础"},
                         {EntType::Raft, u8"筏板基础"},
                         {EntType::Pile, u8"桩"},
                         {EntType::PileCap, u8"承台"},
                         {EntType::Sump, u8"集水坑"}}),
        group(u8"其它", {{EntType::Axis, u8"轴线"}}),
    });
}

// A floor's ids start at (Index + 1) * 1000000 + 1. With at most 999999 objects the foundation
// uses up to 1999999 and the next floor begins at 2000001. The last id of floor 2000 is
// 2000999999, still below the 32-bit limit of 2147483647.
json Floor(int32_t Index, const TLargeBuildingSize& Size, const TGrid& G) {
    // Ids are unique over the whole building, not only per floor.
    TFloorWriter w((Index + 1) * 1000000 + 1, Size.ElementsPerFloor);
    // Axes go first so that even the smallest floor has some. If they alone reach the limit, the
    // loop over the bays does not run.
    AddAxes(w, G);
    const bool foundation = Index == 0;
    // Index 0 lies at -1000, index 1 at 0 and index 2 at 3000.
    const int32_t bottom = foundation ? -FoundationHeight : (Index - 1) * StoreyHeight;
    if (foundation)
        AddFoundationEntities(w);
    else
        AddStoreyEntities(w);
    // The loop has no bay count of its own: every bay adds objects until the writer is full. The
    // grid has a place for each bay, because GridFor reckoned with the whole limit while the axes
    // have already used part of it.
    for (int32_t bay = 0; !w.Full(); ++bay) {
        // Bays fill row by row along x. With Nx = 3, bay 4 is column 1 of row 1 and starts at
        // (6000, 4500).
        const double x0 = double(bay % G.Nx) * BayX, y0 = double(bay / G.Nx) * BayY;
        if (foundation)
            AddFoundationBay(w, x0, y0, bottom);
        else
            AddStoreyBay(w, bay, x0, y0, bottom);
    }
    // The id counts from 1 and the number text from 0, so the foundation is id 1 with number "0".
    // Height and elevation are written in metres, whereas the geometry of the objects stays in
    // millimetres.
    return {{"id", Index + 1},
            {"number", std::to_string(Index)},
            {"name", foundation ? U8(u8"基础层") : U8(u8"第") + std::to_string(Index) + U8(u8"层")},
            {"height", (foundation ? FoundationHeight : StoreyHeight) / 1000.0},
            {"elevation", bottom / 1000.0},
            {"entities", std::move(w.Entities)},
            {"objects", std::move(w.Objects)}};
}

} // namespace

// The size is checked before anything is built. MakeLargeBuilding and WriteLargeBuilding both pass
// through here and so refuse the same sizes with the same exception.
std::string LargeBuildingText(const TLargeBuildingSize& Size) {
    if (Size.Floors < 1 || Size.Floors > MaxLargeBuildingFloors)
        throw std::invalid_argument("a large building has 1 to " + std::to_string(MaxLargeBuildingFloors) +
                                    " floors, not " + std::to_string(Size.Floors));
    if (Size.ElementsPerFloor < 1 || Size.ElementsPerFloor > MaxLargeBuildingElementsPerFloor)
        throw std::invalid_argument("a large building has 1 to " +
                                    std::to_string(MaxLargeBuildingElementsPerFloor) +
                                    " elements per floor, not " + std::to_string(Size.ElementsPerFloor));
    // One grid for the whole building, so that axes and columns of all floors stand above each
    // other.
    const TGrid grid = GridFor(Size.ElementsPerFloor);
    json floors = json::array();
    for (int32_t i = 0; i < Size.Floors; ++i)
        floors.push_back(Floor(i, Size, grid));
    // The current floor is given by id: 2, the first storey, when there is one, else 1, the
    // foundation.
    json doc = {{"format", "rebar-host building"},
                {"version", 1},
                {"currentFloor", Size.Floors > 1 ? 2 : 1},
                {"floors", std::move(floors)},
                {"groups", Groups()},
                {"defaultColours", DefaultColours()},
                {"userData",
                 {{"colours", DefaultColours()},
                  {"materials", json::array()},
                  {"lights", json::array({{{"LightId", 1},
                                           {"LightName", "LightOrigin"},
                                           {"LightDisplayName", U8(u8"原始光源")},
                                           {"LightPosition", "0,0,100"},
                                           {"LightDirection", "0,0,-1"},
                                           {"LightType", 1},
                                           {"LightColor", 0}}})}}}};
    return doc.dump();
}

// Takes the way through the text on purpose, so a building in memory has gone through the same
// parser as one from a file. The second argument is a label such as "large building 3x60".
TBuildingModel MakeLargeBuilding(const TLargeBuildingSize& Size) {
    return ParseBuildingModel(LargeBuildingText(Size), "large building " + std::to_string(Size.Floors) + "x" +
                                                           std::to_string(Size.ElementsPerFloor));
}

void WriteLargeBuilding(const std::string& Path, const TLargeBuildingSize& Size) {
    // The text is made before the file is opened, so a refused size leaves an existing file as it
    // was.
    const std::string text = LargeBuildingText(Size);
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so the test after it sees a failed open, a failed write and a
    // failed flush alike. Testing before the close could miss a full disk.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + Path);
}

} // namespace rebarhost
