// Expansion of the host's floor list into storey records, their order, elevations and groups.
#include "rebarscope/model/Floors3D.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "rebarscope/geometry/TextUtils.h"
#include "rebarscope/model/StandardFloor.h"

namespace rebarscope {

namespace {

const std::string RangeMark = "～";

// A range wider than this is no building: refusing it keeps a mistyped number text from filling memory.
constexpr int64_t MaxStoreysPerRange = 10000;

// Stand-in number of the foundation floor while sorting, so that it sorts before every basement.
constexpr int32_t FoundationSortKey = -2147483647;

// Position of the first "～" in Text, stepping over double-byte characters so that the mark never matches
// across two of them; npos when there is none.
size_t FindRangeMark(const std::string& Text) {
    for (size_t i = 0; i < Text.size();) {
        if (Text.compare(i, RangeMark.size(), RangeMark) == 0) return i;
        i += vcl::IsLeadByte(Text[i]) && i + 1 < Text.size() ? 2 : 1;
    }
    return std::string::npos;
}

struct TStorey {
    int32_t FloorNo;
    std::string Name;
};

std::string StoreyName(const std::string& Number) {
    return "第" + Number + "层";
}

// The storeys of "A～B": none when B < A.
void AppendRange(const std::string& Text, size_t Mark, std::vector<TStorey>& Out) {
    const int64_t A = StrToIntOrZero(Text.substr(0, Mark));
    const int64_t B = StrToIntOrZero(Text.substr(Mark + RangeMark.size()));
    if (B - A + 1 > MaxStoreysPerRange) throw vcl::Exception("楼层编号范围过大: " + Text);
    for (int64_t N = A; N <= B; ++N)
        Out.push_back({static_cast<int32_t>(N), StoreyName(vcl::IntToStr(N))});
}

enum class TTextKind { Single, Range, List };

TTextKind KindOf(const std::string& Text) {
    if (Text.find(',') != std::string::npos) return TTextKind::List;
    if (FindRangeMark(Text) != std::string::npos) return TTextKind::Range;
    return TTextKind::Single;
}

// The storeys a range or list text stands for, in the order it names them.
std::vector<TStorey> ExpandGroupText(const std::string& Text) {
    std::vector<TStorey> out;
    if (KindOf(Text) == TTextKind::Range) {
        AppendRange(Text, FindRangeMark(Text), out);
        return out;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = Text.find(',', start);
        const std::string item =
            vcl::Trim(Text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (const size_t mark = FindRangeMark(item); mark != std::string::npos)
            AppendRange(item, mark, out);
        else
            out.push_back({StrToIntOrZero(item), StoreyName(item)});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

} // namespace

std::vector<int32_t> ExpandFloorNumbers(const std::string& NumberText) {
    if (KindOf(NumberText) == TTextKind::Single) return {StrToIntOrZero(NumberText)};
    std::vector<int32_t> numbers;
    for (const TStorey& s : ExpandGroupText(NumberText))
        numbers.push_back(s.FloorNo);
    return numbers;
}

T3DFloors::T3DFloors(ComPtr<IFloors> Floors) : HostFloors(std::move(Floors)) {
    Load(HostFloors);
}

void T3DFloors::Load(ComPtr<IFloors> Floors) {
    if (!WholeBuildingStdFloors)
        throw vcl::Exception("the standard-floor table does not exist: the library is not initialised");
    HostFloors = Floors;
    FloorArray.clear();
    // A second load on the same object must not append its members to the groups of the first.
    StdFloorList.clear();
    WholeBuildingStdFloors->Clear();
    int32_t groupCounter = 0;

    const int32_t count = Floors->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IFloorInfo> floor;
        Floors->GetItem(i, floor);
        if (!floor) continue;
        Expand(floor, groupCounter);
        ComPtr<IFloorInfoEx> ex;
        if (!win32::Supports(floor, ex)) continue;
        const int32_t subCount = ex->GetSubFloorCount();
        for (int32_t j = 0; j < subCount; ++j) {
            ComPtr<IFloorInfo> sub;
            ex->GetSubFloor(j, sub);
            if (sub) Expand(sub, groupCounter);
        }
    }
    Sort();
    ComputeElevations();
    WholeBuildingStdFloors->UpdateRepresentatives();
}

void T3DFloors::Expand(const ComPtr<IFloorInfo>& Floor, int32_t& GroupCounter) {
    std::string text;
    Floor->GetNumberText(text);
    ComPtr<IFloorInfo> parent;
    Floor->GetParent(parent);

    T3DFloorInfo base;
    base.ID = Floor->GetID();
    base.Height = Floor->GetHeight();
    base.GivenElevation = Floor->GetElevation();
    base.Elevation = base.GivenElevation;
    base.IsSubFloor = static_cast<bool>(parent);

    if (KindOf(text) == TTextKind::Single) {
        if (parent) {
            // A sub-floor shares its parent's storey: the first one the parent's text names (a range or
            // list parent would otherwise put it on the foundation floor).
            std::string parentText;
            parent->GetNumberText(parentText);
            const std::vector<int32_t> numbers = ExpandFloorNumbers(parentText);
            base.FloorNo = numbers.empty() ? 0 : numbers.front();
        } else {
            base.FloorNo = StrToIntOrZero(text);
        }
        Floor->GetName(base.Name);
        FloorArray.push_back(std::move(base));
        return;
    }

    ++GroupCounter;
    const std::vector<TStorey> storeys = ExpandGroupText(text);
    TStdFloors* group = nullptr;
    for (const TStorey& s : storeys) {
        T3DFloorInfo r = base;
        r.FloorNo = s.FloorNo;
        r.Name = s.Name;
        r.NumberText = text;
        r.StdGroupKey = GroupCounter;
        r.InStdGroup = true;
        FloorArray.push_back(std::move(r));
        if (!group) group = WholeBuildingStdFloors->AddGroup(s.FloorNo, 0);
        group->AddMember(s.FloorNo, 0);
    }
}

void T3DFloors::Sort() {
    const size_t n = FloorArray.size();
    if (n < 2) return;
    for (T3DFloorInfo& r : FloorArray)
        if (r.FloorNo == 0) {
            r.FloorNo = FoundationSortKey;
            break;
        }
    // The exchanges are made on the numbers and places alone, then the records are moved once: the same
    // order, without a pass over the whole records for every place of a building of many storeys.
    std::vector<std::pair<int32_t, size_t>> keys(n);
    for (size_t k = 0; k < n; ++k)
        keys[k] = {FloorArray[k].FloorNo, k};
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (keys[j].first < keys[i].first) std::swap(keys[i], keys[j]);
    T3DFloorArray sorted;
    sorted.reserve(n);
    for (const auto& [number, from] : keys)
        sorted.push_back(std::move(FloorArray[from]));
    FloorArray = std::move(sorted);
    for (T3DFloorInfo& r : FloorArray)
        if (r.FloorNo == FoundationSortKey) {
            r.FloorNo = 0;
            break;
        }
}

void T3DFloors::ComputeElevations() {
    if (FloorArray.empty()) return;
    T3DFloorInfo& first = FloorArray.front();
    const double base = first.GivenElevation;
    double sum = first.Height;
    first.Elevation = first.GivenElevation;
    if (TSimpleFloor* m = WholeBuildingStdFloors->FindMember(first.FloorNo)) m->Elevation = first.Elevation;

    for (size_t i = 1; i < FloorArray.size(); ++i) {
        T3DFloorInfo& r = FloorArray[i];
        // Sub-floors stand where the host puts them and take no room in the stack.
        if (r.IsSubFloor) continue;
        r.Elevation = base + sum;
        sum += r.Height;
        if (r.InStdGroup) {
            T3DStdFloor* g = FindOrAddStdFloor(r.StdGroupKey);
            g->Members.push_back(r);
            g->Name = r.NumberText;
        }
        if (TSimpleFloor* m = WholeBuildingStdFloors->FindMember(r.FloorNo)) m->Elevation = r.Elevation;
    }
}

int32_t T3DFloors::GetCurrentFloor(T3DFloorArray& Floors, std::string& Caption) const {
    ComPtr<IFloorInfo> current;
    HostFloors->GetCurrentFloor(current);
    // A host without a current floor has none of our records current.
    if (!current) return -1;
    const double elevation = current->GetElevation();
    for (size_t i = 0; i < FloorArray.size(); ++i) {
        const T3DFloorInfo& r = FloorArray[i];
        if (std::fabs(r.GivenElevation - elevation) > 1e-5) continue;
        for (const auto& g : StdFloorList)
            for (const T3DFloorInfo& m : g->Members)
                if (m.FloorNo == r.FloorNo) {
                    Floors = g->Members;
                    Caption = "显示楼层: 第 " + g->Name + " 层";
                    return static_cast<int32_t>(i);
                }
        Floors = {r};
        Caption = "显示楼层: 第 " + vcl::IntToStr(r.FloorNo) + " 层";
        return static_cast<int32_t>(i);
    }
    return -1;
}

T3DStdFloor* T3DFloors::FindOrAddStdFloor(int32_t Key) {
    for (const auto& g : StdFloorList)
        if (g->Key == Key) return g.get();
    StdFloorList.push_back(std::make_unique<T3DStdFloor>());
    StdFloorList.back()->Key = Key;
    return StdFloorList.back().get();
}

} // namespace rebarscope
