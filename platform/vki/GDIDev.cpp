// The GDI device over the render buffer and DIB transfers into DCs.
#include "platform/vki/GDIDev.h"

#include "platform/vki/Error.h"
#include "platform/win32/Gdi.h"

namespace {
// Connects not yet undone, counted for all devices together; SetWindow accepts a DC only while
// this is above zero.
int Connections = 0;
} // namespace

void vgl_GDIDev::OpenWindow(const char*) {
    Raise("vgl_DrawFunOpenWindow", VUT_EOPERATION, "a GDI device draws into the DC set for it");
}

void vgl_GDIDev::CloseWindow() {
    FTarget = nullptr;
}

void vgl_GDIDev::SetWindow(void* handle) {
    ClearLastError();
    // The old target goes before any check, so a refused handle leaves the device without a DC
    // instead of still copying into the previous one.
    FTarget = nullptr;
    if (!handle) return;
    if (Connections <= 0) {
        Raise("vgl_DrawFunSetWindow", VUT_EOPERATION, "the GDI layer is not connected to the window system");
        return;
    }
    FTarget = static_cast<HDC>(handle);
    // The buffer exists from the first target on, so the picture and the queries have their size.
    Bind("vgl_DrawFunSetWindow");
}

bool vgl_GDIDev::Bind(const char* function) {
    if (!Context()) {
        // The qualified call matters: this class's own OpenWindow does nothing but raise an error,
        // so the buffer has to come from the base class.
        vgl_RendBuf::OpenWindow("GDI device");
        if (!Context()) return false;
    }
    return vgl_RendBuf::Bind(function);
}

void vgl_GDIDev::CopyToTarget(const char* function) {
    // Having no target is not an error here: a flush or swap without one still succeeds and simply
    // copies nothing.
    if (!FTarget || !Context()) return;
    const Picture picture = Context()->ReadPixels();
    BITMAPINFO info{};
    info.bmiHeader.biWidth = picture.Width;
    info.bmiHeader.biHeight = -picture.Height; // the picture's rows run top first
    info.bmiHeader.biBitCount = 32;
    const int lines = SetDIBitsToDevice(FTarget, 0, 0, DWORD(picture.Width), DWORD(picture.Height), 0, 0, 0,
                                        UINT(picture.Height), picture.Pixels.data(), &info, DIB_RGB_COLORS);
    if (lines == 0) Raise(function, VUT_EOPERATION, "the device context takes no picture");
}

void vgl_GDIDev::Flush() {
    if (!Bind("vgl_DrawFunFlush")) return;
    glFlush();
    CopyToTarget("vgl_DrawFunFlush");
}

void vgl_GDIDev::Swap() {
    if (!Bind("vgl_DrawFunSwap")) return;
    CopyToTarget("vgl_DrawFunSwap");
}

void vgl_GDIDevConnectWIN() {
    ++Connections;
}

void vgl_GDIDevDisconnect() {
    // An extra disconnect is ignored. If the count could fall to -1, the next connect would bring
    // it only to 0 and SetWindow would still refuse every DC.
    if (Connections > 0) --Connections;
}

vgl_GDIDev* vgl_GDIDevBegin() {
    return new vgl_GDIDev;
}

void vgl_GDIDevEnd(vgl_GDIDev* device) {
    delete device;
}

void vgl_GDIDevDrawFun(vgl_GDIDev* device, vgl_DrawFun* df) {
    if (!device || !df) {
        vut_ErrorRaise("vgl_GDIDevDrawFun", VUT_ENULLOBJECT, "null GDI device or drawing function");
        return;
    }
    df->SetBackend(device);
}
