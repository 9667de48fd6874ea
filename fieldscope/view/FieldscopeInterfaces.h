// The interfaces that a 3D view offers its host and its drawings: the view as the host sees it, the sink
// that drawings and colour keys are handed to, the controller of a sub-view (a part of the window with a
// camera of its own) and the view's identity. Operations are declared in each interface's own order.
#pragma once

#include <list>
#include <memory>

#include "platform/mfc/Geometry.h"
#include "platform/talmek/InterfaceQueriable.h"
#include "platform/talmek/VtlContext.h"

class IColorKey;
class IDesignInstance;
class IDraw3DDevice;
class IDrawing3D;
class IFieldscopeContext;
struct vgl_DrawFun;

class IFieldscope {
public:
    // The drawings the view shows, in drawing order.
    virtual const std::list<const IDrawing3D*>& GetVisibleDrawings() const = 0;
    // The document view's context handed to every drawing call; null for a plain view.
    virtual IFieldscopeContext* GetContext() const = 0;
    virtual IDesignInstance* GetDesignInstance() const = 0;

protected:
    virtual ~IFieldscope() = default;
};

class IDrawing3DSink {
public:
    // The host keeps owning what it hands in; the view keeps pointers only.
    virtual bool AddDrawObject(const IDrawing3D* drawing, bool invalidate) = 0;
    virtual bool AddDrawObject(const std::list<const IDrawing3D*>& drawings, bool invalidate) = 0;
    virtual bool RemoveDrawObject(const IDrawing3D* drawing, bool invalidate) = 0;
    virtual bool RemoveAllDrawObjects(bool invalidate) = 0;
    virtual bool ReplaceDrawObject(const IDrawing3D* oldDrawing, const IDrawing3D* newDrawing,
                                   bool invalidate) = 0;
    virtual bool AddColorKey(IColorKey* key) = 0;
    virtual bool RemoveColorKey(IColorKey* key) = 0;

protected:
    virtual ~IDrawing3DSink() = default;
};

class ISubViewRenderController : public IInterfaceQueriable {
public:
    ~ISubViewRenderController() override = default;
    virtual long GetSubViewID() const = 0;
    // Prepares the device for drawing the sub-view; what it changed is put back when the scope goes.
    virtual std::unique_ptr<IVtlContext> SetupDrawFun(IDraw3DDevice& device) = 0;
    // Projection limits: left, right, bottom, top, near, far.
    virtual void GetMaxProjectionLimits(float& left, float& right, float& bottom, float& top, float& nearZ,
                                        float& farZ) const = 0;
    virtual void GetCurrentProjectionLimits(float& left, float& right, float& bottom, float& top,
                                            float& nearZ, float& farZ) const = 0;
    // The sub-view's part of the device's window, y upward (top is the larger y).
    virtual void GetViewportOfSubView(CRect& viewport, const IDraw3DDevice& device) const = 0;
    virtual bool MaintainProjectionAspectRatioWhileInteracting() const = 0;
    virtual bool SupportsDynamicViewInteraction() const = 0;
    virtual void SetProjectionIntersectWithBounds(float xmin, float xmax, float ymin, float ymax, float zmin,
                                                  float zmax) = 0;
    virtual void UpdateProjectionLimitsToFitAllDrawings() = 0;
    virtual void UpdateCameraSettingsFrom(vgl_DrawFun* df) = 0;
    virtual void SyncVisualContentWithProjection(const IFieldscopeContext* context) = 0;
};

class IViewIdentifier {
public:
    virtual long GetViewID() const = 0;

protected:
    virtual ~IViewIdentifier() = default;
};
