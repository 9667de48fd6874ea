// Test fixture for the 3D view: a fresh window system on the virtual clock, fresh view defaults over an
// in-memory desktop, and a borderless frame of a given client size that hosts one view of a document, with
// the window's pixels read back in the kit's coordinates (x from the left, y up from the bottom row).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/FieldscopeStrings.h"
#include "fieldscope/view/Fieldscope.h"
#include "fieldscope/view/testing/FakeDesktop.h"
#include "platform/mfc/DocView.h"
#include "platform/mfc/Frame.h"
#include "platform/vki/OpenGLDev.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Picture.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/zorvik/MessageManager.h"

namespace testing_view {

class CViewTestDoc : public CDocument {
    DECLARE_DYNCREATE(CViewTestDoc)
};

// One frame with one view of class `viewClass` (a CFieldscope or a class derived from it). The frame goes
// with the object, the view and the document with the frame.
class ViewHost {
public:
    ViewHost(CRuntimeClass* viewClass, int width, int height) {
        auto* doc = new CViewTestDoc;
        CCreateContext context;
        context.m_pNewViewClass = viewClass;
        context.m_pCurrentDoc = doc;
        frame = new CFrameWnd;
        if (!frame->Create(nullptr, "Fieldscope", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr,
                           nullptr, 0, &context)) {
            frame = nullptr;
            return;
        }
        // The view's client area is what the test asked for, whatever edges the frame and view have.
        if (HWND pane = GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST)) {
            RECT client;
            GetClientRect(pane, &client);
            const int dx = width - client.right, dy = height - client.bottom;
            if (dx != 0 || dy != 0)
                SetWindowPos(frame->m_hWnd, nullptr, 0, 0, width + dx, height + dy,
                             SWP_NOMOVE | SWP_NOZORDER);
        }
        frame->InitialUpdateFrame(doc, TRUE);
        view = dynamic_cast<CFieldscope*>(frame->GetActiveView());
    }
    ~ViewHost() { Close(); }
    ViewHost(const ViewHost&) = delete;
    ViewHost& operator=(const ViewHost&) = delete;

    void Close() {
        if (frame && IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        frame = nullptr;
        view = nullptr;
    }

    // Paints the view now, through its window's paint message.
    void Paint() {
        view->InvalidateRect(nullptr, FALSE);
        view->UpdateWindow();
    }
    Picture Capture() const { return win32::CaptureClient(view->m_hWnd); }

    CFrameWnd* frame = nullptr;
    CFieldscope* view = nullptr;
};

// A pixel in the kit's coordinates, without alpha.
inline uint32_t At(const Picture& picture, int x, int y) {
    return picture.Pixel(x, picture.Height - 1 - y) & 0xFFFFFF;
}
inline uint32_t Rgb(int r, int g, int b) {
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
// Each channel within the tolerance.
inline bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
    for (int shift : {0, 8, 16}) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        if (ca - cb > tolerance || cb - ca > tolerance) return false;
    }
    return true;
}

class ViewTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The window system was made afresh, so the view's window class is gone with the old one.
        CFieldscope::s_classRegistered = false;
        InstallFieldscopeStrings();
        CFieldscopeDefaults::ResetDefaultsForTests();
        CFieldscopeDefaults::GetDefaults().Initialize(&desktop);
        SetFactoryDesktop(&desktop);
        GetGlobalIMessageManager()->ClearMessages();
    }
    void TearDown() override {
        EXPECT_TRUE(CFieldscope::views_list.empty()) << "a view outlived its test";
        SetFactoryDesktop(nullptr);
        CFieldscopeDefaults::ResetDefaultsForTests();
        HeadlessTest::TearDown();
    }

    FakeDesktop desktop;
};

} // namespace testing_view
