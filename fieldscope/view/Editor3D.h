// The 3D editor of one design. It owns one document; every window of the editor is a child frame holding
// a CEditor3DView of that document bound to one instance of the design. The host hands it drawings (of one
// instance or of none) and colour keys and it hands them on to the windows they belong in; it opens,
// titles, lays out and closes the windows, builds its menus for the host, forwards visibility, fit and
// view-direction requests to the active window or to all of them, and is the host's animation display.
// The host derives it: the operations it leaves pure are the host's. Drawings, keys, design, instances and
// factory belong to the host; the editor keeps pointers only. UI thread only.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "fieldscope/render/HostInterfaces.h"
#include "platform/mfc/AfxMenu.h"
#include "platform/talmek/EditorInterfaces.h"
#include "platform/zorvik/AString.h"
#include "platform/zorvik/Block.h"
#include "platform/zorvik/Geom3D.h"

class CAnimationFrames;
class CEditor3DDoc;
class CEditor3DView;
class CView;
class Editor3DFactory;
class IFieldscope;

// Where AddDrawing and AddColorKey hand the new drawing or key: the active window only, every window
// (of the drawing's instance), or no window (listed in the editor only).
enum FieldscopeShowOptions { k_ActiveView = 0, k_AllViews = 1, k_NoView = 2 };

// The host's animation display; a view handle is a window of the editor (0: none, or the active one where
// the operation says so).
class IAnimationDisplay {
public:
    virtual long BeginAnimation(IAnimationSetup* setup, IAnimationPlayPanel* panel, long view) = 0;
    virtual bool CreateAllFrames(long view) = 0;
    virtual bool RefreshAnimation(long view, int frame) = 0;
    virtual bool EndAnimation(long view) = 0;
    virtual void OnExportAnimation(long view) = 0;

protected:
    virtual ~IAnimationDisplay() = default;
};

// The host-facing 3D editor.
class IEditor3D : public IEditor {
public:
    ~IEditor3D() override = default;
    // The drawing operations answer true when done and false when the step was skipped.
    virtual bool AddDrawing(INamedDrawing3D* drawing, IDesignInstance* instance, bool redraw,
                            FieldscopeShowOptions option) = 0;
    virtual bool RemoveDrawing(INamedDrawing3D* drawing, IDesignInstance* instance, bool redraw) = 0;
    virtual bool ReplaceDrawing(INamedDrawing3D* oldDrawing, INamedDrawing3D* replacement,
                                IDesignInstance* instance, bool redraw) = 0;
    virtual bool RemoveAllDrawings(IDesignInstance* instance, bool redraw) = 0;
    virtual bool AddColorKey(IColorKey* key, FieldscopeShowOptions option) = 0;
    virtual bool RemoveColorKey(IColorKey* key) = 0;
    virtual void BringColorKeyToTop(IColorKey* key, bool invalidate) = 0;
    virtual bool IsVisibleInActiveView(INamedDrawing3D* drawing) const = 0;
    virtual bool IsVisibleInActiveView(IColorKey* key) const = 0;
    virtual void HideInActiveView(INamedDrawing3D* drawing) = 0;
    virtual void HideInActiveView(IColorKey* key) = 0;
    virtual void ShowInActiveView(INamedDrawing3D* drawing) = 0;
    virtual void ShowInActiveView(IColorKey* key) = 0;
    virtual void OnDrawingHasChanged(const std::vector<INamedDrawing3D*>& drawings, bool refresh) = 0;
    // A null drawing: all of them changed.
    virtual void OnDrawingHasChanged(INamedDrawing3D* drawing, bool refresh) = 0;
    virtual bool IsVisibleInAnyView(INamedDrawing3D* drawing) const = 0;
    virtual void HideInAllViews(INamedDrawing3D* drawing) = 0;
    virtual void ShowInAllViews(INamedDrawing3D* drawing) = 0;
    virtual bool IsActiveViewAnimating() = 0;
    virtual void RefreshAllViews() = 0;
    virtual void SetViewDirection(double* const min, double* const max, const CVec3D_T<double>& direction,
                                  bool allViews) = 0;
    virtual void OnSelectionChanged(bool selectionVisible) = 0;
    virtual bool DoesEditorHaveActiveView() const = 0;
    virtual bool DoesEditorHaveAnyView() const = 0;
    virtual void GetAllViews(std::vector<IFieldscope*>& views) const = 0;
    virtual const IFieldscope* GetActiveView() const = 0;
    virtual bool FitSelection(bool allViews) = 0;
    virtual void FitToDrawingsBBox(const std::list<const IDrawing3D*>& drawings, bool allViews) = 0;
    virtual bool IsEditingLocked() const = 0;
    virtual bool IsAnythingSelected() const = 0;
    virtual void DeselectAll() = 0;
};

class CEditor3D : public IEditor3D, public IAnimationDisplay {
public:
    // The name of the window-layout block of an instance.
    static const AString kEditor3dFunc;

