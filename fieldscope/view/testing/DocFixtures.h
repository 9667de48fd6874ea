// Fixtures for document-based view tests: a named drawing (a fixture quad the host can select, hide and
// show), a document over a list of them, a view of that document, and frames that host several windows of
// one document at exact client sizes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fieldscope/view/Basic3DDoc.h"
#include "fieldscope/view/BasicDocBased3DView.h"
#include "fieldscope/view/testing/FixtureDrawing.h"
#include "fieldscope/view/testing/ViewHost.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"

namespace testing_view {

// A drawing whose picture and extents come from the inner quad, while the host-facing answers
// (name, selection, visibility) come from plain public fields that a test sets directly.
class NamedFixture : public INamedDrawing3D {
public:
    // Members are built in declaration order, so the quad copies the name before m_name moves it
    // away. Declaring m_name above quad would hand the quad a moved-from string.
    explicit NamedFixture(std::string name) : quad(name, nullptr), m_name(std::move(name)) {}
    ~NamedFixture() override = default;

    bool DrawOverlay(IDraw3DDevice* device, CDC* dc, const IFieldscopeContext* context,
                     int pass) const override {
        return quad.DrawOverlay(device, dc, context, pass);
    }
    bool Draw3D(IDraw3DDevice* device, const IFieldscopeContext* context, bool opaquePass) const override {
        return quad.Draw3D(device, context, opaquePass);
    }
    bool GetExtent(double min[3], double max[3], const IFieldscopeContext* context) const override {
        return quad.GetExtent(min, max, context);
    }
    bool GetExtentForInstance(IDesignInstance* instance, double min[3], double max[3]) const override {
        return quad.GetExtentForInstance(instance, min, max);
    }
    IAnimationSetup* HasFrames() const override { return nullptr; }
    ISubViewRenderController* GetSubViewRenderController(const IFieldscopeContext*) const override {
        return nullptr;
    }
    // Widens the name one char at a time without a code page conversion, so fixture names should
    // stay plain ASCII.
    AString GetName() const override { return AString(std::wstring(m_name.begin(), m_name.end()).c_str()); }
    bool CanChangeVisibility() const override { return changeable; }
    bool IsSelected() const override { return selected; }
    void Deselect() override { selected = false; }
    bool IsShownByDefault() const override { return shownByDefault; }
    bool CanRestoreVisibility() const override { return restorable; }
    AString GetCategory() const override { return AString(L""); }
    // Gives the full extent of the quad whether or not the drawing is selected.
    bool GetSelectionExtent(double min[3], double max[3], const IFieldscopeContext* context) const override {
        return quad.GetExtent(min, max, context);
    }
    bool IsInContext(const IFieldscopeContext*) const override { return inContext; }

    FixtureDrawing quad;
    bool changeable = true, selected = false, shownByDefault = true, restorable = true, inContext = true;

private:
    std::string m_name;
};

// Answers selection questions by scanning a plain list of drawings. There is no selection state
// per view, so the "any view" question has the same answer.
class FixtureDoc : public Basic3DDoc {
    DECLARE_DYNCREATE(FixtureDoc)
public:
    bool IsAnythingSelected() const override {
        for (auto* d : drawings)
            if (d->IsSelected()) return true;
        return false;
    }
    bool IsAnythingSelectedInAnyView() const override { return IsAnythingSelected(); }
    void GetAllDrawings(std::vector<INamedDrawing3D*>& out) const override {
        // Replaces whatever the caller had in the list, and keeps the order in which the drawings
        // were added.
        out.assign(drawings.begin(), drawings.end());
    }
    void DeselectAll() override {
        // Counts each call, even when nothing was selected, so a test can tell that the request
        // arrived.
        ++deselects;
        for (auto* d : drawings)
            d->Deselect();
    }
    // Settings-store values as the document holds them (for tests that compare attributes).
    const CFieldscopeAttribs& Attribs() const { return m_attribs; }

    // Not owned: whoever fills the list must keep the drawings alive as long as the document uses
    // them.
    std::vector<NamedFixture*> drawings;
    int deselects = 0;
};

// Feeds the view from public fields and records what it is asked to export, import or show, so a
// test can compare the records afterwards.
class FixtureDocView : public BasicDocBased3DView {
    DECLARE_DYNCREATE(FixtureDocView)
public:
    void GetAllDrawings(std::vector<INamedDrawing3D*>& out) const override {
        // Cleared first, so a view with no document, or with one of another class, reports an
        // empty list rather than the caller's old entries.
        out.clear();
        if (auto* doc = dynamic_cast<FixtureDoc*>(GetDocument())) doc->GetAllDrawings(out);
    }
    void GetAllColorKeys(std::list<IColorKey*>& keys) const override { keys = colorKeys; }
    void OnVisibilityUpdate(std::vector<const INamedDrawing3D*> list, bool shown) override {
        // Keeps just the number of drawings and the flag: hiding two drawings is recorded as {2,
        // false}.
        updates.push_back({list.size(), shown});
    }
    void GetExportFileTypes(std::vector<int>& types) const override {
        // Appends to the types already in the list, whereas the import counterpart below replaces
        // them.
        types.insert(types.end(), exportTypes.begin(), exportTypes.end());
    }
    void GetImportFileTypes(std::vector<int>& types, int& index) const override {
        types = importTypes;
        index = importIndex;
    }
    bool GetExtraOptionForImport(AString& text) const override {
        text = importOption;
        // The option counts as present only when its text is not empty; the text is written in
        // both cases.
        return !importOption.empty();
    }
    void CustomDoExportFile(const LongFileName& file, int type) const override {
        customExports.push_back({file.GetPath(), type});
    }
    void CustomDoImportFile(const LongFileName& file, int type) override {
        imports.push_back({file.GetPath(), type});
    }
    void CustomDoImportFile(const LongFileName& file, int type, bool checked) override {
        // The suffix shows that this overload ran and how the box stood: "a.dat" with the option
        // checked is recorded as "a.dat +option", while the overload above stores the bare path.
        imports.push_back({file.GetPath() + (checked ? " +option" : " -option"), type});
    }
    using CFieldscope::GetDrawFun;

