// The host's project, design, drawing, colour-key and animation interfaces that Fieldscope calls. The
// host implements them and keeps the objects alive while Fieldscope holds them; operations are declared
// in each interface's own order. Types of other parts of the system are only named here.
#pragma once

#include <vector>

#include "platform/zorvik/AString.h"

class CDC;
class CEditor3D;
class CMenu;
class IDraw3DDevice;
class IDesignEditorInstance;
class IFieldscopeContext;
class ISubViewRenderController;
class VantrelCommand;
class VariableValues;
struct vis_Levels;
struct vis_ColorMap;
class IAnimationSetup;

// Kinds of design service.
constexpr int kFrameGeneratorService = 34;
constexpr int kDrawingCategoryService = 35;

class IProject {
public:
    virtual AString GetName() const = 0;

protected:
    virtual ~IProject() = default;
};

class IDesign {
public:
    virtual AString GetName() const = 0;
    // The design's service of that kind, null when it has none.
    virtual void* GetService(int kind) = 0;
    // Runs and records the command and takes it over.
    virtual void ExecuteCommand(VantrelCommand* command) = 0;
    virtual IProject* GetProject() = 0;

protected:
    virtual ~IDesign() = default;
};

class IDesignInstance {
public:
    virtual IDesign* GetDesign() = 0;
    virtual IProject* GetProject() = 0;
    virtual IDesignEditorInstance* GetDesignEditorInstance() = 0;
    virtual void OnEditorActivated(CEditor3D* editor) = 0;
    virtual void OnEditorDeactivated(CEditor3D* editor) = 0;
    virtual void AddContextMenuItems(CMenu* menu) = 0;
    virtual void GetVariableValues(VariableValues& values) = 0;
    virtual void StartAnimation(CEditor3D* editor, IAnimationSetup* animation,
                                const IFieldscopeContext* context) = 0;

protected:
    virtual ~IDesignInstance() = default;
};

class IDrawing3D {
public:
    // Pass 2 is the 2D pass (dc null), pass 3 the GDI pass; false ends the pass.
    virtual bool DrawOverlay(IDraw3DDevice* device, CDC* dc, const IFieldscopeContext* context,
                             int pass) const = 0;
    virtual bool Draw3D(IDraw3DDevice* device, const IFieldscopeContext* context, bool opaquePass) const = 0;
    virtual bool GetExtent(double min[3], double max[3], const IFieldscopeContext* context) const = 0;
    virtual bool GetExtentForInstance(IDesignInstance* instance, double min[3], double max[3]) const = 0;
    // The drawing's animation object, null when it cannot be animated.
    virtual IAnimationSetup* HasFrames() const = 0;
    virtual ISubViewRenderController* GetSubViewRenderController(const IFieldscopeContext* context) const = 0;

protected:
    virtual ~IDrawing3D() = default;
};

class INamedDrawing3D : public IDrawing3D {
public:
    virtual AString GetName() const = 0;
    virtual bool CanChangeVisibility() const = 0;
    virtual bool IsSelected() const = 0;
    virtual void Deselect() = 0;
    virtual bool IsShownByDefault() const = 0;
    virtual bool CanRestoreVisibility() const = 0;
    virtual AString GetCategory() const = 0;
    virtual bool GetSelectionExtent(double min[3], double max[3],
                                    const IFieldscopeContext* context) const = 0;
    virtual bool IsInContext(const IFieldscopeContext* context) const = 0;
};

// The design's service of kind kDrawingCategoryService: the categories of its drawings in the visibility
// dialog, and the notice of drawings a window showed or hid.
class DrawingCategoryService {
public:
    virtual void GetCategoryNames(std::vector<AString>& names, CEditor3D* editor) = 0;
    // The category a drawing is listed under.
    virtual AString GetCategoryOf(const INamedDrawing3D* drawing) = 0;
    virtual void OnVisibilityChanged(std::vector<const INamedDrawing3D*>& drawings, bool shown) = 0;

protected:
    virtual ~DrawingCategoryService() = default;
};

class IColorKey {
public:
    virtual AString GetName() const = 0;
    virtual void GetLevelsAndColorMap(vis_Levels* levels, vis_ColorMap* colorMap) const = 0;
    virtual void GetDrawings(std::vector<const IDrawing3D*>& drawings) const = 0;
    virtual void Modify() = 0;
    virtual bool IsDisplayable() const = 0;
    virtual bool UsesAnimationRange() const = 0;
    virtual void AdjustAnimationRange(double& min, double& max) const = 0;

protected:
    virtual ~IColorKey() = default;
};

class IFrame3D {
public:
    virtual void DrawFrame(IDraw3DDevice* device, const IFieldscopeContext* context, bool opaquePass) = 0;
    virtual void Discard() = 0;

protected:
    virtual ~IFrame3D() = default;
};

class IAnimationSetup {
public:
    // One value per frame: its size is the number of frames.
    virtual std::vector<double> GetFrameValues() const = 0;

protected:
    virtual ~IAnimationSetup() = default;
};

class IAnimationPlayPanel {
public:
    virtual int GetFrameIndex() const = 0;
    virtual int GetNumFrames() const = 0;
    virtual double GetFrameRate() const = 0; // frames per second
    virtual void RefreshFrame() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void OnViewDestroyed() = 0;

protected:
    virtual ~IAnimationPlayPanel() = default;
};
