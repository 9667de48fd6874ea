// The sample host's building model held in memory: floors, their entities and drawing objects with values,
// outlines and geometry, the user's colours, materials and lights, and the failures the host is told to
// show. ReadBuildingModel fills it from a model file (JSON, described in README.md) and checks it whole.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/vcl/DataPacket.h"
#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/CoordTypes.h"

namespace rebarhost {

using rebarscope::TWPoint;
using rebarscope::TWRect;
using rebarscope::TWXLine;
using rebarscope::TWXPoint;
using rebarscope::TWXPoly;
using rebarscope::TWXPolyline;

// A model file that cannot be read, or whose contents contradict each other. The message names the file
// and the place in it ("building.json: floors[2].objects[0].section.outline[1]: ...").
class EModelFileError : public vcl::Exception {
public:
    using vcl::Exception::Exception;
};

// An optional part of a drawing object, kept apart from it: an object has one or two of its many parts, and
// a building holds a hundred thousand objects. Copies copy the part.
template <class T> class THeld {
public:
    THeld() = default;
    THeld(const T& value) : FPart(std::make_unique<T>(value)) {}
    THeld(T&& value) : FPart(std::make_unique<T>(std::move(value))) {}
    THeld(const THeld& other) : FPart(other.FPart ? std::make_unique<T>(*other.FPart) : nullptr) {}
    THeld(THeld&&) noexcept = default;
    THeld& operator=(const THeld& other) {
        if (this != &other) FPart = other.FPart ? std::make_unique<T>(*other.FPart) : nullptr;
        return *this;
    }
    THeld& operator=(THeld&&) noexcept = default;
    THeld& operator=(T value) {
        FPart = std::make_unique<T>(std::move(value));
        return *this;
    }
    void reset() { FPart.reset(); }
    bool has_value() const { return FPart != nullptr; }
    explicit operator bool() const { return FPart != nullptr; }
    T& operator*() { return *FPart; }
    const T& operator*() const { return *FPart; }
    T* operator->() { return FPart.get(); }
    const T* operator->() const { return FPart.get(); }

private:
    std::unique_ptr<T> FPart;
};

// A map or set that most of a building's hundred thousand objects leave empty: an empty one takes one
// pointer, where an empty standard map takes six. Reading an empty one reads an empty container; writing
// makes one.
template <class C> class TSparse {
public:
    using value_type = typename C::value_type;
    using const_iterator = typename C::const_iterator;
    using iterator = const_iterator;

    TSparse() = default;
    TSparse(C items) { *this = std::move(items); }
    TSparse& operator=(C items) {
        if (items.empty())
            FItems.reset();
        else
            FItems = std::move(items);
        return *this;
    }

    const C& Items() const { return FItems ? *FItems : Empty(); }
    const_iterator begin() const { return Items().begin(); }
    const_iterator end() const { return Items().end(); }
    template <class K> const_iterator find(const K& key) const { return Items().find(key); }
    template <class K> size_t count(const K& key) const { return Items().count(key); }
    template <class K> const auto& at(const K& key) const { return Items().at(key); }
    size_t size() const { return Items().size(); }
    bool empty() const { return Items().empty(); }
    bool operator==(const TSparse& other) const { return Items() == other.Items(); }

    C& Edit() {
        if (!FItems) FItems = C{};
        return *FItems;
    }
    template <class K> auto& operator[](const K& key) { return Edit()[key]; }
    template <class... A> auto insert(A&&... args) { return Edit().insert(std::forward<A>(args)...); }
    void clear() { FItems.reset(); }

private:
    static const C& Empty() {
        static const C empty;
        return empty;
    }
    THeld<C> FItems;
};

// A map of a few entries kept as one sorted array: an object's one to three property codes then take one
// block between them, where a standard map takes a node of its own for each.
template <class K, class V> class TFlatMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    TFlatMap() = default;
    TFlatMap(std::initializer_list<value_type> items) {
        for (const value_type& item : items)
            insert(item);
    }

