// A frame that shows one view of a new document, for tests of what a view does (printing, commands): the
// frame goes with the test, and the view and document with the frame.
#pragma once

#include <gtest/gtest.h>

#include "platform/mfc/DocView.h"
#include "platform/mfc/Frame.h"

namespace mfc::testing {

template <class Doc, class View> class ViewFrame {
public:
    explicit ViewFrame(CRuntimeClass* viewClass) {
        auto* doc = new Doc;
        CCreateContext context;
        context.m_pNewViewClass = viewClass;
        context.m_pCurrentDoc = doc;
        Frame = new CFrameWnd;
        if (!Frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr,
                           nullptr, 0, &context)) {
            ADD_FAILURE() << "no frame";
            return;
        }
        Frame->InitialUpdateFrame(doc, TRUE);
        ViewOf = dynamic_cast<View*>(Frame->GetActiveView());
        if (!ViewOf) ADD_FAILURE() << "no view";
    }
    ~ViewFrame() {
        if (Frame && IsWindow(Frame->m_hWnd)) Frame->DestroyWindow();
    }
    ViewFrame(const ViewFrame&) = delete;
    ViewFrame& operator=(const ViewFrame&) = delete;

    CFrameWnd* Frame = nullptr;
    View* ViewOf = nullptr;
};

} // namespace mfc::testing
