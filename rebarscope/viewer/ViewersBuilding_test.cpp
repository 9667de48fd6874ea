// The viewport over the sample building: hovering turns an element red and back, a click shows its
// description while the whole element is yellow, mode 12 shows the hint below the pointer, and a rebuild
// makes the viewport forget what it highlighted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hosts/rebar-host/BuildingModel.h"
#include "hosts/rebar-host/picture/BuildingScene.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Picture.h"
#include "platform/win32/Responder.h"
#include "platform/win32/Window.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/viewer/Viewers.h"

namespace rebarscope {
namespace {

using glscene::TColorVector;
using glscene::TGLCustomSceneObject;

// PROJECT_SOURCE_DIR picks the root; without it the path is relative, "./samples/building.json",
// so the working directory matters.
std::string SamplePath() {
    const char* root = std::getenv("PROJECT_SOURCE_DIR");
    return std::string(root ? root : ".") + "/samples/building.json";
}

// PeekMessage returns false on an empty queue instead of waiting, so this handles what is pending
// and comes back. The tests call it between sending input and checking its effect.
void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

struct BuildingViewportFixture : win32::testing::HeadlessTest {
    std::unique_ptr<rebarhost::TBuildingScene> Building;
    vcl::TOwnedPtr<vcl::TForm> Form;
    std::unique_ptr<TEdo3DViewers> Viewers;
    TEdo3DViewer* V = nullptr;
    // An element made of several pieces, a pixel well inside one of them, and a pixel over nothing.
    TGLCustomSceneObject* Piece = nullptr;
    glscene::TGLBaseSceneObject* Element = nullptr;
    // BX = -1 means that no empty pixel has been found yet, and both scans test it. EX and EY mean
    // something only once Piece is set.
    int32_t EX = 0, EY = 0, BX = -1, BY = -1;