    const_iterator begin() const { return FItems.begin(); }
    const_iterator end() const { return FItems.end(); }
    size_t size() const { return FItems.size(); }
    bool empty() const { return FItems.empty(); }
    const_iterator find(const K& key) const {
        const auto at = Lower(key);
        return at != FItems.end() && at->first == key ? at : FItems.end();
    }
    size_t count(const K& key) const { return find(key) != end() ? 1 : 0; }
    const V& at(const K& key) const {
        const auto it = find(key);
        if (it == end()) throw std::out_of_range("no entry of this key");
        return it->second;
    }
    V& operator[](const K& key) { return insert({key, V{}}).first->second; }
    // As a map's insert: an entry already under the key is kept.
    std::pair<iterator, bool> insert(value_type item) {
        const auto at = FItems.begin() + (Lower(item.first) - FItems.cbegin());
        if (at != FItems.end() && at->first == item.first) return {at, false};
        return {FItems.insert(at, std::move(item)), true};
    }
    bool operator==(const TFlatMap&) const = default;

private:
    const_iterator Lower(const K& key) const {
        return std::lower_bound(FItems.begin(), FItems.end(), key,
                                [](const value_type& item, const K& k) { return item.first < k; });
    }
    std::vector<value_type> FItems;
};

// Typed property values addressed by property code.
struct TPropValueSet {
    TSparse<TFlatMap<int32_t, double>> Floats;
    TSparse<TFlatMap<int32_t, int32_t>> Integers;
    TSparse<TFlatMap<int32_t, std::string>> Texts;
    TSparse<TFlatMap<int32_t, bool>> Booleans;
    TSparse<TFlatMap<int32_t, TWXPoly>> Polys;
};

// One elevation point along a wall's or beam's axis, in millimetres.
struct TObliquePointData {
    double Dist = 0;
    double ValueBefore = 0;
    double Aux1 = 0;
    double ValueAfter = 0;
    double Aux2 = 0;
};

struct TLineGeom {
    TWXLine Seg;
    double Width = 0;
    double Offset = 0;
};

struct TSectionGeom {
    TWXPoly Outline;
    TWPoint InsertPoint;
    double Angle = 0;
};

// Both inclined slab kinds.
struct TBoardGeom {
    TWXPoly Outline;
    int32_t SlopeEdge = 0;
    double Slope = 0;
};

struct TFaceGeom {
    TWXPoly Outline;
};

struct TPolylineGeom {
    TWXPolyline Axis;
    double Width = 0;
    double Offset = 0;
    // No value: the object answers no oblique-elevation interface (a nil out).
    std::optional<std::vector<TObliquePointData>> Oblique;
};

struct TBeamSpanData {
    double Elevation = 0;
    int32_t Build = 1;
    int32_t Width = 0;
    int32_t StartDepth = 0;
    int32_t EndDepth = 0;
    int32_t StartDist = 0;
    int32_t EndDist = 0;
};

struct TBeamSpansData {
    bool Flag = false;
    std::vector<TBeamSpanData> Items;
};

struct TBeamGeom {
    TPolylineGeom Polyline;
    std::optional<TBeamSpansData> Spans; // no value: GetSpans answers nil
};

struct THoleGeom {
    double Position = 0;
    TWXPolyline PlanLine;
};

// Operations told to answer nil for their interface out, and interfaces told to be refused.
struct TObjectFaults {
    TSparse<std::set<std::string>> NilOuts; // operation names, e.g. "GetParent", "GetEntity", "GetOblique"
    TSparse<std::set<std::string>> Refused; // interface names, e.g. "IHoleEDO", "IFloorInfoEx"
};

struct TEntityData {
    int32_t ID = 0;
    std::string Name;
    uint8_t EntType = 0;
    uint8_t SubKind = 0;
    TPropValueSet Values;
};

struct TDrawObjData {
    int32_t ID = 0;
    int32_t ParentID = -1;
    int32_t EntityID = 0;
    uint8_t DispType = 0;
    TSparse<TFlatMap<int32_t, std::string>> Texts;
    TPropValueSet Values;
    THeld<std::string> Hint; // no value: the host makes one from the entity name and the id
    THeld<TLineGeom> Line;
    THeld<TSectionGeom> Section;
    THeld<TBoardGeom> XJBoard;
    THeld<TBoardGeom> YZBoard;
    THeld<TFaceGeom> Face;
    THeld<TPolylineGeom> Polyline;
    THeld<TBeamGeom> Beam;
    THeld<THoleGeom> Hole;
    TObjectFaults Faults;
};