    std::vector<int> exportTypes, importTypes;
    int importIndex = 1;
    AString importOption;
    // Mutable because the export hook that fills it is const.
    mutable std::vector<std::pair<std::string, int>> customExports;
    std::vector<std::pair<std::string, int>> imports;
    std::list<IColorKey*> colorKeys;
    std::vector<std::pair<size_t, bool>> updates;
};

// Opens a borderless frame of the given client size with one view of `doc` (class `viewClass`).
inline CFrameWnd* OpenDocWindow(CDocument* doc, int width, int height, CRuntimeClass* viewClass,
                                CFrameWnd* frame = nullptr) {
    // The frame makes its view from this context during Create, so it can live on the stack.
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    context.m_pCurrentDoc = doc;
    if (!frame) frame = new CFrameWnd;
    if (!frame->Create(nullptr, "Fieldscope", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr,
                       nullptr, 0, &context))
        return nullptr;
    // The view can have a border of its own, which leaves its client area smaller than the
    // frame's. The shortfall is added to the frame: for a wanted 120 x 100 and a pane client of
    // 116 x 96, dx and dy are 4 and the frame becomes 124 x 104.
    if (HWND pane = GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST)) {
        RECT client;
        GetClientRect(pane, &client);
        const int dx = width - client.right, dy = height - client.bottom;
        if (dx != 0 || dy != 0)
            SetWindowPos(frame->m_hWnd, nullptr, 0, 0, width + dx, height + dy, SWP_NOMOVE | SWP_NOZORDER);
    }
    // Runs after the size correction, so the view's first update already sees the final client
    // size.
    frame->InitialUpdateFrame(doc, TRUE);
    return frame;
}

// Windows of one fixture document over the headless window system and fresh view defaults.
class DocTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        doc = std::make_unique<FixtureDoc>();
        doc->Initialize(&desktop);
    }
    void TearDown() override {
        // Windows go before the document, because their views still refer to it.
        for (CFrameWnd* frame : frames)
            if (IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        frames.clear();
        app.reset();
        doc.reset();
        ViewTest::TearDown();
    }
    FixtureDocView* OpenWindow(int width = 120, int height = 100) {
        CFrameWnd* frame = OpenDocWindow(doc.get(), width, height, RUNTIME_CLASS(FixtureDocView));
        // EXPECT_NE records the failure but does not leave the function, hence the explicit return
        // below.
        EXPECT_NE(frame, nullptr);
        if (!frame) return nullptr;
        frames.push_back(frame);
        auto* view = dynamic_cast<FixtureDocView*>(frame->GetActiveView());
        if (view) {
            // A fixed camera, looking from z = 7 at the origin with y up, gives each window the
            // same starting picture.
            const float eye[3] = {0, 0, 7}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
            view->SetLookAt(eye, target, up);
        }
        return view;
    }
    // Makes the frame of `view` the application's main window, so its view is the active one.
    void Activate(CView* view) {
        // The application object is made on the first call and reused later. Passing null leaves
        // it without a main window.
        if (!app) app = std::make_unique<CWinApp>("Fieldscope test");
        app->m_pMainWnd = view ? view->GetParentFrame() : nullptr;
    }
    static Picture PaintAndCapture(CView* view) {
        // UpdateWindow paints only if something is invalid, so the whole client area is marked
        // first. It then paints before returning, and the capture sees the new picture.
        view->InvalidateRect(nullptr, FALSE);
        view->UpdateWindow();
        return win32::CaptureClient(view->m_hWnd);
    }
    // SendMessage returns after the command has been handled, so results can be checked on the
    // next line. The zero high word and zero lParam make it look like a menu choice.
    static void Command(CFrameWnd* frame, UINT id) { ::SendMessage(frame->m_hWnd, WM_COMMAND, id, 0); }
    NamedFixture* AddDrawing(const char* name, float r, float g, float b) {
        // Each drawing has its own heap block, so the raw pointers given to the document and the
        // caller stay valid when this vector grows.
        owned.push_back(std::make_unique<NamedFixture>(name));
        NamedFixture* d = owned.back().get();
        d->quad.colour[0] = r;
        d->quad.colour[1] = g;
        d->quad.colour[2] = b;
        doc->drawings.push_back(d);
        return d;
    }

    std::unique_ptr<FixtureDoc> doc;
    std::unique_ptr<CWinApp> app;
    std::vector<CFrameWnd*> frames;
    // The document's list points into these. TearDown releases the document first, and the
    // drawings go later with the test object.
    std::vector<std::unique_ptr<NamedFixture>> owned;
};

} // namespace testing_view
