// The GDI device: a drawing function's device that draws into a Windows device context. It is an
// off-screen render buffer of its window's size (set by positioning the window) that copies its picture
// into the DC set as its window whenever drawing is flushed or swapped, so memory DCs and window DCs
// receive the same picture.
#pragma once

#include "platform/vki/RendBuf.h"
#include "platform/win32/WinTypes.h"

struct vgl_GDIDev : vgl_RendBuf {
    void Flush() override;
    void Swap() override;

    // A GDI device draws into the DC set for it: it opens no window of its own, and closing forgets the
    // target.
    void OpenWindow(const char* title) override;
    void CloseWindow() override;
    // The target DC (an HDC); null disconnects. Setting one while the kit's GDI layer is not connected to
    // the window system raises an error and leaves the device without a target.
    void SetWindow(void* handle) override;

    HDC Target() const { return FTarget; }

protected:
    // The buffer is made on first use, with the size positioned by then.
    bool Bind(const char* function) override;

private:
    // Copies the buffer into the target DC; raises an error when the DC takes nothing.
    void CopyToTarget(const char* function);

    HDC FTarget = nullptr;
};

// The kit's connection of its GDI layer to the window system. Each device's maker connects and
// disconnects once; the layer stays connected while any connect is not yet undone.
void vgl_GDIDevConnectWIN();
void vgl_GDIDevDisconnect();

vgl_GDIDev* vgl_GDIDevBegin();
void vgl_GDIDevEnd(vgl_GDIDev* device);
// Fills df so that it draws through the device.
void vgl_GDIDevDrawFun(vgl_GDIDev* device, vgl_DrawFun* df);