struct TFloorData {
    int32_t ID = 0;
    std::string NumberText;
    std::string Name;
    double Height = 0;    // metres
    double Elevation = 0; // metres
    std::vector<TEntityData> Entities;
    std::vector<TDrawObjData> Objects;
    std::vector<TFloorData> SubFloors;
    TObjectFaults Faults;

    // The drawing object or entity with this id, found through an index by id that is made again when
    // a look-up finds the lists changed since; nullptr when there is none.
    const TDrawObjData* FindObject(int32_t id) const;
    const TEntityData* FindEntity(int32_t id) const;

private:
    mutable std::unordered_map<int32_t, uint32_t> FObjectIndex, FEntityIndex;
};

// One entity group of the host's dictionary: a caption and the entity types under it.
struct TEntGroupData {
    std::string Name;
    std::vector<std::pair<uint8_t, std::string>> Types;
};

// How a data-server call is told to end: as usual, with a failure code and text, or answering False.
struct TCallFault {
    enum TMode { cfNone, cfFail, cfFalse };
    TMode Mode = cfNone;
    int32_t Code = 0;             // failure code (an HRESULT with the severity bit set)
    std::string Text;             // the server's error text (GBK)
    std::optional<int32_t> Floor; // GetEDOData only: just this floor
};

struct TUserData {
    vcl::TDataPacket Colours;
    vcl::TDataPacket Materials;
    vcl::TDataPacket Lights;
};

struct TBuildingModel {
    std::string SourceName; // file name used in messages
    std::string SourcePath; // the file read, empty when parsed from text
    std::vector<TFloorData> Floors;
    int32_t CurrentFloorID = 0;
    std::vector<TEntGroupData> Groups;
    vcl::TDataPacket DefaultColours;
    TUserData UserData;       // what the user-data file starts with when it does not exist yet
    std::string UserDataFile; // as given in the model file (relative to it), may be empty
    std::map<std::string, std::vector<TCallFault>> CallFaults; // by operation name
    TObjectFaults Faults;                                      // of the floor list ("GetCurrentFloor")

    // Every floor, sub-floors after their parent, in file order.
    std::vector<const TFloorData*> AllFloors() const;
    // The floor with this id, found through an index of the floors by id (made again when the floor
    // lists have changed since).
    const TFloorData* FindFloor(int32_t id) const;
    // The floor that holds this one among its sub-floors; nullptr for a top floor or one not in the model.
    const TFloorData* ParentOf(const TFloorData* floor) const;

private:
    // The floor at this place: an index into Floors, then into each SubFloors on the way down; nullptr
    // when there is none.
    const TFloorData* FloorAt(const std::vector<uint32_t>& Path) const;
    mutable std::unordered_map<int32_t, std::vector<uint32_t>> FFloorIndex;
};

// The empty packets of the user data, with the fields the viewer reads.
vcl::TDataPacket EmptyColourPacket();
vcl::TDataPacket EmptyMaterialPacket();
vcl::TDataPacket EmptyLightPacket();

// Reads and checks a model file. Raises EModelFileError naming the place of the first fault.
TBuildingModel ReadBuildingModel(const std::string& path);
// The same from text; SourceName stands for the file in messages.
TBuildingModel ParseBuildingModel(const std::string& utf8Text, const std::string& sourceName);

// User data in its file form (JSON, texts UTF-8) and back. The file is replaced in full or not at all;
// a write that fails raises EModelFileError naming the file and the reason, the old file left as it was.
TUserData ReadUserDataFile(const std::string& path);
void WriteUserDataFile(const std::string& path, const TUserData& data);
// The same from and to text; SourceName stands for the file in messages.
TUserData ParseUserData(const std::string& utf8Text, const std::string& sourceName);
std::string UserDataText(const TUserData& data);

// Host texts are GBK; files are UTF-8. Bytes that are not text of the source raise EModelFileError.
std::string Utf8ToGbk(const std::string& text);
std::string GbkToUtf8(const std::string& text);

} // namespace rebarhost
