// The 3D probe on height fields with one smooth hill, seen obliquely: pixel queries per second and
// triangle tests per query through the octree and by testing every triangle, and the time to build the
// tree. For each size it also prints where the tree's tests happen, level by level: in the entities that
// straddle a node's children and in the leaves.
//
//   build/default/bench/probe_bench [--benchmark_filter=...]
#include "gfxprobe/source/GfxProbe3D.h"
#include "gfxprobe/source/OctantNode.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {
constexpr int kWidth = 800, kHeight = 600;

// Quads per side for about 62.5k, 250k, 1M and 4M triangles.
constexpr int kSides[] = {177, 354, 707, 1414};

struct Camera {
    double modelView[16] = {};
    double projection[16] = {};
    int viewport[4] = {0, 0, kWidth, kHeight};
};

// From a corner of the field, 30 degrees up, looking at its centre.
Camera Oblique(double size) {
    Camera c;
    const double eye[3] = {-0.35 * size, -0.35 * size, 0.55 * size}, at[3] = {0.5 * size, 0.5 * size, 0};
    double f[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f)
        v /= fl;
    double s[3] = {f[1], -f[0], 0}; // f x z
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1]);
    s[0] /= sl, s[1] /= sl;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    for (int i = 0; i < 3; ++i) {
        c.modelView[i * 4 + 0] = s[i];
        c.modelView[i * 4 + 1] = u[i];
        c.modelView[i * 4 + 2] = -f[i];
    }
    c.modelView[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    c.modelView[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    c.modelView[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
    c.modelView[15] = 1;
    const double n = 0.01 * size, fa = 4 * size, top = n * std::tan(40 * M_PI / 360),
                 right = top * kWidth / kHeight;
    c.projection[0] = n / right, c.projection[5] = n / top;
    c.projection[10] = -(fa + n) / (fa - n), c.projection[11] = -1, c.projection[14] = -2 * fa * n / (fa - n);
    return c;
}

struct Field {
    int side = 0;
    std::unique_ptr<GfxProbe3D> probe;
    std::vector<HitEntity3D*> all;
    Camera camera;
    double buildSeconds = 0;
    std::vector<std::pair<int, int>> pixels;
};

// One field at a time: the 4M one alone takes about a gigabyte.
Field& GetField(int side) {
    static Field field;
    if (field.side == side) return field;
    field = Field();
    field.side = side;
    field.probe = std::make_unique<GfxProbe3D>();
    std::vector<long> ids;
    std::vector<double> coords;
    ids.reserve(size_t(2) * side * side);
    coords.reserve(size_t(18) * side * side);
    const double size = side, sigma = 0.25 * size;
    auto z = [&](int i, int j) {
        const double dx = i - 0.5 * size, dy = j - 0.5 * size;
        return 0.3 * size * std::exp(-(dx * dx + dy * dy) / (sigma * sigma));
    };
    long id = 0;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double p[4][3] = {{double(i), double(j), z(i, j)},
                                    {double(i + 1), double(j), z(i + 1, j)},
                                    {double(i + 1), double(j + 1), z(i + 1, j + 1)},
                                    {double(i), double(j + 1), z(i, j + 1)}};
            for (const int* t : {(const int[]){0, 1, 2}, (const int[]){0, 2, 3}}) {
                ids.push_back(++id);
                for (int k = 0; k < 3; ++k)
                    coords.insert(coords.end(), p[t[k]], p[t[k]] + 3);
            }
        }
    field.probe->Triangles(1, ids, coords);
    const auto start = std::chrono::steady_clock::now();
    field.probe->Close();
    field.buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (ProbeIdWrapper* set : field.probe->Sets())
        set->AddEntities(field.all);
    field.camera = Oblique(size);

    // Pixels that show the field: the middle of the picture, where the hill is.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(kWidth / 8, kWidth * 7 / 8), y(kHeight / 6, kHeight * 5 / 6);
    for (int i = 0; i < 64; ++i)
        field.pixels.emplace_back(x(rng), y(rng));
    return field;
}

// The entities a pixel search tests, per level, split into straddlers (nodes with children) and leaves.
struct LevelTests {
    std::vector<double> straddlers = std::vector<double>(13), leaves = std::vector<double>(13);
    std::vector<double> nodes = std::vector<double>(13);
};
void CountTests(const OctantNode& n, int x, int y, Camera& c, LevelTests& t) {
    int px = x, py = y;
    if (!n.InCubeTest(px, py, c.modelView, c.projection, c.viewport)) return;
    const size_t level = size_t(n.GetLevel());
    t.nodes[level] += 1;
    (n.GetChildren().empty() ? t.leaves : t.straddlers)[level] += n.NumEntities();
    for (const auto& child : n.GetChildren())
        CountTests(*child, x, y, c, t);
}
double TestsPerQuery(Field& f, LevelTests* perLevel = nullptr) {
    LevelTests t;
    for (auto [x, y] : f.pixels)
        CountTests(f.probe->Root(), x, y, f.camera, t);
    double total = 0;
    const double q = double(f.pixels.size());
    for (size_t l = 0; l < 13; ++l) {
        t.straddlers[l] /= q, t.leaves[l] /= q, t.nodes[l] /= q;
        total += t.straddlers[l] + t.leaves[l];
    }
    if (perLevel) *perLevel = t;
    return total;
}

void PrintLevels(int side) {
    Field& f = GetField(side);
    LevelTests t;
    const double total = TestsPerQuery(f, &t);
    std::printf(
        "\n%zu triangles: tree built in %.3f s; %.0f triangle tests per pixel query (%.1fx fewer than all)\n",
        f.all.size(), f.buildSeconds, total, double(f.all.size()) / total);
    std::printf("  level  nodes visited  straddler tests  leaf tests\n");
    for (size_t l = 1; l < 13; ++l)
        if (t.nodes[l] > 0)
            std::printf("  %5zu  %13.1f  %15.1f  %10.1f\n", l, t.nodes[l], t.straddlers[l], t.leaves[l]);
}

void BM_Octree(benchmark::State& state) {
    Field& f = GetField(int(state.range(0)));
    size_t i = 0;
    int64_t hits = 0;
    std::list<ProbeInfo> out;
    for (auto _ : state) {
        auto [x, y] = f.pixels[i++ % f.pixels.size()];
        out.clear();
        hits += f.probe->Root().Probing(x, y, f.camera.modelView, f.camera.projection, f.camera.viewport, out,
                                        id::invalidID);
    }
    state.counters["queries_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["tests_per_query"] = TestsPerQuery(f);
    state.counters["triangles"] = double(f.all.size());
    state.counters["build_s"] = f.buildSeconds;
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}

void BM_BruteForce(benchmark::State& state) {
    Field& f = GetField(int(state.range(0)));
    size_t i = 0;
    ProbeInfo info;
    int64_t hits = 0;
    for (auto _ : state) {
        auto [x, y] = f.pixels[i++ % f.pixels.size()];
        for (HitEntity3D* e : f.all)
            hits += e->Probing(x, y, f.camera.modelView, f.camera.projection, f.camera.viewport, info);
    }
    benchmark::DoNotOptimize(hits);
    state.counters["queries_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["tests_per_query"] = double(f.all.size());
    state.counters["triangles"] = double(f.all.size());
}

void BM_PrintLevels(benchmark::State& state) {
    for (auto _ : state)
        PrintLevels(int(state.range(0)));
}
} // namespace

// Sizes run in order, so that each field is built once and freed before the next.
int main(int argc, char** argv) {
    for (int side : kSides) {
        benchmark::RegisterBenchmark("Levels", BM_PrintLevels)->Arg(side)->Iterations(1);
        benchmark::RegisterBenchmark("Octree", BM_Octree)->Arg(side)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BruteForce", BM_BruteForce)
            ->Arg(side)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
