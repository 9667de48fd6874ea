// The document behind one set of 3D windows: the view attributes all its windows share, the drag mode they
// share, the view the next new window copies, and the visibility commands of the View menu. Background and
// lights travel with the project in the block "Editor3D Doc Preferences"; view direction and projection go
// to the settings store as soon as they change.
#pragma once

#include <vector>

#include "fieldscope/render/FieldscopeAttribs.h"
#include "fieldscope/render/HostInterfaces.h"
#include "platform/mfc/DocView.h"
#include "platform/talmek/ViewIterator.h"
#include "platform/zorvik/Block.h"

class BasicDocBased3DView;

class Basic3DDoc : public CDocument {
    DECLARE_DYNAMIC(Basic3DDoc)
public:
    static constexpr const wchar_t* kPreferencesBlock = L"Editor3D Doc Preferences";

    Basic3DDoc();
    ~Basic3DDoc() override;

    virtual void Initialize(IDesktop* desktop);
    virtual void CloseAllWindows();
    virtual void InvalidateAllViews(const CRect& rect, bool update);
    virtual void InvalidateAllViews(bool update);
    virtual io::ReadError Read(const io::CBlock& parent);
    virtual bool Write(io::CBlock& parent) const;
    virtual bool IsPlainBackground() const { return m_attribs.IsPlainBackground(); }
    virtual void GetPlainBakColor(float* rgb) const { m_attribs.GetPlainBakColor(rgb); }
    virtual void GetGradientBakColor(float* lower, float* upper) const {
        m_attribs.GetGradientBakColor(lower, upper);
    }
    virtual void GetViewDirection(float* xyz) const { m_attribs.GetViewDirection(xyz); }
    virtual void GetAmbientLight(float* rgb) const { m_attribs.GetAmbientLight(rgb); }
    virtual short GetNumDistantLights() const { return m_attribs.GetNumDistantLights(); }
    virtual void GetDistantLight(short i, float* color, float* position) const {
        m_attribs.GetDistantLight(i, color, position);
    }
    virtual void SetPlainBakColor(const float* rgb) { m_attribs.SetPlainBakColor(rgb); }
    virtual void SetGradientBakColor(const float* lower, const float* upper) {
        m_attribs.SetGradientBakColor(lower, upper);
    }
    // These three reach the settings store at once.
    virtual void SetViewDirection(const float* xyz);
    virtual void SetAmbientLight(const float* rgb) { m_attribs.SetAmbientLight(rgb); }
    virtual void SetNumDistantLights(short n) { m_attribs.SetNumDistantLights(n); }
    virtual void SetDistantLight(short i, const float* color, const float* position) {
        m_attribs.SetDistantLight(i, color, position);
    }
    virtual void GetProjectionType(bool& ortho, float& distance) const {
        m_attribs.GetProjectionType(ortho, distance);
    }
    virtual void SetProjectionTypeToOrtho();
    virtual void SetProjectionTypeToPerspective(float distance);
    virtual void RestoreViewAttribsFromRegistry() { m_attribs.RestoreFromRegistry(); }
    virtual bool GetNeedLights() const { return m_attribs.GetNeedLights(); }
    virtual void SetNeedLights(bool on) { m_attribs.SetNeedLights(on); }
    // The active frame's active view when it is a 3D view of this document; null otherwise.
    virtual BasicDocBased3DView* GetActive3DView();
    virtual void RefreshAllViews();
    virtual void SetReferenceView(CView* view) { m_pReferenceView = view; }
    virtual CView* GetReferenceView() const { return m_pReferenceView; }
    virtual unsigned GetDragMode() const { return m_dragMode; }
    virtual void SetDragMode(unsigned mode) { m_dragMode = mode; }
    virtual bool IsAnythingSelected() const = 0;
    virtual bool IsAnythingHideableSelected() const { return IsAnythingSelected(); }
    virtual bool IsAnythingSelectedInAnyView() const = 0;
    virtual void GetAllDrawings(std::vector<INamedDrawing3D*>& drawings) const = 0;
    virtual void DeselectAll() = 0;

    // Archives are not used: the project stream carries the block instead.
    BOOL OnNewDocument() override { return CDocument::OnNewDocument() ? TRUE : FALSE; }

    talmek::view_iterator view_begin() const { return talmek::view_iterator(this); }
    talmek::view_iterator view_end() const { return talmek::view_iterator(); }

    void SetVisibility(bool show, bool allViews, const std::vector<const INamedDrawing3D*>& drawings);
    void ShowAll(bool allViews);
    void SetSelectedVisibility(bool show, bool allViews);

    afx_msg void OnHideSelectionAllViews() { SetSelectedVisibility(false, true); }
    afx_msg void OnHideSelectionActiveView() { SetSelectedVisibility(false, false); }
    afx_msg void OnShowSelectionActiveView() { SetSelectedVisibility(true, false); }
    afx_msg void OnShowSelectionAllViews() { SetSelectedVisibility(true, true); }
    afx_msg void OnShowAllAllViews() { ShowAll(true); }
    afx_msg void OnShowAllActiveView() { ShowAll(false); }
    afx_msg void OnUpdateSelectionBasedHideItems(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSelectionBasedShowItems(CCmdUI* pCmdUI);

    // Packs a colour of components 0 ... 1 as red, green and blue bytes (each truncated); and back.
    static unsigned long PackColor(const float rgb[3]);
    static void UnpackColor(unsigned long packed, float rgb[3]);

protected:
    DECLARE_MESSAGE_MAP()

    CFieldscopeAttribs m_attribs;
    CView* m_pReferenceView = nullptr;
    uint32_t m_dragMode = 0;

private:
    // Maps a view of another kind to its 3D view; by default only a 3D view itself.
    virtual BasicDocBased3DView* Get3DViewFromActiveView(CView* view) const;
};
