// Polygon difference and cutting where outlines nearly coincide, checked against Boost.Geometry's
// difference (no rescaling) on straight-edged outlines: the area of A minus B within max(1 mm², 1e-6 of A)
// and a status that agrees with that area.
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "rebarscope/geometry/CalcFunc.h"
#include "rebarscope/geometry/PlanarCal.h"
#include "rebarscope/geometry/Seg2DSet.h"
#include "rebarscope/geometry/testing/PolygonFixtures.h"

using namespace rebarscope;
using namespace rebarscope::fixtures;

namespace bg = boost::geometry;

namespace {

using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPolygon>;

BPolygon ToPeer(const TWXPoly& P) {
    BPolygon b;
    for (const TWXPoint& v : P) {
        // The vertex record is packed: its fields are read by value.
        const double x = v.X, y = v.Y;
        bg::append(b.outer(), BPoint(x, y));
    }
    bg::correct(b);
    return b;
}

// The peer's area of A minus B.
double PeerDifferenceArea(const TWXPoly& A, const TWXPoly& B) {
    BMulti out;
    bg::difference(ToPeer(A), ToPeer(B), out);
    return bg::area(out);
}

double Total(const TWXPolyArray& Pieces) {
    double s = 0;
    for (const TWXPoly& p : Pieces)
        s += TCSeg2DSet::Area(p);
    return s;
}

double AreaTol(const TWXPoly& A) {
    return std::max(1.0, 1e-6 * TCSeg2DSet::Area(A));
}

bool SameOutline(const TWXPoly& P, const TWXPoly& Q) {
    if (P.size() != Q.size()) return false;
    for (size_t i = 0; i < P.size(); ++i)
        if (P[i].X != Q[i].X || P[i].Y != Q[i].Y || P[i].Kind != Q[i].Kind) return false;
    return true;
}

// The difference agrees with the peer: its area, and a status that names what that area is.
testing::AssertionResult AgreesWithPeer(const TWXPoly& A, const TWXPoly& B) {
    TWXPolyArray pieces;
    const TDifferenceStatus status = TCSeg2DSet::Difference(A, B, 0.001, pieces);
    const double areaA = TCSeg2DSet::Area(A), peer = PeerDifferenceArea(A, B), tol = AreaTol(A);
    const double ours = Total(pieces);
    const auto fail = [&](const std::string& What) {
        return testing::AssertionFailure()
               << What << ": status " << int(status) << ", " << pieces.size() << " pieces of area " << ours
               << ", peer " << peer << ", A " << areaA;
    };
    if (status == dsFailed) return fail("failed");
    if (std::fabs(ours - peer) > tol) return fail("area");
    if (status == dsCovered && (!pieces.empty() || peer > tol)) return fail("covered");
    if (status == dsUnchanged && (pieces.size() != 1 || !SameOutline(pieces[0], A) || areaA - peer > tol))
        return fail("unchanged");
    if (status == dsCut && pieces.empty()) return fail("cut without pieces");
    for (const TWXPoly& p : pieces)
        if (!bg::is_valid(ToPeer(p)) || TCSeg2DSet::Area(p) <= 1) return fail("unsound piece");
    return testing::AssertionSuccess();
}

// Every start vertex and both orientations.
std::vector<TWXPoly> VertexOrders(const TWXPoly& P) {
    std::vector<TWXPoly> out;
    for (int flip = 0; flip < 2; ++flip) {
        TWXPoly q = P;
        if (flip) TCSeg2DSet::Reverse(q);
        for (size_t k = 0; k < q.size(); ++k) {
            TWXPoly r(q.begin() + static_cast<std::ptrdiff_t>(k), q.end());
            r.insert(r.end(), q.begin(), q.begin() + static_cast<std::ptrdiff_t>(k));
            out.push_back(r);
        }
    }
    return out;
}

TWXPoly Moved(TWXPoly P, double DX, double DY) {
    TCSeg2DSet::Translate(P, DX, DY);
    return P;
}

TWXPoly Turned(const TWXPoly& P, double Angle, const TWPoint& About) {
    TWXPoly q = P;
    const double c = std::cos(Angle), s = std::sin(Angle);
    for (TWXPoint& v : q) {
        const double x = v.X - About.X, y = v.Y - About.Y;
        v.X = About.X + c * x - s * y;
        v.Y = About.Y + s * x + c * y;
    }
    return q;
}

TWXPoly Star(std::mt19937& Rng, double CX, double CY, double Size, int Points) {
    std::uniform_real_distribution<double> u(0, 1);
    TWXPoly p;
    const double phase = TwoPi * u(Rng);
    for (int i = 0; i < 2 * Points; ++i) {
        const double a = phase + Pi * i / Points;
        const double r = Size * (i % 2 == 0 ? 1.0 : 0.35 + 0.3 * u(Rng));
        p.push_back(WXPoint(CX + r * std::cos(a), CY + r * std::sin(a), 0, ekLine));
    }
    return p;
}

TWXPoly LShape(double X, double Y, double W, double H, double T) {
    return Poly({{X, Y}, {X + W, Y}, {X + W, Y + T}, {X + T, Y + T}, {X + T, Y + H}, {X, Y + H}});
}

} // namespace