    void SetUp() override {
        HeadlessTest::SetUp();
        Building = std::make_unique<rebarhost::TBuildingScene>(
            std::make_unique<rebarhost::TRebarHost>(rebarhost::ReadBuildingModel(SamplePath())));
        // A failed ASSERT leaves SetUp and skips the test body, yet gtest still runs TearDown,
        // which therefore has to cope with a half-made fixture.
        ASSERT_TRUE(Building->Build());
        Form = vcl::CreateOwned<vcl::TForm>(nullptr);
        Form->SetBounds(20, 30, 340, 280);
        Viewers = std::make_unique<TEdo3DViewers>(Form.get());
        V = Viewers->AddViewer();
        T3DContainer& c = Building->Container();
        Viewers->SetContainer(&c);
        // The fixture does the window's part here. The camera goes in as a raw pointer, so the
        // viewport's unique_ptr still owns it.
        c.Scene->Cameras()->AddChild(V->Camera.get());
        c.Scene->Objects()->AddChild(V->DefaultLight);
        c.Scene->Objects()->AddChild(V->TargetObject);
        Form->Show();
        Pump();
        TWRect box;
        c.GetExtent(V->Width(), V->Height(), box);
        V->SetExtent(box);
        // The view is fitted to the extent, so SetExtent has to come first. The frame is then
        // drawn before FindElement picks in it.
        V->Camera->SetStandardView(6);
        V->Render();
        FindElement();
    }
    void TearDown() override {
        // The click test's handler captures that test's locals by reference, and they are gone by
        // now, so it must not be called during the teardown.
        win32::GetResponder().Fallback = nullptr;
        // Viewports go before their form and before the container closes. The hint test has
        // already emptied Viewers, and resetting it again does nothing.
        Viewers.reset();
        Form.reset();
        if (Building) {
            EXPECT_EQ(Building->Close(), std::vector<std::string>());
        }
        HeadlessTest::TearDown();
    }
    // Scans the view for a piece of an element of two or more pieces with a hint, whose pixel and its
    // neighbours all show that piece, and for a pixel that shows nothing.
    void FindElement() {
        // The margin of 8 keeps the probes 3 pixels to each side inside the view. Both loops end
        // as soon as Piece is set.
        for (int32_t y = 8; y < V->Height() - 8 && !Piece; y += 6)
            for (int32_t x = 8; x < V->Width() - 8 && !Piece; x += 6) {
                TGLCustomSceneObject* obj = V->ObjectAt(x, y);
                if (!obj) {
                    // Only the first empty pixel is kept.
                    if (BX < 0) BX = x, BY = y;
                    continue;
                }
                auto* tag = dynamic_cast<TViewTag*>(obj->TagObject);
                if (!tag) continue;
                // The tag's floor, id and type lead from the piece under the pixel to the object
                // registered for the whole element. If that is the piece itself, the element has
                // no separate pieces and is passed over.
                glscene::TGLBaseSceneObject* group =
                    ObjRelations->FindObject(tag->FloorNo, tag->EdoID, tag->EntType);
                if (!group || group == obj || group->Count() < 2 || group->Hint.empty()) continue;
                if (V->ObjectAt(x - 3, y) != obj || V->ObjectAt(x + 3, y) != obj ||
                    V->ObjectAt(x, y - 3) != obj || V->ObjectAt(x, y + 3) != obj)
                    continue;
                Piece = obj, Element = group, EX = x, EY = y;
            }
        // The first scan may find its piece before it meets an empty pixel. This finer one,
        // running closer to the borders, does nothing if BX is already set.
        for (int32_t y = 2; y < V->Height() && BX < 0; y += 4)
            for (int32_t x = 2; x < V->Width() && BX < 0; x += 4)
                if (!V->ObjectAt(x, y)) BX = x, BY = y;
        // An ASSERT here returns only from this helper, but the recorded failure still keeps the
        // test body from running.
        ASSERT_NE(Piece, nullptr) << "no element of several pieces in view";
        ASSERT_GE(BX, 0) << "no empty pixel in view";
    }
    // Pending messages, paints among them, are handled before the window is captured.
    Picture Screen() {
        Pump();
        return win32::CaptureClient(V->Handle());
    }
    bool HintShown() const {
        vcl::THintWindow* w = V->HintManager->HintWindow;
        // HandleAllocated is asked first because in the VCL reading Handle creates a missing
        // window.
        return w && w->HandleAllocated() && IsWindowVisible(w->Handle());
    }
};

TEST_F(BuildingViewportFixture, ALeftDragInSelectModeTurnsTheElementUnderThePointerRedAndBack) {
    const HWND h = V->Handle();
    const Picture before = Screen();
    // A copy, not a reference, so the highlight cannot change the value compared at the end.
    const TColorVector own = Piece->Material().FrontProperties.Emission;
    win32::MouseDown(h, win32::MouseButton::Left, BX, BY); // over nothing: no box
    win32::MouseMove(h, EX, EY);
    Pump();
    EXPECT_EQ(V->Hovered, Piece);
    EXPECT_EQ(Piece->Material().FrontProperties.Emission, (TColorVector{1, 0, 0, 1}));
    const uint32_t red = Screen().Pixel(EX, EY);
    EXPECT_EQ(PixelRed(red), 255);
    EXPECT_NE(red, before.Pixel(EX, EY));
    win32::MouseMove(h, BX, BY);
    Pump();
    EXPECT_EQ(V->Hovered, nullptr);
    EXPECT_EQ(Piece->Material().FrontProperties.Emission, own);
    EXPECT_EQ(Screen().Pixel(EX, EY), before.Pixel(EX, EY));
    win32::MouseUp(h, win32::MouseButton::Left, BX, BY);
    Pump();
    // The whole drag, release included, must not have raised a message box.
    EXPECT_TRUE(win32::GetResponder().Log().empty());
}

TEST_F(BuildingViewportFixture,
       AClickShowsTheDescriptionWhileTheWholeElementIsYellowAndEachPieceGetsItsColourBack) {
    // Every piece its own colour, so a piece that got another's back would show.
    std::vector<TColorVector> own;
    for (int32_t i = 0; i < Element->Count(); ++i)
        if (auto* piece = dynamic_cast<TGLCustomSceneObject*>(Element->Children(i))) {
            // Red runs from 0.1 to 0.55 with the child's index: child 3 gets 0.25. The colours
            // repeat after ten children, so children 0 and 10 look alike.
            piece->EditMaterial()->FrontProperties.Emission = {0.1f + 0.05f * static_cast<float>(i % 10), 0,
                                                               0.2f, 1};
            own.push_back(piece->Material().FrontProperties.Emission);
        }
    std::string text;
    std::vector<TColorVector> during;
    Picture inside;
    // This runs while the message box is being asked, the only moment at which the yellow can be
    // observed. Answering IDOK lets the click handler go on to restore the colours.
    win32::GetResponder().Fallback = [&](const win32::WaitRequest& r) -> std::optional<win32::Answer> {
        text = r.Text;
        EXPECT_EQ(r.Caption, "");
        EXPECT_EQ(r.Flags, static_cast<UINT>(MB_OK));
        for (int32_t i = 0; i < Element->Count(); ++i)
            if (auto* piece = dynamic_cast<TGLCustomSceneObject*>(Element->Children(i)))
                during.push_back(piece->Material().FrontProperties.Emission);
        inside = win32::CaptureClient(V->Handle());
        win32::Answer ok;
        ok.Result = IDOK;
        return ok;
    };
    win32::Click(V->Handle(), win32::MouseButton::Left, EX, EY);
    Pump();
    EXPECT_EQ(text, "构件属性：" + Element->Hint);
    // The sizes differ if the box never came, which leaves during empty, or if it came twice,
    // which doubles it.
    ASSERT_EQ(during.size(), own.size());
    for (const TColorVector& c : during)
        EXPECT_EQ(c, (TColorVector{1, 1, 0, 1}));
    ASSERT_EQ(inside.Width, V->Width());
    EXPECT_EQ(PixelRed(inside.Pixel(EX, EY)), 255);
    EXPECT_EQ(PixelGreen(inside.Pixel(EX, EY)), 255);
    // k counts only the children that pass the cast, the same way own was filled, so it can lag
    // behind i.
    size_t k = 0;
    for (int32_t i = 0; i < Element->Count(); ++i)
        if (auto* piece = dynamic_cast<TGLCustomSceneObject*>(Element->Children(i))) {
            EXPECT_EQ(piece->Material().FrontProperties.Emission, own[k++]) << "piece " << i;
        }
    // A click over nothing asks nothing.
    win32::Click(V->Handle(), win32::MouseButton::Left, BX, BY);
    Pump();
    EXPECT_EQ(win32::GetResponder().Log().size(), 1u);
}

TEST_F(BuildingViewportFixture, ModeTwelveShowsTheHintJustBelowThePointerOncePerElement) {
    V->SetMode(vmShowProp);
    const HWND h = V->Handle();
    win32::MouseMove(h, EX, EY);
    Pump();
    ASSERT_TRUE(HintShown());
    EXPECT_EQ(V->LastHint, Element->Hint);
    const vcl::TPoint at = V->ClientToScreen({EX, EY});
    RECT r;
    GetWindowRect(V->HintManager->HintWindow->Handle(), &r);
    EXPECT_EQ(r.left, at.X);
    EXPECT_EQ(r.top, at.Y + CursorHeightBelowHotSpot(GetCursor()));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW)) << "the hint sits below the arrow's tail";
    // The hint is a window of its own, so the desktop is captured rather than the viewport.
    const Picture desk = win32::CaptureWindow(GetDesktopWindow());
    const uint32_t info = vcl::ColorToRGB(vcl::clInfoBk);
    EXPECT_EQ(desk.Pixel(r.left + 2, r.top + 3), PixelRGB(GetRValue(info), GetGValue(info), GetBValue(info)));

