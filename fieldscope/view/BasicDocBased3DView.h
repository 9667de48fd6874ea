// The 3D view bound to a Basic3DDoc: background, lights, view direction, projection and drag mode come from
// the document, so every window of one document looks and drags alike. It shows and hides the host's named
// drawings and colour keys for the document's visibility commands and the visibility dialog.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "fieldscope/render/HostInterfaces.h"
#include "fieldscope/view/Fieldscope.h"
#include "fieldscope/view/FieldscopeContext.h"
#include "platform/zorvik/AString.h"
#include "platform/zorvik/FileExtension.h"

class Basic3DDoc;

class INamedDrawing3DVisibilityHelper {
public:
    virtual AString GetVisibilityDialogWindowTitle(const AString& text) = 0;
    virtual void GetDrawingCategoryNames(AString& category, std::vector<AString>& more) const = 0;
    virtual bool AllowColorKeyVisibilityChanges() const = 0;
    virtual void GetAllDrawings(std::vector<INamedDrawing3D*>& drawings) const = 0;
    virtual void HideDrawing(const std::vector<const INamedDrawing3D*>& drawings) = 0;
    virtual void HideDrawing(const INamedDrawing3D* drawing) = 0;
    virtual void ShowDrawing(const std::vector<const INamedDrawing3D*>& drawings) = 0;
    virtual void ShowDrawing(const INamedDrawing3D* drawing) = 0;
    virtual bool IsDrawingVisible(const INamedDrawing3D& drawing) const = 0;
    virtual void GetAllColorKeys(std::list<IColorKey*>& keys) const = 0;
    virtual void GetVisibleColorKeys(std::list<IColorKey*>& keys) const = 0;
    virtual void ShowColorKey(IColorKey& key) = 0;
    virtual void HideColorKey(IColorKey& key) = 0;

protected:
    virtual ~INamedDrawing3DVisibilityHelper() = default;
};

class BasicDocBased3DView : public CFieldscope, public INamedDrawing3DVisibilityHelper {
    DECLARE_DYNAMIC(BasicDocBased3DView)
public:
    static constexpr const wchar_t* kDrawingsVector = L"Drawings";

    BasicDocBased3DView() = default;
    ~BasicDocBased3DView() override;

    Basic3DDoc* Get3DDocument() const;
    bool InRefresh() const { return m_inRefresh; }
    const DrawingList& GetDrawingsList() const { return GetVisibleDrawings(); }

    virtual void RefreshAllViews();
    virtual void OnVisibilityUpdate(std::vector<const INamedDrawing3D*>, bool) {}
    virtual void OnVisibilityUpdate(const INamedDrawing3D*, bool) {}
    virtual bool IsAnythingSelectedInView() const;
    virtual IFieldscopeContext* CreateContext() const { return new CFieldscopeContext(this); }
    virtual void GetImportFileTypes(std::vector<int>&, int&) const {}
    virtual void GetExportFileTypes(std::vector<int>&) const {}
    virtual void CustomDoImportFile(const LongFileName&, int, bool) {}
    virtual void CustomDoImportFile(const LongFileName&, int) {}
    virtual void CustomDoExportFile(const LongFileName&, int) const {}
    virtual bool GetExtraOptionForImport(AString&) const { return false; }

    // ---- INamedDrawing3DVisibilityHelper ----
    AString GetVisibilityDialogWindowTitle(const AString& text) override;
    void GetDrawingCategoryNames(AString& category, std::vector<AString>& more) const override;
    bool AllowColorKeyVisibilityChanges() const override { return true; }
    void HideDrawing(const std::vector<const INamedDrawing3D*>& drawings) override;
    void HideDrawing(const INamedDrawing3D* drawing) override;
    void ShowDrawing(const std::vector<const INamedDrawing3D*>& drawings) override;
    void ShowDrawing(const INamedDrawing3D* drawing) override;
    bool IsDrawingVisible(const INamedDrawing3D& drawing) const override {
        return IsDrawingVisible(&drawing);
    }
    void GetVisibleColorKeys(std::list<IColorKey*>& keys) const override {
        CFieldscope::GetVisibleColorKeys(keys);
    }
    void ShowColorKey(IColorKey& key) override { AddColorKey(&key); }
    void HideColorKey(IColorKey& key) override { RemoveColorKey(&key); }

