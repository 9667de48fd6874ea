// Cost of the polygon difference and of cutting by lines on building-sized outlines: a floor outline with
// a toothed facade (tens to hundreds of edges, some of them arcs) against openings and cut lines; and the
// difference of star pairs of 8 to 1000 edges, crossing and enclosed, beside Boost.Geometry's difference
// of the same polygons (no rescaling) as the peer.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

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

namespace bg = boost::geometry;
using BPolygon = bg::model::polygon<bg::model::d2::point_xy<double>>;
using BMulti = bg::model::multi_polygon<BPolygon>;

// A star of Edges edges (an even number) round (CX, CY): tips at radius R, notches at 0.6 R.
TWXPoly Star(int Edges, double CX, double CY, double R, double Phase) {
    TWXPoly p;
    for (int i = 0; i < Edges; ++i) {
        const double a = Phase + TwoPi * i / Edges, r = i % 2 == 0 ? R : 0.6 * R;
        p.push_back(WXPoint(CX + r * std::cos(a), CY + r * std::sin(a), 0, ekLine));
    }
    return p;
}

BPolygon ToPeer(const TWXPoly& P) {
    BPolygon b;
    for (const TWXPoint& v : P) {
        const double x = v.X, y = v.Y; // the vertex record is packed
        bg::append(b.outer(), bg::model::d2::point_xy<double>(x, y));
    }
    bg::correct(b);
    return b;
}

// Crossing: a second star a little smaller and turned by one edge, so that each of its tips pokes out
// through a notch of the first and A minus B is the first star's tips. Enclosed: a star inside the first
// one's core.
TWXPoly StarB(bool Hole, int Edges) {
    return Hole ? Star(Edges, 300, 200, 2000, 0.1) : Star(Edges, 0, 0, 9000, TwoPi / Edges);
}

void BM_DifferenceStars(benchmark::State& State) {
    const int n = static_cast<int>(State.range(0));
    const TWXPoly A = Star(n, 0, 0, 10000, 0), B = StarB(State.range(1) != 0, n);
    TWXPolyArray pieces;
    for (auto _ : State)
        benchmark::DoNotOptimize(TCSeg2DSet::Difference(A, B, 0.001, pieces));
    State.counters["edges"] = n;
    State.counters["pieces"] = static_cast<double>(pieces.size());
}

void BM_DifferenceStarsPeer(benchmark::State& State) {
    const int n = static_cast<int>(State.range(0));
    const BPolygon A = ToPeer(Star(n, 0, 0, 10000, 0)), B = ToPeer(StarB(State.range(1) != 0, n));
    BMulti out;
    for (auto _ : State) {
        out.clear();
        bg::difference(A, B, out);
        benchmark::DoNotOptimize(out.data());
    }
    State.counters["edges"] = n;
    State.counters["pieces"] = static_cast<double>(out.size());
}

// The check that a piece does not overlap itself, on the two halves of the star with a hole cut open.
void BM_SelfIntersectionOfHalves(benchmark::State& State) {
    const int n = static_cast<int>(State.range(0));
    TWXPolyArray pieces;
    TCSeg2DSet::Difference(Star(n, 0, 0, 10000, 0), StarB(true, n), 0.001, pieces);
    for (auto _ : State)
        for (const TWXPoly& p : pieces)
            benchmark::DoNotOptimize(TCSeg2DSet::SelfIntersection(p));
    State.counters["pieces"] = static_cast<double>(pieces.size());
}

void StarSizes(benchmark::internal::Benchmark* B) {
    for (int hole = 0; hole <= 1; ++hole)
        for (int n : {8, 32, 128, 322, 1000})
            B->Args({n, hole});
    B->ArgNames({"edges", "hole"})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_DifferenceStars)->Apply(StarSizes);
BENCHMARK(BM_DifferenceStarsPeer)->Apply(StarSizes);
BENCHMARK(BM_SelfIntersectionOfHalves)->Arg(32)->Arg(128)->Arg(322)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DifferenceCrossing)->Arg(4)->Arg(16)->Arg(64)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferenceEnclosed)->Arg(4)->Arg(16)->Arg(64)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutByLines)->Arg(4)->Arg(16)->Arg(64)->Arg(200)->Unit(benchmark::kMillisecond);