    // Makes the editor's document through the factory's template.
    CEditor3D(IDesign* design, Editor3DFactory* factory);
    // Closes the editor's windows, then deletes the document; drawings, keys and setups are the host's.
    ~CEditor3D() override;
    CEditor3D(const CEditor3D&) = delete;
    CEditor3D& operator=(const CEditor3D&) = delete;

    // ---- IViewDoc ----
    void* QueryInterface(int) override { return nullptr; }
    io::ReadError Read(const io::CBlock& parent) override;
    bool Write(io::CBlock& parent) const override;

    // ---- IEditor ----
    void OpenWindow(const io::CBlock_func& block, IDesignInstance* instance) override;
    void OpenWindow(IDesignInstance* instance) override;
    bool IsWindowOpen(IDesignInstance* instance) override;
    void CloseWindow(IDesignInstance* instance) override;
    void CloseAllWindows() override;
    bool WriteWindowPositions(io::CBlock_func& out, const IDesignInstance* instance) const override;
    void SetWindowTextA(const AString& text) override;
    void ChangeName() override { SetWindowTextA(AString()); }
    IUpdateInfo* GetIUpdateInfo(IDesignInstance*) override { return nullptr; }
    bool SetWindowFocus(IDesignInstance*) override { return true; }
    bool GetMenu(MenuType type, IDesignInstance* instance, CMenu& menu,
                 std::vector<CCmdTarget*>& targets) override;
    bool GetContextMenu(MenuType, IDesignInstance*, CMenu&, std::vector<CCmdTarget*>&) override {
        return false;
    }
    bool GetSupportsNonCachingGetMenu() override { return true; }
    bool CanClose() override { return true; }
    bool IsDesignEditor() override { return false; }
    AString GetEditorDisplayName() override { return GetEditorTypeName(); }
    bool IsEditingInstance(IDesignInstance*) override { return false; }
    bool IsReadOnly() const override { return false; }
    AString GetEditorTypeName() override;
    IEditorFactory* GetEditorFactory() const override;
    void PlaceComponent(const AString& name) override;
    const std::vector<MUndoableObject*>* GetSelectedObjects(IDesignInstance*) override { return nullptr; }
    void SetSelectionsAndRefresh(const std::vector<MUndoableObject*>* selected,
                                 const std::vector<MUndoableObject*>* deselected,
                                 const VantrelCommand* command) override;
    void OnInstanceAdded(IDesignInstance*) override {}
    void OnInstanceRemoved(IDesignInstance*) override {}
    CCmdTarget* GetActiveCommandTarget(IDesignInstance*) override { return nullptr; }
    bool CanCloseInstance(IDesignInstance*, bool) override { return true; }
    IDesignInstance* GetActiveInstance() override { return nullptr; }
    VantrelCommandContext* GetCommandContext(VantrelCommand*) override { return nullptr; }
    void OnIdle() override {}
    bool HasUnsavedChanges() const override { return false; }
    bool ProcessAccelerator(MSG*) override { return false; }

    // ---- IEditor3D ----
    bool AddDrawing(INamedDrawing3D* drawing, IDesignInstance* instance, bool redraw,
                    FieldscopeShowOptions option) override;
    bool RemoveDrawing(INamedDrawing3D* drawing, IDesignInstance* instance, bool redraw) override;
    bool ReplaceDrawing(INamedDrawing3D* oldDrawing, INamedDrawing3D* replacement, IDesignInstance* instance,
                        bool redraw) override;
    bool RemoveAllDrawings(IDesignInstance* instance, bool redraw) override;
    bool AddColorKey(IColorKey* key, FieldscopeShowOptions option) override;
    bool RemoveColorKey(IColorKey* key) override;
    void BringColorKeyToTop(IColorKey* key, bool invalidate) override;
    bool IsVisibleInActiveView(INamedDrawing3D* drawing) const override;
    bool IsVisibleInActiveView(IColorKey* key) const override;
    void HideInActiveView(INamedDrawing3D* drawing) override;
    void HideInActiveView(IColorKey* key) override;
    void ShowInActiveView(INamedDrawing3D* drawing) override;
    void ShowInActiveView(IColorKey* key) override;
    void OnDrawingHasChanged(const std::vector<INamedDrawing3D*>& drawings, bool refresh) override;
    void OnDrawingHasChanged(INamedDrawing3D* drawing, bool refresh) override;
    bool IsVisibleInAnyView(INamedDrawing3D* drawing) const override;
    void HideInAllViews(INamedDrawing3D* drawing) override;
    void ShowInAllViews(INamedDrawing3D* drawing) override;
    bool IsActiveViewAnimating() override;
    void RefreshAllViews() override;
    void SetViewDirection(double* const min, double* const max, const CVec3D_T<double>& direction,
                          bool allViews) override;
    void OnSelectionChanged(bool selectionVisible) override;
    bool DoesEditorHaveActiveView() const override;
    bool DoesEditorHaveAnyView() const override;
    void GetAllViews(std::vector<IFieldscope*>& views) const override;
    const IFieldscope* GetActiveView() const override;
    bool FitSelection(bool allViews) override;
    void FitToDrawingsBBox(const std::list<const IDrawing3D*>& drawings, bool allViews) override;
    bool IsEditingLocked() const override { return false; }
    bool IsAnythingSelected() const override;
    // The host's subclass deselects its drawings here (the document's DeselectAll comes here).
    void DeselectAll() override {}