    // ---- Overrides of the view ----
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    void OnActivateVantrelView(BOOL bActivate, CVantrelView* pActivated, CVantrelView* pDeactivated) override;
    void Initialize(const CView*) override {}
    bool GetStereoMode() const override;
    bool IsDrawingVisible(const IDrawing3D* drawing) const override;
    void GetVisibleDrawingList(DrawingList& drawings) const override;
    unsigned GetDragMode() const override;
    void SetDragMode(unsigned mode) override;
    void GetAmbientLight(float rgb[3]) const override;
    short GetNumDistantLights() const override;
    void GetDistantLight(short index, float colour[3], float position[3]) const override;
    bool IsPlainBakColor() const override;
    void GetPlainBakColor(float rgb[3]) const override;
    void GetGradientBakColor(float lower[3], float upper[3]) const override;
    void GetProjectionType(bool& ortho, float& distance) const override;
    void GetViewDirection(float direction[3]) const override;
    bool GetNeedLights() const override;
    void SetNumDistantLights(short count) override;
    void SetAmbientLight(float rgb[3]) override;
    void SetDistantLight(short index, float colour[3], float position[3]) override;
    void SetPlainBakColor(float rgb[3]) override;
    void SetGradientBakColor(float lower[3], float upper[3]) override;
    void SetProjectionTypeToOrtho() override;
    void SetProjectionTypeToPerspective(float distance) override;
    // Refuses a vector too short for the model (nothing moves, nothing is stored).
    void SetViewDirection(float direction[3]) override;
    void SetNeedLights(bool on) override;
    IFieldscopeContext* GetContext() const override { return m_pContext.get(); }
    // The window position, then the names of the displayed drawings as "Drawings".
    void WriteWindowPosition(io::CBlock_func& parent) const override;
    void ReadWindowPosition(const io::CBlock_func& parent) override;

    // Invalidates the window; when it is the active 3D view, the modeless dialogs follow it.
    void RefreshView();
    IColorKey* GetColorKeyForDrawing(const IDrawing3D* drawing) const;
    // Renders the view off screen into the file (UTF-8 path) of the type; false when nothing was written.
    bool OnSaveImage(const AString& fileName, int type);
    void DoImportFile(const LongFileName& file, int type, bool optionOffered, bool checked);
    // The filter text of the export dialog for the codes, and its default extension (without the dot).
    static AString ExportFilter(const std::vector<int>& types);
    std::vector<int> ExportFileTypes() const;
    void FitSelectionsForAllViews();

    afx_msg void OnViewModifyOrientation();
    afx_msg void OnViewModifyLighting();
    afx_msg void OnViewModifyProjection();
    // Runs the background dialog on this view, then lets the modeless dialogs follow.
    afx_msg void OnViewModifyattributesBackgroundcolor();
    // Runs the options sheet, then repaints every view of the document.
    afx_msg void OnViewOptions();
    afx_msg void OnViewVisibility();
    afx_msg void OnViewFitallAllviews();
    afx_msg void OnViewFitSelectionActiveView() { FitSelections(); }
    afx_msg void OnViewFitSelectionAllViews() { FitSelectionsForAllViews(); }
    afx_msg void OnUpdateViewFitSelectionActiveView(CCmdUI* pCmdUI);
    afx_msg void OnUpdateViewFitSelectionAllViews(CCmdUI* pCmdUI);
    afx_msg void OnViewExport();
    afx_msg void OnImport();
    afx_msg void OnCopyToClipboard();
    afx_msg void OnInsertText() {}
    afx_msg void OnInsertImage() {}
    afx_msg void OnViewUndoviewchange() {}

protected:
    DECLARE_MESSAGE_MAP()

private:
    bool m_inRefresh = false;
    std::unique_ptr<IFieldscopeContext> m_pContext;
};
