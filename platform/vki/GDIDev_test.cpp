// The GDI device: it takes a target DC only while the kit's GDI layer is connected, copies its picture at
// each flush and swap, and reports a target that takes nothing.
#include "platform/vki/Error.h"
#include "platform/vki/GDIDev.h"
#include "platform/win32/testing/MemoryCanvas.h"

#include <gtest/gtest.h>

namespace {

class GDIDevTest : public ::testing::Test {
protected:
    void SetUp() override {
        dev = vgl_GDIDevBegin();
        df = vgl_DrawFunBegin();
        vgl_GDIDevDrawFun(dev, df);
        df->PositionWindow(0, 0, 30, 20);
    }
    void TearDown() override {
        vgl_DrawFunEnd(df);
        vgl_GDIDevEnd(dev);
    }
    void FillBlue() {
        const float blue[4] = {0, 0, 1, 1};
        df->Background(blue);
        df->Clear();
    }
    vgl_GDIDev* dev = nullptr;
    vgl_DrawFun* df = nullptr;
};

TEST_F(GDIDevTest, CopiesToTheTargetOnFlushAndSwapWhileConnected) {
    win32::testing::MemoryCanvas canvas(40, 30, 0xFFFFFF);
    df->SetWindow(canvas.Dc);
    EXPECT_NE(vgl_DrawFunError(df), 0); // the layer is not connected
    EXPECT_EQ(dev->Target(), nullptr);

    vgl_GDIDevConnectWIN();
    vgl_GDIDevConnectWIN();
    vgl_GDIDevDisconnect(); // one connect is still not undone
    df->SetWindow(canvas.Dc);
    EXPECT_EQ(vgl_DrawFunError(df), 0);
    FillBlue();
    EXPECT_EQ(canvas.At(5, 5), 0xFFFFFFu);
    df->Flush();
    EXPECT_EQ(canvas.At(5, 5), 0x0000FFu);
    EXPECT_EQ(canvas.At(29, 19), 0x0000FFu);
    EXPECT_EQ(canvas.At(30, 5), 0xFFFFFFu); // the picture has the window's size
    canvas.Fill(0xFFFFFF);
    df->Swap();
    EXPECT_EQ(canvas.At(5, 5), 0x0000FFu);
    vgl_GDIDevDisconnect();
}

TEST_F(GDIDevTest, ATargetThatTakesNothingIsReported) {
    vgl_GDIDevConnectWIN();
    HDC gone = CreateCompatibleDC(nullptr);
    DeleteDC(gone);
    df->SetWindow(gone);
    FillBlue();
    df->Flush();
    EXPECT_EQ(vgl_DrawFunError(df), VUT_EOPERATION);
    df->OpenWindow("x");
    EXPECT_NE(vgl_DrawFunError(df), 0);
    vgl_GDIDevDisconnect();
}

} // namespace
