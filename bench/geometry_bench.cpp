// Cost of the polygon difference and of cutting by lines on building-sized outlines: a floor outline with
// a toothed facade (tens to hundreds of edges, some of them arcs) against openings and cut lines.
#include <benchmark/benchmark.h>

#include <cmath>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/Seg2DSet.h"

using namespace rebarscope;

namespace {

// A 60 m x 20 m outline (in mm) whose top side has Teeth recesses, every other one with an arc bottom.
TWXPoly FloorOutline(int Teeth) {
    const double w = 60000, h = 20000, pitch = w / Teeth;
    TWXPoly p = {WXPoint(0, 0, 0, ekLine), WXPoint(w, 0, 0, ekLine)};
    for (int k = Teeth - 1; k >= 0; --k) {
        const double x1 = (k + 1) * pitch, x0 = k * pitch;
        p.push_back(WXPoint(x1, h, 0, ekLine));
        p.push_back(WXPoint(x1 - pitch * 0.25, h, 0, ekLine));
        const bool arc = k % 2 == 0;
        p.push_back(WXPoint(x1 - pitch * 0.25, h - 1500, arc ? pitch * 0.4 : 0, arc ? ekMinorArcCW : ekLine));
        p.push_back(WXPoint(x0 + pitch * 0.25, h - 1500, 0, ekLine));
        p.push_back(WXPoint(x0 + pitch * 0.25, h, 0, ekLine));
    }
    return p;
}

TWXPoly Rect(double x1, double y1, double x2, double y2) {
    return {WXPoint(x1, y1, 0, ekLine), WXPoint(x2, y1, 0, ekLine), WXPoint(x2, y2, 0, ekLine),
            WXPoint(x1, y2, 0, ekLine)};
}

void BM_DifferenceCrossing(benchmark::State& State) {
    const TWXPoly A = FloorOutline(static_cast<int>(State.range(0)));
    // A band across the whole facade: it cuts every recess.
    const TWXPoly B = Rect(-1000, 17000, 61000, 19000);
    TWXPolyArray pieces;
    for (auto _ : State) {
        benchmark::DoNotOptimize(TCSeg2DSet::Difference(A, B, 0.001, pieces));
    }
    State.counters["edges"] = static_cast<double>(A.size());
}

void BM_DifferenceEnclosed(benchmark::State& State) {
    const TWXPoly A = FloorOutline(static_cast<int>(State.range(0)));
    const TWXPoly B = Rect(20000, 5000, 24000, 9000); // a shaft inside the floor
    TWXPolyArray pieces;
    for (auto _ : State) {
        benchmark::DoNotOptimize(TCSeg2DSet::Difference(A, B, 0.001, pieces));
    }
    State.counters["edges"] = static_cast<double>(A.size());
}

void BM_CutByLines(benchmark::State& State) {
    const TWXPoly A = FloorOutline(static_cast<int>(State.range(0)));
    // Three grid lines across and one along the floor.
    const TWXLineArray lines = {
        WXLine(15000, -1000, 15000, 21000, 0, ekLine), WXLine(30000, -1000, 30000, 21000, 0, ekLine),
        WXLine(45000, -1000, 45000, 21000, 0, ekLine), WXLine(-1000, 8000, 61000, 8000, 0, ekLine)};
    TWXPolyArray pieces;
    for (auto _ : State) {
        benchmark::DoNotOptimize(TCSeg2DSet::CutByLines(A, lines, false, pieces, 0.001));
    }
    State.counters["edges"] = static_cast<double>(A.size());
}

} // namespace

BENCHMARK(BM_DifferenceCrossing)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferenceEnclosed)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutByLines)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