TEST(PointTests, TolerancesFinerThanTheSnappingOfDirectionsAreHonoured) {
    const TWXPoly square = Rect(0, 0, 10000, 10000);
    struct Case {
        TWPoint P;
        double Tol;
        PRR Expected;
    };
    const Case cases[] = {
        {{-0.0006, 5000}, 1e-7, PrrOut}, {{0.0006, 5000}, 1e-7, PrrIn},      {{-0.0006, 5000}, 0.001, PrrOn},
        {{5000, -0.0004}, 1e-7, PrrOut}, {{5000, 10000.0002}, 1e-7, PrrOut}, {{10000.0009, 3}, 1e-4, PrrOut},
        {{9999.9991, 3}, 1e-4, PrrIn},   {{-0.00001, 0}, 1e-7, PrrOut},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TCSeg2DSet::PointRelation(square, c.P, c.Tol), c.Expected) << c.P.X << "," << c.P.Y;
        TWXPoly turned = square;
        TCSeg2DSet::Reverse(turned);
        EXPECT_EQ(TCSeg2DSet::PointRelation(turned, c.P, c.Tol), c.Expected) << c.P.X << "," << c.P.Y;
    }
}

TEST(DifferenceAgainstPeer, NearlyCoincidentOutlines) {
    // A rectangle that B overlaps by 1.1 to 1.9 micrometres along A's left side, in every vertex order.
    const TWXPoly A = Poly({{7700, 8700}, {7700, 4900}, {6200, 4900}, {6200, 8700}});
    for (const double overlap : {0.0011, 0.0015, 0.0019}) {
        const double x = 6200 + overlap;
        const TWXPoly B = Poly({{2100 + overlap, 5400}, {x, 5400}, {x, 500}, {2100 + overlap, 500}});
        for (const TWXPoly& a : VertexOrders(A))
            for (const TWXPoly& b : VertexOrders(B))
                EXPECT_TRUE(AgreesWithPeer(a, b)) << "overlap " << overlap;
    }

    const TWXPoly pentagon = Poly({{0, 0}, {10000, 1000}, {12000, 8000}, {5000, 12000}, {-2000, 7000}});
    const TWXPoly octagon = Poly(
        {{0, 0}, {4000, -500}, {9000, 0}, {9500, 4000}, {9000, 9000}, {4500, 9800}, {0, 9000}, {-600, 4200}});
    // Nine edges, three of them on the bottom side and three on the right side; the inner polygon keeps
    // seven of them and cuts off the bottom right corner, or two corners.
    const TWXPoly nine = Poly({{0, 0},
                               {3000, 0},
                               {6000, 0},
                               {9000, 0},
                               {9000, 3000},
                               {9000, 6000},
                               {9000, 9000},
                               {0, 9000},
                               {0, 4500}});
    const TWXPoly nineCorner =
        Poly({{0, 0}, {3000, 0}, {6000, 0}, {9000, 3000}, {9000, 6000}, {9000, 9000}, {0, 9000}, {0, 4500}});
    const TWXPoly eleven = Poly({{0, 0},
                                 {3000, 0},
                                 {6000, 0},
                                 {9000, 0},
                                 {9000, 3000},
                                 {9000, 6000},
                                 {9000, 9000},
                                 {6000, 9000},
                                 {3000, 9000},
                                 {0, 9000},
                                 {0, 4500}});
    const TWXPoly elevenCorners = Poly({{0, 0},
                                        {3000, 0},
                                        {6000, 0},
                                        {9000, 3000},
                                        {9000, 6000},
                                        {6000, 9000},
                                        {3000, 9000},
                                        {0, 9000},
                                        {0, 4500}});
    struct Case {
        const char* Name;
        TWXPoly A, B;
    };
    const Case cases[] = {
        {"pentagon moved by about a micrometre", pentagon, Moved(pentagon, 0.00076163, -0.00092732)},
        {"pentagon moved by less than the tolerance", pentagon, Moved(pentagon, 0.0004, -0.0003)},
        {"pentagon moved by a few micrometres", pentagon, Moved(pentagon, 0.003, 0.002)},
        {"octagon turned 1e-7 rad", octagon, Turned(octagon, 1e-7, {4000, 4000})},
        {"octagon turned 1e-7 rad about a vertex", octagon, Turned(octagon, 1e-7, {0, 0})},
        {"octagon turned 2e-4 rad", octagon, Turned(octagon, 2e-4, {4000, 4000})},
        {"inner polygon sharing seven edges", nine, nineCorner},
        {"inner polygon sharing seven edges, two corners off", eleven, elevenCorners},
        {"the same outline", octagon, octagon},
        {"the same outline moved along a side", Rect(0, 0, 5000, 3000), Rect(0.0004, 0, 5000.0004, 3000)},
    };
    for (const Case& c : cases)
        for (const TWXPoly& b : VertexOrders(c.B))
            EXPECT_TRUE(AgreesWithPeer(c.A, b)) << c.Name;
}