    // ---- IAnimationDisplay (bodies in Editor3DAnimation.cpp) ----
    long BeginAnimation(IAnimationSetup* setup, IAnimationPlayPanel* panel, long view) override;
    bool CreateAllFrames(long view) override;
    bool RefreshAnimation(long view, int frame) override;
    bool EndAnimation(long view) override;
    void OnExportAnimation(long view) override;

    // ---- Non-virtual ----
    IDesign* GetIDesign() const { return m_design; }
    Editor3DFactory* GetFactory() const { return m_factory; }
    AString GetWindowTitleText() const { return m_windowTitleText; }
    void RestoreViewAttribsFromRegistry();
    // The common drawings in order, then each instance's, instances by pointer value.
    void GetAllDrawings(std::vector<INamedDrawing3D*>& drawings) const;
    // Replaces the list's contents with the colour keys in order.
    void GetAllColorKeys(std::list<IColorKey*>& keys) const;
    bool IsAnythingSelectedInAnyView() const;
    // Remembers (or, for a null view, forgets) the instance's last active window.
    void SetLastActiveView(IDesignInstance* instance, CView* view);
    // What a new window shows: common and instance drawings shown by default and the displayable keys.
    void InitializeFirstView(CEditor3DView* view);
    // The frame stores of the view's animation setup; empty for a view without one.
    std::list<CAnimationFrames*> GetFramesList(const CEditor3DView* view) const;
    void CreateEditorInstance(VantrelCommand*, IDesignInstance*, bool) {}
    // The editor window of a handle the host gave back, when it is still a window of this editor.
    CEditor3DView* ViewFromHandle(long handle) const;
    // A window of the editor is going: its animation ends in the editor and nothing keeps pointing at it.
    void OnViewDestroyed(CEditor3DView* view);

protected:
    CEditor3DDoc* GetDocument() const { return m_doc; }
    // When the host's subclass answers true, the Edit3D menu offers the import item.
    virtual bool IsImportSupported() const { return false; }
    // The editor windows of the document in its view order.
    std::vector<CEditor3DView*> EditorViews() const;
    // The document's active editor window, or null.
    CEditor3DView* ActiveEditorView() const;

private:
    using DrawingList = std::list<INamedDrawing3D*>;

    // The list of the instance (null: the common list), made when `make`; null when there is none.
    DrawingList* ListOf(IDesignInstance* instance, bool make);
    void AddDrawObjToViews(INamedDrawing3D* drawing, IDesignInstance* instance, bool redraw,
                           FieldscopeShowOptions option);
    void RemoveDrawObjFromViews(INamedDrawing3D* drawing, IDesignInstance* instance, bool redraw);
    // The windows an operation of the instance reaches: all of them for null, else those bound to it.
    std::vector<CEditor3DView*> ViewsOf(const IDesignInstance* instance) const;
    // The active window for a change of the key's visibility there (null without one); `found` tells
    // whether the window shows the key now.
    CEditor3DView* ActiveViewForKey(IColorKey* key, bool& found) const;
    // A new window bound to the instance; null when the template gives none.
    CEditor3DView* CreateWindowFor(IDesignInstance* instance);

    // Animation bookkeeping of the drawing operations (bodies in Editor3DAnimation.cpp).
    void AddDrawObjToAnimation(CEditor3DView* view, const INamedDrawing3D* drawing);
    void RemoveDrawObjFromAnimation(CEditor3DView* view, const IDrawing3D* drawing);
    void RefreshDrawObjInAnimation(CEditor3DView* view, const IDrawing3D* drawing);

    std::list<INamedDrawing3D*> m_commonDrawObjs;
    std::map<IDesignInstance*, std::list<INamedDrawing3D*>*> m_instanceDrawObjs;
    std::list<IColorKey*> m_colorKeyList;
    IDesign* m_design = nullptr;
    Editor3DFactory* m_factory = nullptr;
    CEditor3DDoc* m_doc = nullptr;
    AString m_windowTitleText;
    std::map<IDesignInstance*, CView*> m_lastActiveViews;
    std::map<CEditor3DView*, IAnimationSetup*> m_viewSetups;
    std::map<IAnimationSetup*, std::list<CAnimationFrames*>> m_setupFrames;
};
