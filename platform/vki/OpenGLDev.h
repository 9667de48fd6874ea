// The on-window OpenGL device: a drawing function's device that draws into a window of the window system
// through its wgl layer. Setting the window (an HWND) gives the window the kit's pixel format and a
// rendering context of its own; Swap shows the picture in the window. The window size, the viewport and
// the centimetre sizes follow the window's client area, also after it has been resized.
#pragma once

#include "platform/vki/GLDraw.h"
#include "platform/win32/Picture.h"
#include "platform/win32/WinTypes.h"

struct vgl_OpenGLDev : vgl_GLDraw {
    vgl_OpenGLDev();
    ~vgl_OpenGLDev() override;

    void SetMode(int32_t mode, int32_t value) override;
    void AttPop() override;
    void GetInteger(int32_t type, int32_t* values) override;
    void GetFloat(int32_t type, float* values) override;
    void Flush() override;
    void Swap() override;

    // The window belongs to the window system: a device cannot move, open or close it. Position and visual
    // flags are kept; opening and closing raise an error.
    void PositionWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void VisualWindow(int32_t flags) override;
    void OpenWindow(const char* title) override;
    void CloseWindow() override;
    // Connects to the window (an HWND); null disconnects. A handle that is not a window, or a window whose
    // pixel format or context cannot be made, raises an error and leaves the device without a window.
    void SetWindow(void* handle) override;
    void MakeCurrent() override;

    HWND Window() const { return FHwnd; }
    // The left-eye picture of a stereo visual (top row first); black before anything was drawn there.
    Picture LeftEyePixels() const;
    HGLRC Context() const { return FContext; }

protected:
    bool Bind(const char* function) override;
    int32_t WindowWidth() const override { return FWidth; }
    int32_t WindowHeight() const override { return FHeight; }

private:
    void Disconnect();
    // Takes over a changed client size: the viewport becomes the whole window again.
    void FollowClientSize();
    // Sends drawing to the eye picture that the visual and mode VGL_LEFTBUFFER choose.
    void SelectEyeBuffer();

    HWND FHwnd = nullptr;
    HDC FDc = nullptr;
    HGLRC FContext = nullptr;
    int32_t FWidth = 0, FHeight = 0;
    int32_t FVisual = 0;
};

// The kit's connection to the window system's OpenGL layer: devices connect to windows only while it is
// connected. Connecting twice is harmless; each disconnect undoes every connect.
void vgl_OpenGLDevConnectWIN();
void vgl_OpenGLDevDisconnect();
bool vgl_OpenGLDevIsConnected();

vgl_OpenGLDev* vgl_OpenGLDevBegin();
void vgl_OpenGLDevEnd(vgl_OpenGLDev* device);
// Fills df so that it draws through the device.
void vgl_OpenGLDevDrawFun(vgl_OpenGLDev* device, vgl_DrawFun* df);