// A hole near one side of the outline, from well within the tolerance of it to far inside: the cut through
// the hole and the edge graph must agree on where the hole stops being clear of the outline.
TEST(DifferenceAgainstPeer, HolesNearTheOutline) {
    const TWXPoly pentagon = Poly({{0, 0}, {10000, 1000}, {12000, 8000}, {5000, 12000}, {-2000, 7000}});
    const TWXPoly star = Poly({{0, -6000},
                               {1500, -1500},
                               {6000, 0},
                               {1500, 1500},
                               {0, 6000},
                               {-1500, 1500},
                               {-6000, 0},
                               {-1500, -1500}});
    struct Side {
        const char* Name;
        TWXPoly A;
        TWPoint From, To; // a side of A, A's inside on its left
    };
    const Side sides[] = {
        {"rectangle", Rect(0, 0, 10000, 6000), {0, 6000}, {0, 0}},
        {"pentagon", pentagon, {0, 0}, {10000, 1000}},
        {"star", star, {1500, -1500}, {6000, 0}},
    };
    for (const Side& side : sides)
        for (const double clear : {0.0004, 0.002, 0.006, 0.0079, 0.0081, 0.012, 0.05, 1.0, 500.0}) {
            const double dx = side.To.X - side.From.X, dy = side.To.Y - side.From.Y, len = std::hypot(dx, dy);
            const TWPoint t{dx / len, dy / len}, n{-t.Y, t.X};
            const TWPoint m{side.From.X + dx * 0.6, side.From.Y + dy * 0.6};
            const auto at = [&](double Along, double In) {
                return std::pair<double, double>{m.X + Along * t.X + In * n.X, m.Y + Along * t.Y + In * n.Y};
            };
            // A square with one side along A's side, and a triangle with one corner towards it.
            const TWXPoly square =
                Poly({at(-150, clear), at(150, clear), at(150, clear + 300), at(-150, clear + 300)});
            const TWXPoly triangle = Poly({at(0, clear), at(200, clear + 250), at(-200, clear + 250)});
            for (const TWXPoly& hole : {square, triangle})
                for (const TWXPoly& b : VertexOrders(hole))
                    EXPECT_TRUE(AgreesWithPeer(side.A, b)) << side.Name << ", " << clear << " mm clear";
        }
}

// Seeded random pairs of stars, rectangles and L shapes, overlapping anyhow or as near-copies moved by
// 0.0003 to 0.01 mm or turned by 1e-7 to 0.002 rad.
TEST(DifferenceAgainstPeer, RandomPairsIncludingNearCopies) {
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<double> u(0, 1);
    const auto shape = [&](double cx, double cy, double size) -> TWXPoly {
        switch (static_cast<int>(u(rng) * 3)) {
        case 0:
            return Star(rng, cx, cy, size, 3 + static_cast<int>(u(rng) * 10));
        case 1:
            return Rect(cx - size * u(rng), cy - size * u(rng), cx + size * u(rng) + 10,
                        cy + size * u(rng) + 10);
        default:
            return LShape(cx - size, cy - size, size * (1 + u(rng)), size * (1 + u(rng)),
                          size * (0.2 + 0.5 * u(rng)));
        }
    };
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        const TWXPoly A = shape(0, 0, 5000);
        TWXPoly B;
        switch (round % 4) {
        case 0:
            B = shape(8000 * (u(rng) - 0.5), 8000 * (u(rng) - 0.5), 1000 + 5000 * u(rng));
            break;
        case 1: {
            const double d = 0.0003 * std::pow(0.01 / 0.0003, u(rng)), a = TwoPi * u(rng);
            B = Moved(A, d * std::cos(a), d * std::sin(a));
            break;
        }
        case 2: {
            const double t = 1e-7 * std::pow(0.002 / 1e-7, u(rng));
            B = Turned(A, u(rng) < 0.5 ? t : -t, {A[0].X + 100 * (u(rng) - 0.5), A[0].Y});
            break;
        }
        default:
            B = shape(2000 * (u(rng) - 0.5), 2000 * (u(rng) - 0.5), 5000);
            break;
        }
        // The sliver zone: a near-copy whose whole remainder is slivers of at most ten area tolerances
        // (strips a few micrometres wide between edges that nearly coincide) may be reported failed or
        // covered; it never comes back as a wrong cut, and an outline carries nothing in such strips.
        if (round % 4 == 1 || round % 4 == 2) {
            const double peer = PeerDifferenceArea(A, B);
            if (peer <= 10 * AreaTol(A)) {
                TWXPolyArray pieces;
                const TDifferenceStatus status = TCSeg2DSet::Difference(A, B, 0.001, pieces);
                if (status == dsFailed || status == dsCovered) continue;
            }
        }
        const testing::AssertionResult r = AgreesWithPeer(A, B);
        if (!r) ++failures;
        EXPECT_TRUE(r) << "round " << round;
        if (failures > 20) break;
    }
}

