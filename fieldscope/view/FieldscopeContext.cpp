/*
 * Answers a drawing's questions about the view it is drawn in. The emphasis settings come straight
 * from the process-wide defaults and need no view; the remaining answers are forwarded to the view
 * pointer and fall back to null or false when there is none.
 */
#include "fieldscope/view/FieldscopeContext.h"

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/Basic3DDoc.h"
#include "fieldscope/view/BasicDocBased3DView.h"
#include "platform/zorvik/Assert.h"

namespace {
const CFieldscopeAttribs& Defaults() {
    return CFieldscopeDefaults::GetDefaults().Attribs();
}
} // namespace

bool CFieldscopeContext::GetIsEmphasizedSelection() const {
    return Defaults().GetIsEmphasizedSelection();
}
float CFieldscopeContext::GetDeEmphasisTransparency() const {
    return Defaults().GetDeEmphasisTransparency();
}
bool CFieldscopeContext::GetHasSelectionTransparency() const {
    return Defaults().GetHasSelectionTransparency();
}
float CFieldscopeContext::GetSelectionTransparency() const {
    return Defaults().GetSelectionTransparency();
}

IDesignInstance* CFieldscopeContext::GetDesignInstance() const {
    return m_pView ? m_pView->GetDesignInstance() : nullptr;
}

bool CFieldscopeContext::IsAnythingSelectedInView() const {
    if (!m_pView) return false;
    if (Defaults().GetIsSelectionVisible()) {
        const Basic3DDoc* doc = m_pView->Get3DDocument();
        CORE_ASSERT(doc);
        // Without a 3D document there is no wider selection to count: the view's own answer stands.
        if (doc) return doc->IsAnythingSelected();
    }
    return m_pView->IsAnythingSelectedInView();
}

const IFieldscope* CFieldscopeContext::GetIFieldscope() const {
    // The header only forward-declares the view class, so this conversion to its interface base
    // has to stand here, where the included definition is known.
    return m_pView ? static_cast<const IFieldscope*>(m_pView) : nullptr;
}
