// Cost of building a large generated building into the 3D scene through the scene container, and of
// merely reading the same drawing objects through the host interfaces: elements per second, and for the
// build the peak of live heap bytes per element over the bytes live before it (this program counts the
// allocations made through operator new while SceneBuild runs) and the bytes the finished scene keeps.
//
// Run from the repository root after building the default preset:
//   build/default/bench/building_bench
//   build/default/bench/building_bench --benchmark_filter=HostRead
// The 100k-element build runs once; the buildings are generated, and the scenes torn down, outside the
// timed region. A build includes making every object's geometry (what the extent, the camera fit and the
// drawing share). BuildAgainstRead takes the best of three reads and builds of 10k and 100k elements in one
// go, so that the ratios compare figures of one moment on a loaded machine. ManyStoreys reads and builds
// 1,250 to 10,000 storeys of one column each and fits the growth of its time (BigO), which is to be linear.
// HostProgramPeakResident runs the sample host's picture program on a generated 100k-element building and
// on a one-element one and reports the peak resident set the system counted for each (ru_maxrss). Per
// element it gives the whole peak over 100k and the marginal cost, the 100k run less the one-element run
// over 100k (what the program, its libraries and the GL take whatever the building is left out): the
// 4 KB an element the program is held to is read on the marginal figure.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/SceneBuild.h"
#include "hosts/rebar-host/LargeBuilding.h"
#include "hosts/rebar-host/picture/BuildingScene.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/EdoGeometryIntf.h"
#include "rebarscope/model/PropCodes.h"

// --- Live heap bytes: every operator new and delete of the program passes here. ---
// Counting costs every allocation an update of one shared counter, which the scene build's helper threads
// fight over; a build allocates far more than a read, so the timed comparisons would mostly measure the
// counting. Only SceneBuild, which reports heap figures, counts. Each block carries what it was counted
// for, so a block made while nothing was counted is never taken off the count.

