// The 3D view of every Fieldscope window: a view of the host's document/view framework that owns one kit
// OpenGL device with its drawing function, a screen device over it and a kit interactor that turns drags
// into camera moves. It keeps the drawings and colour keys it shows (pointers only; the host owns them) and
// paints them in passes: background, opaque 3D, blended 3D, 2D in pixel coordinates, then after the swap a
// GDI pass onto the front buffer. Printing and the render-buffer pictures run the same passes on their own
// devices.
#pragma once

#include <cfloat>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "fieldscope/render/Screen3DDevice.h"
#include "fieldscope/view/FieldscopeInterfaces.h"
#include "platform/mfc/Geometry.h"
#include "platform/talmek/VantrelView.h"
#include "platform/zorvik/AString.h"
#include "platform/zorvik/Block.h"
#include "platform/zorvik/Geom3D.h"

class CBaseSetupDlg;
class CPrinter3DDevice;
struct CPrintInfo;
class CDraw3DDevice;
class CFieldscope;
class IColorKey;
class IFrame3D;
class VkiPosition;
struct vgl_IActor;
struct vgl_OpenGLDev;
struct vis_Levels;

// The client rectangles (window coordinates, y down) of the sub-views that drawings name, kept so that
// mouse moves need not ask every sub-view for its viewport.
class SubViewRenderControllerCache {
public:
    explicit SubViewRenderControllerCache(CFieldscope* owner) : m_ownerFieldscope(owner) {}

    bool IsCacheValid() const { return m_isValid; }
    void Invalidate();
    void Update(const std::set<ISubViewRenderController*>& controllers);
    // The first sub-view, in the map's order, whose rectangle holds the point; null when none.
    ISubViewRenderController* Find(const CPoint& point) const;
    const std::map<ISubViewRenderController*, CRect>& Rectangles() const { return m_svRCCache; }

private:
    std::map<ISubViewRenderController*, CRect> m_svRCCache;
    bool m_isValid = false;
    CFieldscope* m_ownerFieldscope;
};

