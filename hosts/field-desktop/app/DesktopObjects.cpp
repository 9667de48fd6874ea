/*
 * Turns meshes with a value at each vertex into coloured bands and supplies the editor classes
 * that show them. AddMesh builds a key from the range of the chosen field, then a drawing that
 * refers to that mesh and key. Draw3D asks the key which bands a triangle spans, cuts the triangle
 * at the levels between them and fills the pieces. GetLevelsAndColorMap hands out the same levels
 * and colours, so picture and key agree.
 */
#include "hosts/field-desktop/app/DesktopObjects.h"

#include <algorithm>
#include <cmath>

#include "fieldscope/render/Draw3DDevice.h"
#include "fieldscope/render/VKIRenderContext.h"
#include "fieldscope/view/ChildFrame3D.h"
#include "fieldscope/view/Editor3DDoc.h"
#include "platform/talmek/Commands.h"
#include "platform/vki/ColorMap.h"
#include "platform/vki/DrawFun.h"
#include "platform/vki/Levels.h"

namespace desktop {

namespace {

AString Wide(const std::string& text) {
    return AString(text);
}

// A corner of a piece of a triangle: its place and its value.
struct Corner {
    float p[3];
    float v;
};

// Keeps the part of a convex polygon where (value - level) * side >= 0, side +1 or -1.
std::vector<Corner> Clip(const std::vector<Corner>& polygon, float level, float side) {
    std::vector<Corner> out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Corner& a = polygon[i];
        const Corner& b = polygon[(i + 1) % n];
        // A corner exactly on the level gives 0 and counts as inside for either side, so
        // neighbouring bands meet without a gap.
        const float da = (a.v - level) * side, db = (b.v - level) * side;
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            // The ends lie on different sides, so da - db is not 0. An edge from value 0 to 2, cut
            // at level 0.5 with side 1, has da = -0.5, db = 1.5 and t = 0.25.
            const float t = da / (da - db);
            Corner c;
            for (int k = 0; k < 3; ++k)
                c.p[k] = a.p[k] + t * (b.p[k] - a.p[k]);
            // Set to the level itself, not interpolated, so rounding cannot put the new corner
            // beside it.
            c.v = level;
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

// ---- FieldKey ----

FieldKey::FieldKey(std::string field, float min, float max)
    : m_field(std::move(field)), m_min(min), m_max(max) {
    // A field of one value still gets a key of distinct levels.
    if (!(m_max > m_min)) m_max = m_min + 1;
    // A range of 0 to 9 gives the levels 1, 2 ... 8; dividing by kKeyLevels + 1 keeps them off
    // both ends. BandOf needs them ascending.
    for (int i = 1; i <= kKeyLevels; ++i)
        m_levels.push_back(m_min + (m_max - m_min) * float(i) / float(kKeyLevels + 1));
}

AString FieldKey::GetName() const {
    return Wide(m_field);
}

void FieldKey::GetLevelsAndColorMap(vis_Levels* levels, vis_ColorMap* colorMap) const {
    levels->Define(VIS_LEVELS_LINEAR, kKeyLevels);
    for (int i = 0; i < kKeyLevels; ++i)
        levels->SetValue(i + 1, m_levels[static_cast<size_t>(i)]);
    levels->SetMinMax(m_min, m_max);
    colorMap->Define(VIS_COLORMAP_RGB, kKeyLevels + 1);
    for (int band = 0; band <= kKeyLevels; ++band) {
        float rgb[1][3];
        BandColour(band, rgb[0]);
        colorMap->SetRGB(1, band, rgb);
    }
}

// Counts the levels at or below the value by binary search: with levels 1 to 8, 2.5 is in band 2
// and 3 in band 3.
int FieldKey::BandOf(float value) const {
    return static_cast<int>(std::upper_bound(m_levels.begin(), m_levels.end(), value) - m_levels.begin());
}

void FieldKey::BandColour(int band, float rgb[3]) {
    // Blue, cyan, green, yellow, red at even steps, and the bands between them.
    static const float kStops[5][3] = {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    // Maps bands 0 ... 8 to places 0 ... 4 along the stops; band 3 gives 1.5, halfway from cyan to
    // green.
    const float t = float(std::clamp(band, 0, kKeyLevels)) / float(kKeyLevels) * 4.0f;
    // The last band gives t = 4, where no further stop follows; holding i at 3 makes f = 1, plain
    // red.
    const int i = std::min(3, static_cast<int>(t));
    const float f = t - float(i);
    for (int k = 0; k < 3; ++k)
        rgb[k] = kStops[i][k] + f * (kStops[i + 1][k] - kStops[i][k]);
}

// ---- MeshDrawing ----

MeshDrawing::MeshDrawing(std::string name, const PlyMesh& mesh, int field, const FieldKey& key, bool lit)
    : m_name(std::move(name)), m_mesh(mesh), m_field(field), m_key(key), m_lit(lit) {}

AString MeshDrawing::GetName() const {
    return Wide(m_name);
}

bool MeshDrawing::GetExtent(double min[3], double max[3], const IFieldscopeContext*) const {
    if (m_mesh.VertexCount() == 0) return false;
    m_mesh.Extent(min, max);
    return true;
}

bool MeshDrawing::Draw3D(IDraw3DDevice* device, const IFieldscopeContext*, bool opaquePass) const {
    if (!opaquePass) return true;
    vgl_DrawFun* df = device->GetDrawFun();
    VKIRenderContext context(df);
    context.Set_LightingCalculations(m_lit);
    context.Set_TwoSidedLighting(true);
    const std::vector<float>& values = m_mesh.fields[static_cast<size_t>(m_field)];
    const auto& pos = m_mesh.positions;
    std::vector<Corner> triangle(3);
    // Each of the two cuts adds at most one corner to a convex piece, 3 to 4 to 5, so eight places
    // are enough.
    float points[8][3], normals[8][3];
    float rgb[3];
    for (size_t t = 0; t < m_mesh.TriangleCount(); ++t) {
        int lo = kKeyLevels, hi = 0;
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = m_mesh.triangles[t * 3 + static_cast<size_t>(k)];
            for (int c = 0; c < 3; ++c)
                triangle[static_cast<size_t>(k)].p[c] = pos[v * 3 + static_cast<size_t>(c)];
            triangle[static_cast<size_t>(k)].v = values[v];
            const int band = m_key.BandOf(values[v]);
            lo = std::min(lo, band);
            hi = std::max(hi, band);
        }
        const Corner &a = triangle[0], &b = triangle[1], &c = triangle[2];
        float n[3] = {(b.p[1] - a.p[1]) * (c.p[2] - a.p[2]) - (b.p[2] - a.p[2]) * (c.p[1] - a.p[1]),
                      (b.p[2] - a.p[2]) * (c.p[0] - a.p[0]) - (b.p[0] - a.p[0]) * (c.p[2] - a.p[2]),
                      (b.p[0] - a.p[0]) * (c.p[1] - a.p[1]) - (b.p[1] - a.p[1]) * (c.p[0] - a.p[0])};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length <= 0) continue;
        for (float& x : n)
            x /= length;
        // Corners in bands 1, 1 and 3 give pieces for bands 1, 2 and 3. The bottom band has no
        // level below it and the top band none above.
        for (int band = lo; band <= hi; ++band) {
            std::vector<Corner> piece = triangle;
            if (band > 0) piece = Clip(piece, m_key.Level(band - 1), 1);
            if (band < kKeyLevels && piece.size() >= 3) piece = Clip(piece, m_key.Level(band), -1);
            if (piece.size() < 3) continue;
            const int count = static_cast<int>(std::min<size_t>(piece.size(), 8));
            for (int i = 0; i < count; ++i)
                for (int k = 0; k < 3; ++k) {
                    points[i][k] = piece[static_cast<size_t>(i)].p[k];
                    normals[i][k] = n[k];
                }
            FieldKey::BandColour(band, rgb);
            context.SetColor(rgb);
            df->Polygon(VGL_POLYGON, count, points, normals);
        }
    }
    return true;
}

// ---- DesktopDesign ----

bool DesktopDesign::AddMesh(std::string name, PlyMesh mesh, const std::string& field, bool lit,
                            std::string& error) {
    // Both checks come before the lists are touched, so a refused mesh leaves the design
    // unchanged.
    if (mesh.fields.empty()) {
        error = name + ": the mesh has no field to show";
        return false;
    }
    const int index = field.empty() ? 0 : mesh.FieldIndex(field);
    if (index < 0) {
        error = name + ": there is no field " + field + " (the mesh has:";
        for (const std::string& f : mesh.fieldNames)
            error += " " + f;
        error += ")";
        return false;
    }
    // The four lists share one index per mesh. Mesh and key have allocations of their own, so the
    // references in a drawing stay valid when the lists grow.
    m_meshes.push_back(std::make_unique<PlyMesh>(std::move(mesh)));
    m_fields.push_back(index);
    float min, max;
    m_meshes.back()->FieldRange(index, min, max);
    m_keys.push_back(
        std::make_unique<FieldKey>(m_meshes.back()->fieldNames[static_cast<size_t>(index)], min, max));
    m_drawings.push_back(
        std::make_unique<MeshDrawing>(std::move(name), *m_meshes.back(), index, *m_keys.back(), lit));
    m_keys.back()->AddDrawing(m_drawings.back().get());
    return true;
}

// ---- The editor road ----

void MeshDesign::ExecuteCommand(VantrelCommand* command) {
    delete command;
}

void DesktopEditor::DeselectAll() {
    std::vector<INamedDrawing3D*> all;
    GetAllDrawings(all);
    for (INamedDrawing3D* d : all)
        d->Deselect();
}

// A matching window of another class is passed over, so null can also mean that no DesktopView
// shows the instance.
DesktopView* DesktopEditor::ViewOf(IDesignInstance* instance) const {
    for (CEditor3DView* view : EditorViews())
        if (view->GetDesignInstance() == instance)
            if (auto* ours = dynamic_cast<DesktopView*>(view)) return ours;
    return nullptr;
}

IMPLEMENT_DYNCREATE(DesktopView, CEditor3DView)

void DesktopView::GetCamera(float modelView[16], float projection[16]) {
    GetDrawFun()->GetFloat(VGL_MODELVIEWMATRIX, modelView);
    GetDrawFun()->GetFloat(VGL_PROJMATRIX, projection);
}

// Naming DesktopView as the view class lets the cast in ViewOf succeed; document and frame are the
// library's own.
DesktopFactory::DesktopFactory()
    : Editor3DFactory(1, 0, RUNTIME_CLASS(CEditor3DDoc), RUNTIME_CLASS(DesktopView),
                      RUNTIME_CLASS(CChildFrame3D)) {}

} // namespace desktop