namespace {

std::atomic<bool> Counting{false};
std::atomic<int64_t> LiveBytes{0};
std::atomic<int64_t> PeakBytes{0};

// Just before each block: the bytes counted for it (0: not counted) and where malloc's block starts.
struct alignas(16) TBlockHeader {
    uint64_t CountedBytes;
    uint64_t Lead;
};

void* Allocate(std::size_t Size, std::size_t Align) {
    const std::size_t lead = std::max(sizeof(TBlockHeader), Align);
    void* raw = nullptr;
    if (Align <= alignof(std::max_align_t))
        raw = std::malloc(lead + Size);
    else if (posix_memalign(&raw, Align, lead + Size) != 0)
        raw = nullptr;
    if (!raw) return nullptr;
    std::byte* at = static_cast<std::byte*>(raw) + lead;
    TBlockHeader* header = reinterpret_cast<TBlockHeader*>(at) - 1;
    header->Lead = lead;
    header->CountedBytes = 0;
    if (Counting.load(std::memory_order_relaxed)) {
        // What the caller may use of the block, as malloc_usable_size answers it for a block of its own.
        header->CountedBytes = malloc_usable_size(raw) - lead;
        const int64_t bytes = int64_t(header->CountedBytes);
        const int64_t now = LiveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
        int64_t peak = PeakBytes.load(std::memory_order_relaxed);
        while (now > peak && !PeakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    return at;
}

void* Counted(void* P) {
    if (!P) throw std::bad_alloc();
    return P;
}

void Uncounted(void* P) noexcept {
    if (!P) return;
    const TBlockHeader* header = static_cast<const TBlockHeader*>(P) - 1;
    if (header->CountedBytes != 0)
        LiveBytes.fetch_sub(int64_t(header->CountedBytes), std::memory_order_relaxed);
    std::free(static_cast<std::byte*>(P) - header->Lead);
}

constexpr std::size_t Plain = alignof(std::max_align_t);

} // namespace

void* operator new(std::size_t Size) {
    return Counted(Allocate(Size, Plain));
}
void* operator new[](std::size_t Size) {
    return Counted(Allocate(Size, Plain));
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
    return Allocate(Size, Plain);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
    return Allocate(Size, Plain);
}
void* operator new(std::size_t Size, std::align_val_t Align) {
    return Counted(Allocate(Size, static_cast<std::size_t>(Align)));
}
void* operator new[](std::size_t Size, std::align_val_t Align) {
    return Counted(Allocate(Size, static_cast<std::size_t>(Align)));
}
void operator delete(void* P) noexcept {
    Uncounted(P);
}
void operator delete[](void* P) noexcept {
    Uncounted(P);
}
void operator delete(void* P, std::size_t) noexcept {
    Uncounted(P);
}
void operator delete[](void* P, std::size_t) noexcept {
    Uncounted(P);
}
void operator delete(void* P, std::align_val_t) noexcept {
    Uncounted(P);
}
void operator delete[](void* P, std::align_val_t) noexcept {
    Uncounted(P);
}
void operator delete(void* P, std::size_t, std::align_val_t) noexcept {
    Uncounted(P);
}
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept {
    Uncounted(P);
}

namespace {

using rebarhost::TBuildingModel;
using rebarhost::TBuildingScene;
using rebarhost::TLargeBuildingSize;
using rebarhost::TRebarHost;
using rebarscope::ComPtr;
using namespace rebarscope;

TLargeBuildingSize SizeOf(const benchmark::State& State) {
    return {static_cast<int32_t>(State.range(0)), static_cast<int32_t>(State.range(1))};
}

// One model per size for the whole program: generating 100k elements costs seconds.
const TBuildingModel& ModelOf(const TLargeBuildingSize& Size) {
    static std::map<std::pair<int32_t, int32_t>, TBuildingModel> models;
    auto [it, added] = models.try_emplace({Size.Floors, Size.ElementsPerFloor});
    if (added) it->second = rebarhost::MakeLargeBuilding(Size);
    return it->second;
}

void SceneBuild(benchmark::State& State) {
    const TLargeBuildingSize size = SizeOf(State);
    const TBuildingModel& model = ModelOf(size);
    const double elements = double(size.Floors) * size.ElementsPerFloor;
    int64_t peak = 0, retained = 0, built = 0;
    Counting.store(true);
    for (auto _ : State) {
        State.PauseTiming();
        auto scene = std::make_unique<TBuildingScene>(std::make_unique<TRebarHost>(model));
        const int64_t before = LiveBytes.load();
        PeakBytes.store(before);
        State.ResumeTiming();
        const bool ok = BuildWithGeometry(*scene);
        State.PauseTiming();
        peak = std::max(peak, PeakBytes.load() - before);
        retained = LiveBytes.load() - before;
        built = 0;
        T3DFloorObjects& objects = *scene->Container().FloorObjects;
        for (int32_t f = 0; f < objects.GetCount(); ++f)
            for (int t = 0; t <= 255; ++t)
                if (T3DObjects* list = objects.GetObjects(objects.GetFloorNo(f), uint8_t(t)))
                    built += list->GetCount();
        if (!ok || !scene->Close().empty())
            State.SkipWithError("the building did not build or tear down cleanly");
        scene.reset();
        State.ResumeTiming();
    }
    Counting.store(false);
    State.counters["elements"] = elements;
    State.counters["scene_objects"] = double(built);
    State.counters["elements_per_s"] =
        benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate);
    State.counters["peak_bytes_per_element"] = double(peak) / elements;
    State.counters["retained_bytes_per_element"] = double(retained) / elements;
}

// The property texts each builder reads, by entity type.
const std::vector<int32_t>& CodesOf(uint8_t Type) {
    static const std::map<uint8_t, std::vector<int32_t>> codes = {
        {EntType::Column, {PropCode::ColumnHeight, PropCode::ColumnBottom}},
        {EntType::Beam, {PropCode::BeamDepth}},
        {EntType::Slab, {PropCode::SlabThickness, PropCode::SlabTop}},
        {EntType::Wall, {PropCode::WallBottom}},
        {EntType::Window, {PropCode::OpeningWidth, PropCode::OpeningHeight, PropCode::OpeningSill}},
        {EntType::WallHole, {PropCode::OpeningWidth, PropCode::OpeningHeight, PropCode::OpeningSill}},
        {EntType::Door, {PropCode::OpeningWidth, PropCode::OpeningHeight, PropCode::OpeningSill}},
        {EntType::LinkBeam, {PropCode::BeamDepth, PropCode::LinkBeamStartTop, PropCode::LinkBeamEndTop}},
        {EntType::RingBeam, {PropCode::BeamDepth}},
        {EntType::EmbeddedBeam, {PropCode::EmbeddedBeamDepth}},
        {EntType::IsolatedFooting, {PropCode::IsolatedFootingBottom}},
        {EntType::StripFooting, {PropCode::StripFootingBottom}},
        {EntType::PileCap, {PropCode::PileCapBottom}},
        {EntType::Pile, {PropCode::PileKind, PropCode::PileTop, PropCode::PileParams}},
        {EntType::Raft, {PropCode::RaftBottom, PropCode::RaftThickness}},
    };
    static const std::vector<int32_t> none;
    auto it = codes.find(Type);
    return it == codes.end() ? none : it->second;
}

// The typed values each builder reads, by entity type: floats, polylines, texts, integers, booleans.
struct TValueCodes {
    std::vector<int32_t> Floats, Polys, Texts, Integers, Booleans;
};

const TValueCodes& ValuesOf(uint8_t Type) {
    static const std::map<uint8_t, TValueCodes> codes = {
        {EntType::Window, {{}, {PropCode::OpeningOutlinePoly}, {}, {}, {}}},
        {EntType::Door, {{}, {PropCode::OpeningOutlinePoly}, {}, {}, {}}},
        {EntType::WallHole, {{}, {PropCode::OpeningOutlinePoly}, {}, {}, {}}},
        {EntType::StripFooting, {{PropCode::StripFootingHeightFloat}, {}, {}, {}, {}}},
        {EntType::PileCap, {{PropCode::PileCapHeightFloat}, {}, {}, {}, {}}},
        {EntType::Pile, {{}, {PropCode::PileSectionPoly}, {}, {}, {}}},
        {EntType::IsolatedFooting,
         {{PropCode::IsolatedFootingHeightFloat},
          {},
          {PropCode::IsolatedFootingParamsText},
          {PropCode::IsolatedFootingShapeInteger},
          {PropCode::IsolatedFootingAtFloorBool}}},
    };
    static const TValueCodes none;
    auto it = codes.find(Type);
    return it == codes.end() ? none : it->second;
}

// The builders of extruded and turned bodies name them after their entity.
bool NamedByEntity(uint8_t Type) {
    return Type == EntType::Column || Type == EntType::Slab || Type == EntType::StripFooting ||
           Type == EntType::Raft || Type == EntType::Pile;
}

// What a wall or beam asks of its elevation points: the walk, and the values at both ends of each
// segment of its axis.
double ReadOblique(const ComPtr<IObliqueElevIntf>& Oblique, const TWXPolyline& Axis) {
    if (!Oblique) return 0;
    double sum = 0;
    ComPtr<IObliquePointEnum> points;
    Oblique->GetPoints(points);
    TKObqP point;
    points->First();
    points->Reset(true);
    for (; !points->Eof(); points->Next()) {
        points->GetCurrent(point);
        sum += point.Dist;
    }
    double along = 0;
    for (size_t k = 0; k + 1 < Axis.size(); ++k) {
        sum += Oblique->GetPointAt(along).ValueAfter;
        along += std::hypot(Axis[k + 1].X - Axis[k].X, Axis[k + 1].Y - Axis[k].Y);
        sum += Oblique->GetPointAt(along).ValueBefore;
    }
    return sum;
}

// Reads what a builder reads of one drawing object: its entity, texts, typed values and geometry.
double ReadElement(uint8_t Type, const ComPtr<IEntDrawObj>& Edo, const ComPtr<IEDOContainer>& Edos) {
    double sum = Edo->GetID() + Edo->GetDispType() + Edo->GetParentID();
    ComPtr<IEntity> entity;
    Edo->GetEntity(entity);
    sum += entity->GetSubKind() + entity->GetEntTypeID();
    std::string text;
    if (NamedByEntity(Type)) {
        entity->GetName(text);
        sum += double(text.size());
    }
    // The hint, the parent and its type: every builder asks for them.
    Edos->GetHintText(Edo->GetID(), text);
    sum += double(text.size());
    ComPtr<IEntDrawObj> parent;
    Edo->GetParent(parent);
    if (parent) {
        ComPtr<IEntity> parentEntity;
        parent->GetEntity(parentEntity);
        sum += parentEntity->GetEntTypeID();
        // A sump is clipped to the outline of its raft.
        if (ComPtr<IFaceEDO> raft; Type == EntType::Sump && win32::Supports(parent, raft)) {
            TWXPoly outline;
            raft->GetOutline(outline);
            sum += double(outline.size());
        }
    }
    for (int32_t code : CodesOf(Type)) {
        Edo->GetPropText(code, text);
        sum += double(text.size());
    }
    ComPtr<IPropValues> values;
    Edo->GetPropValues(values);
    sum += values->GetFloat(2);
    const TValueCodes& typed = ValuesOf(Type);
    for (int32_t code : typed.Floats)
        sum += values->GetFloat(code);
    for (int32_t code : typed.Polys) {
        TWXPoly poly;
        values->GetPoly(code, poly);
        sum += double(poly.size());
    }
    for (int32_t code : typed.Texts) {
        values->GetText(code, text);
        sum += double(text.size());
    }
    for (int32_t code : typed.Integers)
        sum += values->GetInteger(code);
    for (int32_t code : typed.Booleans)
        sum += values->GetBoolean(code) ? 1 : 0;
    TWXPoly poly;
    TWXPolyline line;
    if (ComPtr<ILineEDO> l; win32::Supports(Edo, l)) {
        TWXLine seg;
        l->GetSeg(seg);
        sum += seg.EndX + l->GetWidth();
    }
    if (ComPtr<ISectionEDO> s; win32::Supports(Edo, s)) {
        s->GetOutline(poly);
        TWPoint insert;
        s->GetInsertPoint(insert);
        sum += double(poly.size()) + insert.X + s->GetAngle();
    }
    if (ComPtr<IXJBoardEDO> b; win32::Supports(Edo, b)) {
        b->GetOutline(poly);
        sum += double(poly.size()) + b->GetSlope() + b->GetSlopeEdge();
    }
    if (ComPtr<IYZBoardEDO> b; win32::Supports(Edo, b)) {
        b->GetOutline(poly);
        sum += double(poly.size()) + b->GetSlope() + b->GetSlopeEdge();
    }
    if (ComPtr<IFaceEDO> f; win32::Supports(Edo, f)) {
        f->GetOutline(poly);
        sum += double(poly.size());
    }
    if (ComPtr<IPolylineEDO> p; win32::Supports(Edo, p)) {
        p->GetAxis(line);
        sum += double(line.size()) + p->GetWidth() + p->GetOffset();
        ComPtr<IObliqueElevIntf> ob;
        if (Type == EntType::EmbeddedBeam) {
            // An embedded beam stands on its wall and follows the wall's elevation points.
            ComPtr<IEntDrawObj> wall;
            p->GetParent(wall);
            ComPtr<IPolylineEDO> wallPoly;
            if (wall) {
                wall->GetPropText(PropCode::WallBottom, text);
                sum += double(text.size());
                if (win32::Supports(wall, wallPoly)) wallPoly->GetOblique(ob);
            }
        } else {
            p->GetOblique(ob);
        }
        sum += ReadOblique(ob, line);
    }
    if (ComPtr<IBeamEDO> b; win32::Supports(Edo, b)) {
        ComPtr<IBeamSpans> spans;
        b->GetSpans(spans);
        if (spans) sum += spans->GetFlag() ? 1 : 0;
        for (int32_t k = 0; spans && k < spans->GetCount(); ++k) {
            ComPtr<IBeamSpan> span;
            spans->GetItem(k, span);
            sum += span->GetElevation() + span->GetStartDepth() + span->GetEndDist();
            sum += span->GetBuild() + span->GetStartDist() + span->GetWidth() + span->GetEndDepth();
        }
    }
    if (ComPtr<IHoleEDO> h; win32::Supports(Edo, h)) {
        h->GetPlanLine(line);
        sum += h->GetPosition() + double(line.size());
        // An opening is cut along the axis of its wall, which it finds by the wall's number.
        ComPtr<IEntDrawObj> wall;
        Edos->FindDrawObj(Edo->GetParentID(), wall);
        if (ComPtr<IPolylineEDO> wallPoly; wall && win32::Supports(wall, wallPoly)) {
            wallPoly->GetAxis(line);
            sum += double(line.size());
        }
        if (Type == EntType::Door) {
            // A door given no bottom of its own takes its entity's.
            Edo->GetPropText(PropCode::DoorBottom, text);
            if (text.empty()) {
                ComPtr<IPropValues> entityValues;
                entity->GetPropValues(entityValues);
                sum += entityValues->GetFloat(PropCode::DoorBottomFloat);
            }
        }
    }
    return sum;
}

// Reads every drawing object of the scene's building as the builders do; the number read.
int64_t ReadAll(TBuildingScene& Scene) {
    double sum = 0;
    int64_t read = 0;
    Scene.ForEachDrawObj([&](int32_t, uint8_t Type, const ComPtr<IEntDrawObj>& Edo) {
        // The floor being visited is the selected one: its container answers the hints.
        ComPtr<IEDOContainer> edos;
        GlobalAppInfo->GetEDOContainer(edos);
        sum += ReadElement(Type, Edo, edos);
        ++read;
    });
    benchmark::DoNotOptimize(sum);
    return read;
}

void HostRead(benchmark::State& State) {
    const TLargeBuildingSize size = SizeOf(State);
    TBuildingScene scene(std::make_unique<TRebarHost>(ModelOf(size)));
    const double elements = double(size.Floors) * size.ElementsPerFloor;
    int64_t read = 0;
    for (auto _ : State)
        read = ReadAll(scene);
    if (read != int64_t(elements)) State.SkipWithError("not every element was read");
    if (!scene.Close().empty()) State.SkipWithError("the host did not get every reference back");
    State.counters["elements"] = elements;
    State.counters["elements_per_s"] =
        benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate);
}

// Monotonic seconds (<chrono> does not take this file's GBK literals).
double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The best of five full reads and of five builds with geometry of one building, in seconds. Reads and
// builds take turns, so that a busy spell of the machine weighs on both alike rather than on one of them.
std::pair<double, double> ReadAndBuild(const TLargeBuildingSize& Size, benchmark::State& State) {
    double read = 1e300, build = 1e300;
    for (int k = 0; k < 5; ++k) {
        {
            TBuildingScene scene(std::make_unique<TRebarHost>(ModelOf(Size)));
            const double start = Now();
            if (ReadAll(scene) != int64_t(Size.Floors) * Size.ElementsPerFloor)
                State.SkipWithError("not every element was read");
            read = std::min(read, Now() - start);
            if (!scene.Close().empty()) State.SkipWithError("the host did not get every reference back");
        }
        auto scene = std::make_unique<TBuildingScene>(std::make_unique<TRebarHost>(ModelOf(Size)));
        const double start = Now();
        if (!BuildWithGeometry(*scene)) State.SkipWithError("the building did not build");
        build = std::min(build, Now() - start);
        if (!scene->Close().empty()) State.SkipWithError("the building did not tear down cleanly");
    }
    return {read, build};
}

// Building against reading, and the growth of the build from 10k to 100k elements, measured together.
void BuildAgainstRead(benchmark::State& State) {
    for (auto _ : State) {
        const auto [read10k, build10k] = ReadAndBuild({10, 1000}, State);
        const auto [read100k, build100k] = ReadAndBuild({50, 2000}, State);
        State.counters["read_10k_ms"] = read10k * 1e3;
        State.counters["build_10k_ms"] = build10k * 1e3;
        State.counters["read_100k_ms"] = read100k * 1e3;
        State.counters["build_100k_ms"] = build100k * 1e3;
        State.counters["build_over_read_10k"] = build10k / read10k;
        State.counters["build_over_read_100k"] = build100k / read100k;
        State.counters["build_growth_10k_to_100k"] = build100k / build10k;
    }
}

// The peak resident set of a program run from this one is counted in a helper: this program, started
// afresh and small, with the program's arguments in BUILDING_BENCH_PEAK_OF. A child forked from the
// benchmark itself would carry the benchmark's own resident pages into its count.
long RunCountingPeak(const std::string& Model, const std::string& Picture) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl(REBAR_PICTURE_PROGRAM, REBAR_PICTURE_PROGRAM, Model.c_str(), "--out", Picture.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// In the helper: counts the program, prints the kilobytes and ends before the benchmarks start.
const bool HelperDone = [] {
    const char* model = std::getenv("BUILDING_BENCH_PEAK_OF");
    if (model == nullptr) return false;
    const char* picture = std::getenv("BUILDING_BENCH_PICTURE");
    std::printf("%ld\n", RunCountingPeak(model, picture ? picture : "/dev/null"));
    std::fflush(stdout);
    _exit(0);
}();

// Runs the picture program on a model file through the helper and answers the peak resident set the
// system counted for it, in kilobytes (-1 when it did not run to a picture).
long PeakResidentKB(const std::string& Model, const std::string& Picture) {
    const std::string command = "BUILDING_BENCH_PEAK_OF='" + Model + "' BUILDING_BENCH_PICTURE='" + Picture +
                                "' /proc/" + std::to_string(getpid()) + "/exe";
    FILE* helper = popen(command.c_str(), "r");
    if (helper == nullptr) return -1;
    long kb = -1;
    if (std::fscanf(helper, "%ld", &kb) != 1) kb = -1;
    pclose(helper);
    return kb;
}

void HostProgramPeakResident(benchmark::State& State) {
    const std::string folder = "/tmp/building_bench." + std::to_string(getpid());
    const std::string large = folder + "-100k.json", small = folder + "-1.json", picture = folder + ".png";
    for (const auto& [path, size] :
         {std::pair{large, TLargeBuildingSize{50, 2000}}, std::pair{small, TLargeBuildingSize{1, 1}}}) {
        const std::string text = rebarhost::LargeBuildingText(size);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size())
            State.SkipWithError("no model file");
        if (f) std::fclose(f);
    }
    long peak = -1, baseline = -1;
    for (auto _ : State) {
        peak = PeakResidentKB(large, picture);
        baseline = PeakResidentKB(small, picture);
    }
    for (const std::string& path : {large, small, picture})
        std::remove(path.c_str());
    if (peak < 0 || baseline < 0) State.SkipWithError("the picture program did not draw the building");
    const double elements = 100000;
    State.counters["peak_rss_kb_100k"] = double(peak);
    State.counters["peak_rss_kb_1"] = double(baseline);
    State.counters["peak_rss_bytes_per_element"] = double(peak) * 1024 / elements;
    State.counters["peak_rss_bytes_per_element_over_1"] = double(peak - baseline) * 1024 / elements;
    State.SetLabel("ru_maxrss of rebar-picture; per element: (100k run - 1-element run) / 100k");
}

// A building of Storeys floors, each holding one column, as model-file text: the floor list, not the
// elements, is what grows.
std::string StoreysText(int32_t Storeys) {
    std::string floors;
    for (int32_t i = 0; i < Storeys; ++i) {
        const std::string id = std::to_string(i + 1), elevation = std::to_string(3.0 * i);
        floors +=
            std::string(i ? "," : "") + R"({"id": )" + id + R"(, "number": ")" + id +
            R"(", "height": 3, "elevation": )" + elevation +
            R"(, "entities": [{"id": 1, "name": "KZ1", "type": 14}], "objects": [{"id": )" +
            std::to_string(i + 1) +
            R"(, "entity": 1, "texts": {"12": "3000", "13": "0"}, "section": {"outline": [[0, 0], [400, 0], [400, 400], [0, 400]]}}]})";
    }
    return R"({"format": "rebar-host building", "version": 1, "currentFloor": 1, "floors": [)" + floors +
           "]}";
}