class CFieldscope : public CVantrelView,
                    public IFieldscope,
                    public IDrawing3DSink,
                    public ISubViewRenderController,
                    public virtual IViewIdentifier {
    DECLARE_DYNCREATE(CFieldscope)

public:
    using DrawingList = std::list<const IDrawing3D*>;
    using SubViewDrawingMap = std::map<ISubViewRenderController*, DrawingList>;

    // The sub-view under the press of the current drag.
    class DraggedSubView {
    public:
        explicit DraggedSubView(CFieldscope& view) : m_view(view) { Clear(); }
        void Clear();
        void OnDragStart(ISubViewRenderController* subView);
        void OnDragEnd();
        ISubViewRenderController* GetSubView() { return m_pDraggedSubView; }
        const ISubViewRenderController* GetSubView() const { return m_pDraggedSubView; }
        bool GetPreDragProjection(float& left, float& right, float& bottom, float& top, float& nearZ,
                                  float& farZ) const;

    private:
        CFieldscope& m_view;
        ISubViewRenderController* m_pDraggedSubView = nullptr;
        float m_preDragLimits[6] = {};
    };

    CFieldscope();
    ~CFieldscope() override;

    // ---- Virtual operations of the view, in their slot order ----
    virtual bool GetBoundingBox(double min[3], double max[3]) const;
    virtual bool GetNeedLights() const;
    virtual void GetAmbientLight(float rgb[3]) const;
    virtual short GetNumDistantLights() const;
    virtual void GetDistantLight(short index, float colour[3], float position[3]) const;
    virtual void SetNeedLights(bool on);
    virtual void SetAmbientLight(float rgb[3]);
    virtual void SetDistantLight(short index, float colour[3], float position[3]);
    virtual float GetSpecularIntensity() const;
    virtual float GetSpecularShininess() const;
    virtual void SetSpecularIntensity(float intensity);
    virtual void SetSpecularShininess(float shininess);
    virtual void SetNumDistantLights(short count);
    virtual void GetDefaultViewDirection(float direction[3]) const;
    virtual bool IsPlainBakColor() const;
    virtual void GetPlainBakColor(float rgb[3]) const;
    virtual void GetGradientBakColor(float lower[3], float upper[3]) const;
    virtual void SetPlainBakColor(float rgb[3]);
    virtual void SetGradientBakColor(float lower[3], float upper[3]);
    virtual void GetProjectionType(bool& ortho, float& distance) const;
    virtual void SetProjectionTypeToOrtho();
    virtual void SetProjectionTypeToPerspective(float distance);
    virtual unsigned GetRotateKeys() const;
    virtual unsigned GetZoomKeys() const;
    virtual unsigned GetPanKeys() const;
    virtual unsigned GetRefreshFrequencyForSpin() const;
    virtual void SetViewDirection(float direction[3]);
    virtual void GetViewDirection(float direction[3]) const;
    virtual bool IsAnimating() const { return false; }
    virtual void OnDrawingHasChanged(std::vector<IDrawing3D*> drawings, bool refresh);
    virtual void OnDrawingHasChanged(IDrawing3D* drawing, bool refresh);
    virtual bool ProcessKey(unsigned nChar, unsigned nRepCnt, unsigned nFlags);
    virtual bool RefreshTo(IDraw3DDevice* device, bool opaquePass);
    virtual bool RefreshTo(IDraw3DDevice* device);
    virtual bool Refresh2D(IDraw3DDevice* device);
    virtual bool RefreshGDIToFrontBuffer(IDraw3DDevice* device);
    virtual int GetMinimumRefreshTime() const { return 400; }
    virtual void GetUpDirection(const float direction[3], float up[3]) const;
    virtual void GetFrontViewDirection(float direction[3]) const;
    virtual void GetTopViewDirection(float direction[3]) const;
    virtual void GetBottomViewDirection(float direction[3]) const;
    virtual void GetRightViewDirection(float direction[3]) const;
    virtual void GetLeftViewDirection(float direction[3]) const;
    virtual void GetLeftTopViewDirection(float direction[3], float a) const;
    virtual void GetRightTopViewDirection(float direction[3], float a) const;
    virtual void GetLeftBottomViewDirection(float direction[3], float a) const;
    virtual void GetRightBottomViewDirection(float direction[3], float a) const;
    virtual void DeleteScreenDevice(CScreen3DDevice* device);
    virtual IFrame3D* GetCurrentFrame(const IDrawing3D*) const { return nullptr; }
    virtual void Initialize(const CView* other);
    virtual void UpdateBoundingBox(double[3], double[3]) {}
    virtual void GetVisibleDrawingList(DrawingList& drawings) const;
    virtual unsigned GetDragMode() const;
    virtual void SetDragMode(unsigned mode);
    virtual bool GetStereoMode() const { return m_isStereo; }
    virtual void UpdateColorKeyLevels(IColorKey*, vis_Levels*) {}
    virtual const CTransf3D* GetCurrentCoordinateTransform() { return nullptr; }
    virtual bool IsDrawingVisible(const IDrawing3D* drawing) const { return IsDisplayed(drawing); }
    virtual std::unique_ptr<IVtlContext> GetGDIRenderContext(CDC&) const { return nullptr; }
    virtual bool SupportsDynamicRotation() const { return true; }
    virtual int GetPrintBufImageSize() const { return 1024; }
    virtual void PreHandleTerminalServiceSwitch(bool, bool) {}
    virtual void DoSortDrawings(DrawingList&, const IDrawing3D*) const {}
    virtual void CustomOnDrawListChanged(const DrawingList*, const DrawingList*) {}
    virtual void UpdateContextMenu(CMenu* menu);

    // ---- IFieldscope ----
    const DrawingList& GetVisibleDrawings() const override { return m_drawList; }
    IFieldscopeContext* GetContext() const override { return nullptr; }
    IDesignInstance* GetDesignInstance() const override { return nullptr; }

    // ---- IDrawing3DSink ----
    bool AddDrawObject(const IDrawing3D* drawing, bool invalidate) override;
    bool AddDrawObject(const DrawingList& drawings, bool invalidate) override;
    bool RemoveDrawObject(const IDrawing3D* drawing, bool invalidate) override;
    bool RemoveAllDrawObjects(bool invalidate) override;
    bool ReplaceDrawObject(const IDrawing3D* oldDrawing, const IDrawing3D* newDrawing,
                           bool invalidate) override;
    bool AddColorKey(IColorKey* key) override;
    bool RemoveColorKey(IColorKey* key) override;

    // ---- The view as the controller of the drawings that name no sub-view ----
    void* QueryInterface(int) override { return nullptr; }
    long GetSubViewID() const override;
    std::unique_ptr<IVtlContext> SetupDrawFun(IDraw3DDevice&) override { return nullptr; }
    void GetMaxProjectionLimits(float& left, float& right, float& bottom, float& top, float& nearZ,
                                float& farZ) const override;
    void GetCurrentProjectionLimits(float& left, float& right, float& bottom, float& top, float& nearZ,
                                    float& farZ) const override;
    void GetViewportOfSubView(CRect& viewport, const IDraw3DDevice& device) const override;
    bool MaintainProjectionAspectRatioWhileInteracting() const override { return true; }
    bool SupportsDynamicViewInteraction() const override { return true; }
    void SetProjectionIntersectWithBounds(float, float, float, float, float, float) override;
    void UpdateProjectionLimitsToFitAllDrawings() override;
    void UpdateCameraSettingsFrom(vgl_DrawFun* df) override;
    void SyncVisualContentWithProjection(const IFieldscopeContext*) override {}

    // ---- IViewIdentifier ----
    long GetViewID() const override { return 0; }

    // ---- Devices, lights and background ----
    CScreen3DDevice* GetScreenDevice() { return m_screenDevice; }
    const CScreen3DDevice* GetScreenDevice() const { return m_screenDevice; }
    CScreen3DDevice* CreateScreenDevice(vgl_DrawFun* df);
    // Defines the view's lights in df (null: the screen device's drawing function).
    void UpdateLightingModel(vgl_DrawFun* df);
    void TurnOnOffScreenLights(vgl_DrawFun* df);
    // Gives a printer or render-buffer drawing function the screen's lights, depth modes and camera.
    void InitializeDeviceAttributesFromScreen(vgl_DrawFun* target);
    void DrawBackground(vgl_DrawFun* df);
    void StartPositioningLantern(VkiPosition* lantern);
    void StopPositioningLantern();
    void GetVkiViewDirection(float direction[3]) const;
    // Hands this view to the open modeless dialogs.
    void RefreshModelessDialogs();

    // ---- Menus and terminal services ----
    afx_msg void OnUpdatePan(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRotate(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSpin(CCmdUI* pCmdUI);
    afx_msg void OnUpdateViewZoomin(CCmdUI* pCmdUI);
    afx_msg void OnUpdateViewZoomout(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoom(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRotateAxis(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRotateCenter(CCmdUI* pCmdUI);
    // A menu item's text becomes the full view menu's text, a tab and the keys of the mask with "Drag".
    void UpdateMenuText(CCmdUI* pCmdUI, unsigned keys);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // ---- Draw list ----
    bool IsDisplayed(const IDrawing3D* drawing) const;

    // ---- Colour keys ----
    void BringColorKeyToTop(IColorKey* key, bool invalidate);
    // The top-most shown key whose frame holds the client point; null when none.
    IColorKey* GetColorKeyHit(CPoint point) const;
    bool IsMouseOn2DDrawing(const CPoint& point) const { return GetColorKeyHit(point) != nullptr; }
    void GetVisibleColorKeys(std::list<IColorKey*>& keys) const { keys = m_colorKeys; }
    // Where a key's frame stands (client pixels, y down); false for a key the view does not show.
    bool GetColorKeyPosition(IColorKey* key, CPoint& position) const;
    void SetColorKeyPosition(IColorKey* key, const CPoint& position);
    afx_msg void OnColorkeyModify();
    afx_msg void OnColorkeyHide();

    // ---- Bounding boxes ----
    // The box of the given drawings in the view's design instance; the default box when none has one.
    bool GetBoundingBox(double min[3], double max[3], const DrawingList& drawings) const;
    bool GetSelectionBoundingBox(double min[3], double max[3]);
    bool GetSelectionBoundingBox(double min[3], double max[3], const DrawingList& drawings);
    double GetBoundingBoxDiag() const;

    // ---- Window position ----
    void WriteWindowPosition(io::CBlock_func& parent) const override;
    void ReadWindowPosition(const io::CBlock_func& parent) override;

    // ---- Camera ----
    void InitializeViewDirection(float direction[3], vgl_DrawFun* df);
    void SetLookAt(const float eye[3], const float target[3], const float up[3]);
    void ZoomAndSetViewDirection(const double min[3], const double max[3], const CVec3D_T<double>& direction);
    afx_msg void OnFitall();
    void FitDrawings();
    void FitToDrawingsBBox(const DrawingList& drawings);
    void FitSelections();
    void FitToBoundingBox(const double min[3], const double max[3]);
    void FitZDepth();
    void RecenterZDepth();
    // Zooms by a drag over the fraction of the window height (negative: out).
    void ZoomOneStep(double fraction);
    afx_msg void ZoomInOneStep();
    afx_msg void ZoomOutOneStep();
    void QueryProjectionLimits(float& left, float& right, float& bottom, float& top, float& nearZ,
                               float& farZ) const;
    void QueryProjectionType(bool& ortho) const;
    void SetVKIProjectionTypeToOrtho();
    void SetVKIProjectionTypeToPerspective(float distance);
    void GetWindowExtents(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) const;
    // Sets the interactor's rotation centre for a drag of the function (only a rotation has one).
    void SetRotationCenter(int dragFunction);
    afx_msg void OnSize(UINT nType, int cx, int cy);

    // ---- Interaction: drag modes, mouse, keys, spin ----
    afx_msg void OnRotate();
    afx_msg void OnRotateCenter();
    afx_msg void OnRotateAxis();
    afx_msg void OnPan();
    afx_msg void OnZoom();
    afx_msg void OnViewZoomin();
    afx_msg void OnViewZoomout();
    afx_msg void OnSpin();
    afx_msg void OnNormal();
    afx_msg void OnViewEscapeDragMode();
    bool IsInNormalState() const { return m_cursorShape == 7 && !m_isDragging; }
    // The kit drag function for the mouse flags (with Alt added when it is down) and the drag mode.
    int CheckMouseMode(unsigned flags) const;
    void SetScreenCursorShape(unsigned flags, bool force);
    int GetCursorShape() const { return m_cursorShape; }
    bool DoesSubViewAtCursorPosSupportDynamicViewInteraction() const;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    void OnMouseMove2(UINT nFlags, CPoint point, bool force);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    bool OnButtonDblClick(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    void StartSpin();
    bool IsSpinning() const { return m_timerID != 0; }
    bool IsDragging() const { return m_isDragging; }
    int GetDragFunction() const { return m_dragFunction; }
    void StopSpin();
    const double* GetBoxCentre() const { return m_boxCentre; }
    // The interactor's refresh function: data is the view.
    static void IActorNeedsRefresh(vgl_IActor* iactor, void* data);

    // ---- Window ----
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    // ---- Printing: the current picture on one page with a header line of the title and the date ----
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    afx_msg void OnFilePageSetup();
    // Today as the header line shows it ("%A, %B %d, %Y"), empty when it cannot be made.
    static AString GetPrintDate();
    CPrinter3DDevice* GetPrinterDevice() const { return m_printerDevice; }
    bool IsPrintRunning() const { return m_isPrinting; }
    CBaseSetupDlg* GetPageSetupDialog() const { return m_pageSetupDlg.get(); }

    // ---- Process-wide ----
    static std::list<CFieldscope*> views_list;
    static bool s_classRegistered;
    static std::map<unsigned, int> ID_IactorMap;
    static constexpr const wchar_t* kOrientationMatrixBlock = L"OrientationMatrix";
    static void InitializeFieldscopeStatics();

    // For tests and for the view's own drawings: the kit objects the view owns.
    vgl_IActor* GetInteractor() const { return m_iactor; }
    vgl_OpenGLDev* GetOpenGLDevice() const { return m_openGLDev; }
    bool IsFitZDepthPending() const { return m_fitZDepthPending; }
    const SubViewRenderControllerCache& GetSubViewCache() const { return m_subViewCache; }
    bool IsShowingLantern() const { return m_showLantern && m_positioningLantern; }

protected:
    vgl_DrawFun* GetDrawFun() { return m_dfdv; }
    void TriggerDrawingSorting(const IDrawing3D* drawing);
    void NotifyOnSubviewScreenLayoutChange() { m_subViewCache.Invalidate(); }
    void GetSubViewVisibleDrawingMap(SubViewDrawingMap& map) const;
    void GetSubViewRenderControllers(std::set<ISubViewRenderController*>& controllers,
                                     bool explicitOnly) const;
    void CacheSubViewRenderControllers();
    ISubViewRenderController* GetSubViewRenderControllerAt(const CPoint& point);

    DECLARE_MESSAGE_MAP()

private:
    friend class SubViewRenderControllerCache;

    void SetupDrawingToScreen(bool connect);
    void RefreshMono();
    void RefreshStereo();
    void DrawExtraStuff(IDraw3DDevice* device);
    void OnDrawListChanged(const DrawingList* added, const DrawingList* removed);
    // The drawing's sub-view controller; the view itself for a drawing that names none.
    ISubViewRenderController* ControllerOf(const IDrawing3D* drawing) const;
    void InvalidateIfWindow(bool erase);
    // Holds the dragged sub-view's drawing set-up on the screen device while a handler runs.
    std::unique_ptr<IVtlContext> DraggedSubViewContext();
    void ToggleDragMode(unsigned mode);
    // Closes the MDI child frame above the view after a session disconnect; false when there is none.
    bool CloseOnSessionDisconnect();
    void MoveSelectedColorKey(CPoint point);
    // A key is shown when the host says it can be and one of its drawings is shown here.
    bool IsColorKeyVisible(IColorKey* key) const;
    bool IsDefaultBox() const;
    // The window's width over its height, 1 when either is 0.
    float WindowAspect() const;

    std::unique_ptr<CBaseSetupDlg> m_pageSetupDlg;
    vgl_OpenGLDev* m_openGLDev = nullptr;
    vgl_DrawFun* m_dfdv = nullptr;
    CScreen3DDevice* m_screenDevice = nullptr;
    // Only during a print run.
    CPrinter3DDevice* m_printerDevice = nullptr;
    vgl_IActor* m_iactor = nullptr;
    int m_dragFunction = 0;
    int m_cursorShape = 7;
    DraggedSubView m_draggedSubView{*this};
    unsigned m_dragMode = 41000;
    unsigned m_timerID = 0;
    CPoint m_pressPoint;
    bool m_showLantern = false;
    VkiPosition* m_positioningLantern = nullptr;
    std::map<IColorKey*, CPoint> m_colorKeyPositionMap;
    IColorKey* m_selectedColorKey = nullptr;
    IColorKey* m_contextColorKey = nullptr;
    CPoint m_colorKeyStartPos;
    bool m_isStereo = false;
    bool m_isDragging = false;
    bool m_fitZDepthPending = true;
    double m_boxCentre[3] = {0, 0, 0};
    float m_savedProjectionLimits[6] = {};
    float m_savedModelView[16] = {};
    SubViewRenderControllerCache m_subViewCache{this};
    DrawingList m_drawList;
    std::list<IColorKey*> m_colorKeys;
    bool m_isPrinting = false;

    static bool s_staticsFilled;
};

// Divides the vector by its length. A length below DBL_MIN is reported and leaves the vector as it was.
void NormalizeFloat3(float v[3]);
// Hands a message of the severity with the text to the desktop's message window.
void PostDesktopMessage(int severity, const AString& text);
// Posts the system's text of the last error of the named call.
void PostLastWindowsError(const AString& callName, int severity);
