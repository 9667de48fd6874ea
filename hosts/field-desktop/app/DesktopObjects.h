// The sample desktop's objects as Fieldscope sees them: a named drawing per mesh that fills its triangles
// with the bands of the chosen field, a colour key per field, the project, design and instance, and the
// host's editor, editor window and editor factory.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "fieldscope/render/HostInterfaces.h"
#include "fieldscope/view/Editor3D.h"
#include "fieldscope/view/Editor3DFactory.h"
#include "fieldscope/view/Editor3DView.h"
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

// The host's side of the editor road: the project, the design of the mesh and its one instance.
class DesktopProject : public IProject {
public:
    explicit DesktopProject(std::string name) : m_name(std::move(name)) {}
    AString GetName() const override { return AString(m_name); }

private:
    std::string m_name;
};

class MeshDesign : public IDesign {
public:
    MeshDesign(std::string name, IProject* project) : m_name(std::move(name)), m_project(project) {}
    AString GetName() const override { return AString(m_name); }
    void* GetService(int) override { return nullptr; }
    // The desktop keeps no command history: a command is taken over and dropped.
    void ExecuteCommand(VantrelCommand* command) override;
    IProject* GetProject() override { return m_project; }

private:
    std::string m_name;
    IProject* m_project;
};

class MeshInstance : public IDesignInstance {
public:
    explicit MeshInstance(IDesign* design) : m_design(design) {}
    IDesign* GetDesign() override { return m_design; }
    IProject* GetProject() override { return m_design->GetProject(); }
    IDesignEditorInstance* GetDesignEditorInstance() override { return nullptr; }
    void OnEditorActivated(CEditor3D*) override {}
    void OnEditorDeactivated(CEditor3D*) override {}
    void AddContextMenuItems(CMenu*) override {}
    void GetVariableValues(VariableValues&) override {}
    void StartAnimation(CEditor3D*, IAnimationSetup*, const IFieldscopeContext*) override {}

private:
    IDesign* m_design;
};

// The desktop's 3D editor of a mesh design.
class DesktopEditor : public CEditor3D {
public:
    DesktopEditor(IDesign* design, Editor3DFactory* factory) : CEditor3D(design, factory) {}
    void* GetInterfaceOfKind(int) override { return nullptr; }
    AString GetEditorName() override { return AString(L"Mesh"); }
    int GetDocumentKind() const override { return 1; }
    bool IsModified() const override { return false; }
    int GetHelpContext() const override { return 0; }
    void OnDesignChanged() override {}
    void DeselectAll() override;
    // The editor's window of the instance, null when none is open.
    class DesktopView* ViewOf(IDesignInstance* instance) const;
};

// The desktop's editor windows: the library's editor view, with the camera readable for --camera.
class DesktopView : public CEditor3DView {
    DECLARE_DYNCREATE(DesktopView)
public:
    // The kit's model-view and projection matrices (column by column) as the last paint left them.
    void GetCamera(float modelView[16], float projection[16]);
};

// The desktop's editor factory: its editors are DesktopEditors in split child frames of DesktopViews.
class DesktopFactory : public Editor3DFactory {
public:
    DesktopFactory();
    AString GetFactoryName() override { return AString(L"Field Desktop"); }
    AString GetToolbarOwnerName() override { return AString(L"Field Desktop"); }
    CEditor3D* CreateEditor3D(IDesign* design) override { return new DesktopEditor(design, this); }
};

} // namespace desktop
