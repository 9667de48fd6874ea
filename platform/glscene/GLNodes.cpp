// Node lists and the spline that interpolates them.
#include "platform/glscene/GLNodes.h"

#include <stdexcept>
#include <utility>

namespace glscene {

void TGLNodes::Changed() {
    if (OnChange) OnChange();
}

void TGLNodes::AddNode(double x, double y, double z) {
    FItems.push_back({x, y, z});
    Changed();
}

void TGLNodes::Assign(std::vector<TVector3> nodes) {
    FItems = std::move(nodes);
    // The listener is told once, after the whole list is in place.
    Changed();
}

void TGLNodes::AddXYArc(double xRadius, double yRadius, double startAngle, double stopAngle,
                        int32_t nbSegments, const TVector3& center) {
    if (nbSegments < 1) return;
    // Both ends are included: 0 to 90 degrees in 2 segments gives nodes at 0, 45 and 90.
    for (int32_t i = 0; i <= nbSegments; ++i) {
        // The last node is computed from stopAngle itself, so that it is exact and not a sum of steps.
        const double a = i == nbSegments ? stopAngle : startAngle + (stopAngle - startAngle) * i / nbSegments;
        const double r = DegToRad(a);
        FItems.push_back({center.X + xRadius * std::cos(r), center.Y + yRadius * std::sin(r), center.Z});
    }
    Changed();
}

const TVector3& TGLNodes::operator[](int32_t index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("TGLNodes: node index out of range");
    // The reference points into the vector, so adding or deleting nodes can leave it dangling.
    return FItems[static_cast<size_t>(index)];
}

void TGLNodes::SetNode(int32_t index, const TVector3& p) {
    if (index < 0 || index >= Count()) throw std::out_of_range("TGLNodes: node index out of range");
    FItems[static_cast<size_t>(index)] = p;
    Changed();
}

void TGLNodes::Delete(int32_t index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("TGLNodes: node index out of range");
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TGLNodes::Clear() {
    FItems.clear();
    Changed();
}

namespace {

// Second derivatives of the natural cubic spline through values at t = 0, 1, ..., n - 1.
std::vector<double> SplineMoments(const std::vector<double>& y) {
    // Needs at least two values, or n - 2 below wraps around; CubicSplinePoints calls it with
    // three or more.
    const size_t n = y.size();
    std::vector<double> m(n, 0.0), c(n, 0.0), d(n, 0.0);
    // Tridiagonal system m[i-1] + 4 m[i] + m[i+1] = 6 (y[i+1] - 2 y[i] + y[i-1]), m[0] = m[n-1] = 0.
    for (size_t i = 1; i + 1 < n; ++i) {
        const double rhs = 6 * (y[i + 1] - 2 * y[i] + y[i - 1]);
        // Forward elimination. The zeros in c[0] and d[0] stand for m[0] = 0, and c stays between
        // 0 and 1/3, so the divisor never comes near zero.
        const double denom = 4 - c[i - 1];
        c[i] = 1 / denom;
        d[i] = (rhs - d[i - 1]) / denom;
    }
    // Back substitution from the last inner node, starting from m[n-1] = 0. Values 0, 1, 0 give a
    // right side of -12, d[1] = -3 and so m[1] = -3.
    for (size_t i = n - 2; i >= 1; --i) {
        m[i] = d[i] - c[i] * m[i + 1];
        if (i == 1) break;
    }
    return m;
}

double SplineAt(const std::vector<double>& y, const std::vector<double>& m, size_t i, double u) {
    const double a = 1 - u;
    // Linear interpolation plus a cubic correction that vanishes at u = 0 and u = 1, so the curve
    // meets the nodes. For values 0, 1, 0 and moments 0, -3, 0, the middle of the first segment is
    // 0.5 + 1.125 / 6 = 0.6875.
    return a * y[i] + u * y[i + 1] + ((a * a * a - a) * m[i] + (u * u * u - u) * m[i + 1]) / 6;
}

} // namespace

std::vector<TVector3> CubicSplinePoints(const std::vector<TVector3>& nodes, int32_t division) {
    if (nodes.size() < 3 || division < 2) return nodes;
    std::vector<double> xs, ys, zs;
    for (const auto& p : nodes) {
        xs.push_back(p.X);
        ys.push_back(p.Y);
        zs.push_back(p.Z);
    }
    // Each coordinate is its own spline over the node index, so the spacing between nodes does not
    // affect the parameter.
    const auto mx = SplineMoments(xs), my = SplineMoments(ys), mz = SplineMoments(zs);
    std::vector<TVector3> out;
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        for (int32_t k = 0; k < division; ++k) {
            // u stays below 1, so a node shared by two segments comes out once, as the start of
            // the second.
            const double u = static_cast<double>(k) / division;
            out.push_back({SplineAt(xs, mx, i, u), SplineAt(ys, my, i, u), SplineAt(zs, mz, i, u)});
        }
    // Adds the end that the loop leaves out: 3 nodes at division 4 give 2 * 4 + 1 = 9 points.
    out.push_back(nodes.back());
    return out;
}

} // namespace glscene
