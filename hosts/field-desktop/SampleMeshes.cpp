#include "hosts/field-desktop/SampleMeshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace samples {

namespace {

// Quads of a grid of (columns + 1) x rows vertices, split in two triangles each; the last column joins
// the first when the grid wraps around.
void GridTriangles(PlyMesh& mesh, int columns, int rows, bool wraps) {
    const int stride = wraps ? columns : columns + 1;
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const uint32_t a = uint32_t(r * stride + c), b = uint32_t(r * stride + (c + 1) % stride);
            const uint32_t d = a + uint32_t(stride), e = b + uint32_t(stride);
            mesh.triangles.insert(mesh.triangles.end(), {a, b, e, a, e, d});
        }
}

} // namespace

PlyMesh MakePlateWithHole(int around, int outward) {
    PlyMesh mesh;
    mesh.fieldNames = {"stress_xx", "von_mises"};
    mesh.fields.resize(2);
    const double a = kHoleRadius;
    // The outer ring walks the plate's edge in even steps from (half width, 0), so that with a multiple of
    // 16 points the four corners are points of it; each row lies on the rays from the hole's centre.
    const double perimeter = 4 * (kPlateHalfWidth + kPlateHalfHeight);
    const auto edgePoint = [&](int i, double& ex, double& ey) {
        double d = perimeter * i / around;
        const double w = kPlateHalfWidth, h = kPlateHalfHeight;
        const double legs[4] = {h, 2 * w, 2 * h, 2 * w};
        ex = w, ey = 0;
        if (d < legs[0]) return void(ey = d);
        d -= legs[0];
        if (d < legs[1]) return void((ex = w - d, ey = h));
        d -= legs[1];
        if (d < legs[2]) return void((ex = -w, ey = h - d));
        d -= legs[2];
        if (d < legs[3]) return void((ex = -w + d, ey = -h));
        d -= legs[3];
        ex = w, ey = -h + d;
    };
    for (int r = 0; r < outward; ++r) {
        // Rows closer together near the hole, where the stress changes fastest.
        const double t = std::pow(double(r) / (outward - 1), 1.6);
        for (int i = 0; i < around; ++i) {
            double ex, ey;
            edgePoint(i, ex, ey);
            const double theta = std::atan2(ey, ex);
            const double c = std::cos(theta), s = std::sin(theta);
            const double edge = std::hypot(ex, ey);
            const double rad = a + (edge - a) * t;
            const double x = rad * c, y = rad * s;
            mesh.positions.insert(mesh.positions.end(), {float(x), float(y), 0.0f});
            const double q = a * a / (rad * rad), q2 = q * q;
            const double c2 = std::cos(2 * theta), s2 = std::sin(2 * theta);
            const double srr = 0.5 * (1 - q) + 0.5 * (1 - 4 * q + 3 * q2) * c2;
            const double stt = 0.5 * (1 + q) - 0.5 * (1 + 3 * q2) * c2;
            const double srt = -0.5 * (1 + 2 * q - 3 * q2) * s2;
            const double sxx = srr * c * c + stt * s * s - 2 * srt * s * c;
            const double syy = srr * s * s + stt * c * c + 2 * srt * s * c;
            const double sxy = (srr - stt) * s * c + srt * (c * c - s * s);
            const double vm = std::sqrt(sxx * sxx - sxx * syy + syy * syy + 3 * sxy * sxy);
            mesh.fields[0].push_back(float(sxx));
            mesh.fields[1].push_back(float(vm));
        }
    }
    GridTriangles(mesh, around, outward, true);
    return mesh;
}

PlyMesh MakePipeElbow(int around, int along) {
    PlyMesh mesh;
    mesh.fieldNames = {"temperature"};
    mesh.fields.resize(1);
    for (int j = 0; j < along; ++j) {
        const double u = double(j) / (along - 1);
        const double phi = u * std::numbers::pi / 2;
        const double cx = kBendRadius * std::cos(phi), cy = kBendRadius * std::sin(phi);
        for (int i = 0; i < around; ++i) {
            const double psi = 2 * std::numbers::pi * i / around;
            // Around the pipe: outwards from the bend's centre and up.
            const double out = kPipeRadius * std::cos(psi), up = kPipeRadius * std::sin(psi);
            mesh.positions.insert(mesh.positions.end(), {float(cx + out * std::cos(phi)),
                                                         float(cy + out * std::sin(phi)), float(up)});
            const double temperature = 90 - 50 * u - 4 * std::cos(psi) * std::sin(std::numbers::pi * u);
            mesh.fields[0].push_back(float(temperature));
        }
    }
    GridTriangles(mesh, around, along, true);
    return mesh;
}

} // namespace samples
