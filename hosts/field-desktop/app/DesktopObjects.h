// The sample desktop's objects as Fieldscope sees them: a named drawing per mesh that fills its triangles
// with the bands of the chosen field, a colour key per field, and the document and view that show them.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "fieldscope/render/HostInterfaces.h"
#include "fieldscope/view/Basic3DDoc.h"
#include "fieldscope/view/BasicDocBased3DView.h"
#include "hosts/field-desktop/PlyMesh.h"

namespace desktop {

// How many levels a key has; its colour map has one colour more, from blue at the bottom to red at the top.
constexpr int kKeyLevels = 8;

// The key of one field: levels evenly spaced strictly between the field's smallest and largest value.
class FieldKey : public IColorKey {
public:
    FieldKey(std::string field, float min, float max);

    AString GetName() const override;
    void GetLevelsAndColorMap(vis_Levels* levels, vis_ColorMap* colorMap) const override;
    void GetDrawings(std::vector<const IDrawing3D*>& drawings) const override { drawings = m_drawings; }
    void Modify() override {}
    bool IsDisplayable() const override { return true; }
    bool UsesAnimationRange() const override { return false; }
    void AdjustAnimationRange(double&, double&) const override {}

    void AddDrawing(const IDrawing3D* drawing) { m_drawings.push_back(drawing); }
    // The band of a value: 0 below the first level, kKeyLevels at or above the last.
    int BandOf(float value) const;
    float Level(int index) const { return m_levels[static_cast<size_t>(index)]; }
    // The colour of a band (0 ... kKeyLevels), components 0 ... 1.
    static void BandColour(int band, float rgb[3]);

private:
    std::string m_field;
    float m_min, m_max;
    std::vector<float> m_levels;
    std::vector<const IDrawing3D*> m_drawings;
};

// A mesh drawn as the bands of one of its fields: each triangle is cut along the key's levels and every
// piece filled with its band's colour, unlit unless asked, so that the picture shows the key's colours.
class MeshDrawing : public INamedDrawing3D {
public:
    MeshDrawing(std::string name, const PlyMesh& mesh, int field, const FieldKey& key, bool lit);

    bool DrawOverlay(IDraw3DDevice*, CDC*, const IFieldscopeContext*, int) const override { return true; }
    bool Draw3D(IDraw3DDevice* device, const IFieldscopeContext* context, bool opaquePass) const override;
    bool GetExtent(double min[3], double max[3], const IFieldscopeContext* context) const override;
    bool GetExtentForInstance(IDesignInstance*, double min[3], double max[3]) const override {
        return GetExtent(min, max, nullptr);
    }
    IAnimationSetup* HasFrames() const override { return nullptr; }
    ISubViewRenderController* GetSubViewRenderController(const IFieldscopeContext*) const override {
        return nullptr;
    }
    AString GetName() const override;
    bool CanChangeVisibility() const override { return true; }
    bool IsSelected() const override { return m_selected; }
    void Deselect() override { m_selected = false; }
    bool IsShownByDefault() const override { return true; }
    bool CanRestoreVisibility() const override { return true; }
    AString GetCategory() const override { return AString(L"Meshes"); }
    bool GetSelectionExtent(double min[3], double max[3], const IFieldscopeContext* context) const override {
        return GetExtent(min, max, context);
    }
    bool IsInContext(const IFieldscopeContext*) const override { return true; }

    void Select() { m_selected = true; }

private:
    std::string m_name;
    const PlyMesh& m_mesh;
    int m_field;
    const FieldKey& m_key;
    bool m_lit;
    bool m_selected = false;
};

// The desktop's design: the meshes with their drawings and keys.
class DesktopDesign {
public:
    // The field to show: by name, or the first one when the name is empty. False with a message when the
    // mesh has no such field (or none at all).
    bool AddMesh(std::string name, PlyMesh mesh, const std::string& field, bool lit, std::string& error);

    const std::vector<std::unique_ptr<MeshDrawing>>& Drawings() const { return m_drawings; }
    const std::vector<std::unique_ptr<FieldKey>>& Keys() const { return m_keys; }
    const PlyMesh& Mesh(size_t i) const { return *m_meshes[i]; }
    int Field(size_t i) const { return m_fields[i]; }

private:
    std::vector<std::unique_ptr<PlyMesh>> m_meshes;
    std::vector<int> m_fields;
    std::vector<std::unique_ptr<FieldKey>> m_keys;
    std::vector<std::unique_ptr<MeshDrawing>> m_drawings;
};

class DesktopDoc : public Basic3DDoc {
    DECLARE_DYNCREATE(DesktopDoc)
public:
    void SetDesign(DesktopDesign* design) { m_design = design; }
    DesktopDesign* Design() const { return m_design; }

    bool IsAnythingSelected() const override;
    bool IsAnythingSelectedInAnyView() const override { return IsAnythingSelected(); }
    void GetAllDrawings(std::vector<INamedDrawing3D*>& drawings) const override;
    void DeselectAll() override;

private:
    DesktopDesign* m_design = nullptr;
};

class DesktopView : public BasicDocBased3DView {
    DECLARE_DYNCREATE(DesktopView)
public:
    void GetAllDrawings(std::vector<INamedDrawing3D*>& drawings) const override;
    void GetAllColorKeys(std::list<IColorKey*>& keys) const override;
    // The kit's model-view and projection matrices (column by column) as the last paint left them.
    void GetCamera(float modelView[16], float projection[16]);
};

} // namespace desktop