// Reading a model of many storeys and building every one of them: both grow with the storeys alone.
void ManyStoreys(benchmark::State& State) {
    const int32_t storeys = static_cast<int32_t>(State.range(0));
    const std::string text = StoreysText(storeys);
    int64_t built = 0;
    for (auto _ : State) {
        auto scene = std::make_unique<TBuildingScene>(
            std::make_unique<TRebarHost>(rebarhost::ParseBuildingModel(text, "storeys.json")));
        if (!scene->Build()) State.SkipWithError("a storey failed to build");
        State.PauseTiming();
        built = scene->Container().Scene->Objects()->Count();
        if (!scene->Close().empty()) State.SkipWithError("the host did not get every reference back");
        scene.reset();
        State.ResumeTiming();
    }
    if (built < storeys) State.SkipWithError("not every storey's column was built");
    State.SetComplexityN(storeys);
    State.counters["storeys_per_s"] =
        benchmark::Counter(storeys, benchmark::Counter::kIsIterationInvariantRate);
}

// 10k elements: 10 floors of 1000; 100k: 50 floors of 2000.
BENCHMARK(SceneBuild)->Args({10, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SceneBuild)->Args({50, 2000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(HostRead)->Args({10, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HostRead)->Args({50, 2000})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BuildAgainstRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(HostProgramPeakResident)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// 1,250 to 10,000 storeys: the fitted complexity is to come out linear.
BENCHMARK(ManyStoreys)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

} // namespace
