// The hint window of the 3D view and the rule that places a hint below the cursor.
#include "rebarscope/viewer/HintManager.h"

#include <algorithm>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/System.h"

namespace rebarscope {

namespace {

// The lowest row (counted from 1 at the top) of rows first..first+count-1 of the mask that has a pixel
// other than `blank`; 0 when every row is blank.
int32_t LowestMarkedRow(const std::vector<uint32_t>& pixels, int32_t width, int32_t first, int32_t count,
                        uint32_t blank) {
    for (int32_t y = count - 1; y >= 0; --y) {
        const auto row = pixels.begin() + static_cast<ptrdiff_t>(first + y) * width;
        if (std::any_of(row, row + width, [&](uint32_t p) { return (p & 0xFFFFFF) != blank; })) return y + 1;
    }
    return 0;
}

} // namespace

int32_t CursorHeightBelowHotSpot(HCURSOR cursor) {
    const int32_t fallback = GetSystemMetrics(SM_CYCURSOR);
    ICONINFO info;
    if (!cursor || !GetIconInfo(cursor, &info)) return fallback;
    int32_t result = fallback;
    BITMAP bm;
    if (info.hbmMask && GetObject(info.hbmMask, sizeof bm, &bm) == sizeof bm && bm.bmBitsPixel == 1 &&
        bm.bmWidth > 0 && bm.bmHeight > 0) {
        const int32_t w = bm.bmWidth, h = bm.bmHeight;
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        BITMAPINFO bi{};
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h; // top row first
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        HDC dc = CreateCompatibleDC(nullptr);
        if (GetDIBits(dc, info.hbmMask, 0, static_cast<UINT>(h), pixels.data(), &bi, DIB_RGB_COLORS) == h) {
            // A set AND bit (white) leaves the screen alone; a set XOR bit changes it.
            const bool twoHalves = h >= 2 * w;
            const int32_t half = twoHalves ? h / 2 : h;
            int32_t row = LowestMarkedRow(pixels, w, 0, half, 0xFFFFFF);
            if (row == 0 && twoHalves) row = LowestMarkedRow(pixels, w, half, half, 0);
            result = row - static_cast<int32_t>(info.yHotspot);
        }
        DeleteDC(dc);
    }
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return result;
}

THintManager::THintManager(vcl::TControl* AControl) : Control(AControl) {}

THintManager::~THintManager() {
    SetActive(false);
}

void THintManager::SetActive(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    if (Value) {
        HintWindow = new vcl::THintWindow(Control);
        HintWindow->SetColor(HintColor);
    } else if (HintWindow) {
        vcl::THintWindow* w = HintWindow;
        HintWindow = nullptr;
        w->Free();
    }
}

void THintManager::SetHintText(const std::string& Text) {
    if (Text != HintText) HintText = Text;
}

void THintManager::HideHint() {
    if (HintWindow && HintWindow->HandleAllocated() && IsWindowVisible(HintWindow->Handle()))
        HintWindow->ReleaseHandle();
}

void THintManager::ShowHint(vcl::TPoint P) {
    if (!FActive || !Control || !HintWindow) return;
    const vcl::TPoint pos{P.X, P.Y + CursorHeightBelowHotSpot(GetCursor())};
    const int32_t maxWidth = vcl::Screen->Width();
    const std::string text = HintText;
    if (text.empty()) return;
    vcl::TRect r = HintWindow->CalcHintRect(maxWidth, text, nullptr);
    r = {r.Left + pos.X, r.Top + pos.Y, r.Right + pos.X, r.Bottom + pos.Y};
    if (HintWindow->BiDiModeRightToLeft) {
        // Right to left the hint ends at the pointer: move it left by its widest line.
        vcl::TCanvas canvas;
        HDC dc = CreateCompatibleDC(nullptr);
        canvas.SetHandle(dc);
        canvas.Font()->Assign(HintWindow->Font());
        int32_t widest = 0;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos) end = text.size();
            widest = std::max(widest, canvas.TextWidth(text.substr(start, end - start)));
            start = end + 1;
        }
        canvas.SetHandle(nullptr);
        DeleteDC(dc);
        r = {r.Left - widest - 5, r.Top, r.Right - widest - 5, r.Bottom};
    }
    HintWindow->SetColor(HintColor);
    HintWindow->ActivateHint(r, text);
}

} // namespace rebarscope
