// The document of one 3D editor: the shared attributes of its windows (a Basic3DDoc) that answers its
// drawing, selection and active-window questions through the editor. The template through which the
// editor factory makes every editor document and window starts a window copied from another from that
// window's view, so the copy shows the same design instance.
#pragma once

#include <vector>

#include "fieldscope/view/Basic3DDoc.h"
#include "platform/mfc/DocTemplate.h"

class CEditor3D;
class CEditor3DView;

class CEditor3DDoc : public Basic3DDoc {
    DECLARE_DYNCREATE(CEditor3DDoc)
public:
    CEditor3DDoc() = default;
    ~CEditor3DDoc() override = default;

    // Binds the editor; with one, the attributes are restored from the settings store of its desktop.
    void Initialize(CEditor3D* editor);
    CEditor3D* GetEditor() const { return m_pEditor3D; }
    CEditor3DView* GetActiveEditor3DView();

    BOOL OnNewDocument() override { return CDocument::OnNewDocument() ? TRUE : FALSE; }
    // The factory's base table; null without an editor.
    HACCEL GetDefaultAccelerator() override;
    // The application's active child frame's view when it is an editor window of this document.
    BasicDocBased3DView* GetActive3DView() override;
    bool IsAnythingSelected() const override;
    bool IsAnythingSelectedInAnyView() const override;
    void GetAllDrawings(std::vector<INamedDrawing3D*>& drawings) const override;
    void DeselectAll() override;

    using Basic3DDoc::Initialize;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CEditor3D* m_pEditor3D = nullptr;
};

class CEditor3DDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CEditor3DDocTemplate)
public:
    CEditor3DDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                         CRuntimeClass* pViewClass)
        : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}
    ~CEditor3DDocTemplate() override = default;

    // A frame copied from pOther starts from pOther's active editor window.
    CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) override;
};
