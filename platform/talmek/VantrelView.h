// The UI core's view and child frame over the class library's: a view that knows it is one of the UI core's
// (IVantrelView), tells its own activation hook, and writes and reads the placement of its frame in a
// window-layout block; and an iterator over a document's views of one kind.
#pragma once

#include <iterator>
#include <memory>

#include "platform/mfc/DocView.h"
#include "platform/mfc/Frame.h"
#include "platform/talmek/PrintSetup.h"
#include "platform/talmek/VtlContext.h"
#include "platform/zorvik/Block.h"

class IVantrelView {
public:
    virtual ~IVantrelView() = default;
    // A scope that prepares the view's context for outside drawing; none by default.
    virtual std::unique_ptr<IVtlContext> GetViewContext() { return nullptr; }
};

class CVantrelView : public CView, public IVantrelView {
    DECLARE_DYNAMIC(CVantrelView)
public:
    CVantrelView() = default;
    ~CVantrelView() override = default;

    // Called with the activation of every view of the UI core: whether this view is being activated, the
    // view gaining activation and the one losing it (either may be null or not a view of the UI core).
    virtual void OnActivateVantrelView(BOOL bActivate, CVantrelView* pActivated, CVantrelView* pDeactivated);
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

    // The placement of the view's frame (show state and rectangle in its parent's client coordinates) as the
    // function entry "WindowPlacement" appended to the block.
    virtual void WriteWindowPosition(io::CBlock_func& parent) const;
    // Puts the frame where the block says. A block without a whole, sane placement leaves the frame where
    // it is (the block comes from the host's project stream).
    virtual void ReadWindowPosition(const io::CBlock_func& parent);

    static constexpr const wchar_t* kPlacementName = L"WindowPlacement";

    // The view's print settings; the page-setup command changes them.
    CBasePrintData* GetPrintData() { return &m_printData; }
    // The registered print message (PrintMessage()): wParam 1 prints on the last chosen printer without a
    // dialog, anything else through the print dialog.
    afx_msg LRESULT OnPrintMsg(WPARAM wParam, LPARAM lParam);
    static UINT PrintMessage();

protected:
    CBasePrintData m_printData;
    DECLARE_MESSAGE_MAP()
};

class CMDIVantrelChildWnd : public CMDIChildWnd {
    DECLARE_DYNCREATE(CMDIVantrelChildWnd)
public:
    CMDIVantrelChildWnd() = default;
};

// The views of a document that are of kind T, in the document's order. A default-made iterator is the end.
template <class T = CView> class view_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T**;
    using reference = T*;

    view_iterator() = default;
    explicit view_iterator(const CDocument* pDoc) : m_pDoc(pDoc) {
        if (m_pDoc) {
            m_pos = m_pDoc->GetFirstViewPosition();
            Advance();
        }
    }

    T* operator*() const { return m_pCurrent; }
    T* operator->() const { return m_pCurrent; }
    view_iterator& operator++() {
        Advance();
        return *this;
    }
    view_iterator operator++(int) {
        view_iterator before = *this;
        Advance();
        return before;
    }
    friend bool operator==(const view_iterator& a, const view_iterator& b) {
        return a.m_pCurrent == b.m_pCurrent;
    }
    friend bool operator!=(const view_iterator& a, const view_iterator& b) { return !(a == b); }

private:
    void Advance() {
        m_pCurrent = nullptr;
        while (m_pDoc && m_pos) {
            if (T* view = dynamic_cast<T*>(m_pDoc->GetNextView(m_pos))) {
                m_pCurrent = view;
                return;
            }
        }
    }

    const CDocument* m_pDoc = nullptr;
    POSITION m_pos = nullptr;
    T* m_pCurrent = nullptr;
};