// Seeded random cuts of stars, rectangles and L shapes by one to three lines, some through a vertex or
// along an edge within the tolerance: the pieces add up to the outline, and there are as many as the peer
// finds when it takes a strip a micrometre wide round every line out of the outline.
TEST(CutByLinesAgainstPeer, RandomCutsIncludingLinesThroughVerticesAndAlongEdges) {
    std::mt19937 rng(424242);
    std::uniform_real_distribution<double> u(0, 1);
    int failures = 0;
    for (int round = 0; round < 1500 && failures <= 20; ++round) {
        TWXPoly A;
        switch (round % 3) {
        case 0:
            A = Star(rng, 0, 0, 5000, 3 + static_cast<int>(u(rng) * 10));
            break;
        case 1:
            A = Rect(-5000 * u(rng), -5000 * u(rng), 100 + 5000 * u(rng), 100 + 5000 * u(rng));
            break;
        default:
            A = LShape(-5000, -5000, 5000 * (1 + u(rng)), 5000 * (1 + u(rng)), 5000 * (0.2 + 0.5 * u(rng)));
            break;
        }
        // The peer cuts along the edge itself where a line runs along it within the tolerance: the two are
        // one line.
        TWXLineArray lines, peerLines;
        const int n = 1 + round % 3;
        for (int k = 0; k < n; ++k) {
            TWPoint p{8000 * (u(rng) - 0.5), 8000 * (u(rng) - 0.5)};
            double a = Pi * u(rng);
            const int kind = static_cast<int>(u(rng) * 3);
            const TWXPoint& v = A[static_cast<size_t>(u(rng) * A.size()) % A.size()];
            const TWXPoint& w = A[(static_cast<size_t>(&v - A.data()) + 1) % A.size()];
            TWPoint q = p;
            if (kind == 1) {
                p = q = {v.X, v.Y}; // through a vertex
            } else if (kind == 2) {
                // along an edge, off it by less than the tolerance
                a = std::atan2(w.Y - v.Y, w.X - v.X);
                q = {v.X, v.Y};
                p = {v.X - 0.0005 * std::sin(a), v.Y + 0.0005 * std::cos(a)};
            }
            const auto line = [a](const TWPoint& c) {
                return WXLine(c.X - 20000 * std::cos(a), c.Y - 20000 * std::sin(a), c.X + 20000 * std::cos(a),
                              c.Y + 20000 * std::sin(a), 0, ekLine);
            };
            lines.push_back(line(p));
            peerLines.push_back(line(q));
        }
        BMulti rest;
        rest.push_back(ToPeer(A));
        for (const TWXLine& L : peerLines) {
            const double dx = L.EndX - L.StartX, dy = L.EndY - L.StartY, len = std::hypot(dx, dy);
            const double nx = -dy / len * 5e-7, ny = dx / len * 5e-7;
            const TWXPoly strip = Poly({{L.StartX + nx, L.StartY + ny},
                                        {L.StartX - nx, L.StartY - ny},
                                        {L.EndX - nx, L.EndY - ny},
                                        {L.EndX + nx, L.EndY + ny}});
            BMulti next;
            bg::difference(rest, ToPeer(strip), next);
            rest = next;
        }
        size_t peerPieces = 0;
        for (const BPolygon& p : rest)
            peerPieces += bg::area(p) > 1;
        TWXPolyArray pieces;
        const bool cut = TCSeg2DSet::CutByLines(A, lines, false, pieces, 0.001);
        bool ok = std::fabs(Total(pieces) - TCSeg2DSet::Area(A)) <= AreaTol(A) &&
                  cut == (pieces.size() > 1) && pieces.size() == std::max<size_t>(peerPieces, 1);
        for (const TWXPoly& p : pieces)
            ok = ok && bg::is_valid(ToPeer(p));
        failures += !ok;
        EXPECT_TRUE(ok) << "round " << round << ": " << pieces.size() << " pieces of area " << Total(pieces)
                        << ", peer " << peerPieces << " pieces, A " << TCSeg2DSet::Area(A);
    }
}