    // Moving within the element does not show it again: it stays where it came up.
    win32::MouseMove(h, EX + 2, EY + 1);
    Pump();
    RECT again;
    GetWindowRect(V->HintManager->HintWindow->Handle(), &again);
    // A hint shown again at the new pointer position would have moved by 2 pixels right and 1
    // down.
    EXPECT_EQ(again.left, r.left);
    EXPECT_EQ(again.top, r.top);

    win32::MouseMove(h, BX, BY);
    Pump();
    EXPECT_FALSE(HintShown()) << "over empty space the hint goes";
    win32::MouseMove(h, EX, EY);
    Pump();
    EXPECT_TRUE(HintShown()) << "and comes back over the same element";

    V->SetMode(vmSelect);
    EXPECT_EQ(V->HintManager->HintWindow, nullptr);

    // A viewport freed while it shows a hint frees the hint window once.
    V->SetMode(vmShowProp);
    win32::MouseMove(h, EX, EY);
    Pump();
    ASSERT_TRUE(HintShown());
    // The handle is saved first, since V and its hint manager no longer exist after the reset.
    const HWND hint = V->HintManager->HintWindow->Handle();
    Viewers.reset();
    EXPECT_FALSE(IsWindow(hint)) << "the hint went with its viewport";
}

// The south-west view of the building fits its extent at the scale a frame drawn at scene scale 1 measures,
// to the last bit.
TEST_F(BuildingViewportFixture, TheFittedScaleIsThatOfTheUnitScaleAFrameMeasures) {
    V->Camera->SceneScale = 1;
    V->Render();
    // Pixels per metre along the top edge: 300 pixels spanning 60 metres would give 5.
    const double unit = V->Width() / Length(V->WorldPoint(V->Width(), 0) - V->WorldPoint(0, 0));
    V->Camera->SetStandardView(6);
    const TWRect& e = V->Extent;
    // The extent is in millimetres, hence the 1000. The smaller ratio wins so both sides fit: 300
    // by 200 pixels over 30000 by 40000 mm gives min(10, 5) = 5.
    const double fit = std::min(V->Width() / (std::abs(e.MaxX - e.MinX) / 1000),
                                V->Height() / (std::abs(e.MaxY - e.MinY) / 1000));
    EXPECT_EQ(V->Camera->SceneScale, fit / unit);
    // The unit scale must come out the same although SceneScale now holds the fitted value.
    EXPECT_EQ(V->Camera->GetUnitScale(), unit);
}

TEST_F(BuildingViewportFixture, ARebuildMakesTheViewportForgetTheHighlightedObject) {
    const HWND h = V->Handle();
    win32::MouseDown(h, win32::MouseButton::Left, BX, BY);
    win32::MouseMove(h, EX, EY);
    Pump();
    ASSERT_EQ(V->Hovered, Piece);
    T3DContainer& c = Building->Container();
    c.Rebuild(c.ShowFloors);
    // No messages are pumped in between, so the forgetting has to happen within Rebuild itself.
    // Piece and Element belong to the old scene and must not be used from here on.
    EXPECT_EQ(V->Hovered, nullptr);
    EXPECT_EQ(c.Scene->Objects()->IndexOfChild(V->TargetObject) >= 0, true) << "the target cube is kept";
    // Moving on touches nothing of the old scene.
    win32::MouseMove(h, BX, BY);
    // The left button is still down, so these moves go through highlighting again, where a stale
    // Hovered would be touched.
    win32::MouseMove(h, EX, EY);
    win32::MouseUp(h, win32::MouseButton::Left, EX, EY);
    Pump();
}

} // namespace
} // namespace rebarscope
