// The draw device: the abstract device through which views, drawings, decorations and the probe library
// draw and ask about the picture, and the base that implements what all devices share over one kit
// drawing function and one device context.
#pragma once

#include "platform/vki/DList.h"
#include "platform/vki/DrawFun.h"
#include "platform/zorvik/AString.h"
#include "platform/zorvik/Geom3D.h"

class CDC;
struct vis_Levels;
struct vis_ColorMap;

class IDraw3DDevice {
public:
    // Fixed int underlying types: callers pass other values, which each operation treats as stated.
    enum DeviceType : int { kScreen = 0, kPrinter = 1, kRenderBuffer = 2, kGDI = 4 };
    // Where a text stands relative to its x: left edge at x, centred on x, right edge at x.
    enum TextAlignType : int { kLeft = 0, kCenter = 1, kRight = 2 };
    // The normal axis of a planar decoration; other values count as Z.
    enum NormType : int { kNormX = 0, kNormY = 1, kNormZ = 2 };
    // 1 polar axes; any other value rectangular axes.
    enum CoordSysType : int { kRectangular = 0, kPolar = 1 };

    // Devices are destroyed through their own class, but a virtual destructor keeps deleting one through
    // this interface sound.
    virtual ~IDraw3DDevice() = default;

    virtual CDC* GetDC() = 0;
    virtual vgl_DrawFun* GetDrawFun() = 0;
    virtual bool GetRefreshAbort() const = 0;
    virtual bool CheckRefreshAbort() = 0;
    virtual bool AbortRefresh() = 0;
    virtual bool SetProgressMessage(const AString& message) = 0;
    virtual bool SetProgressValue(double value) = 0;
    virtual bool RefreshDList(vgl_DList* list, int checkInterval) = 0;
    virtual bool DrawColorkey(const AString& title, vis_Levels* levels, vis_ColorMap* colorMap,
                              bool flag) = 0;
    virtual bool DrawCoordSys(CoordSysType type) = 0;
    virtual bool DrawText2D(float& width, float& height, const AString& text, int font, int x, int y,
                            TextAlignType align, bool underline, bool background, bool shadow) = 0;
    virtual bool DrawText2D(const AString& text, int font, int x, int y, TextAlignType align) = 0;
    virtual void DrawRasterText(const AString& text, const CPos3D_T<double>& point, TextAlignType align) = 0;
    virtual void DrawFixedLengthArrow(const CPos3D_T<double>& start, const CUnitVector3D_T<double>& direction,
                                      int style, float length, float size1, float size2, bool b1, bool b2,
                                      bool b3) = 0;
    virtual void DrawEndPointsArrow(const CPos3D_T<double>& start, const CPos3D_T<double>& end, int style,
                                    float size1, float size2, bool b1, bool b2, bool b3) = 0;
    virtual double CompareResolutionToScreen() const = 0;
    virtual bool GetDeviceViewport(int& x, int& y, int& width, int& height) const = 0;
    virtual void GetScreenSize(int& width, int& height) const = 0;
    virtual DeviceType GetDeviceType() const = 0;
    virtual void Project(float x, float y, float z, float& px, float& py, float& pz) const = 0;
    virtual void Unproject(float px, float py, float pz, float& x, float& y, float& z) const = 0;
    virtual float GetWorldDimFor1cmDeviceDim(const CPos3D_T<double>& point) = 0;
    virtual void GetViewVector(float& x, float& y, float& z) const = 0;
    virtual void GetUpVector(float& x, float& y, float& z) const = 0;
    virtual void* GetInterface(int id) = 0;
};

class CDraw3DDevice : public IDraw3DDevice {
public:
    CDraw3DDevice() = default;
    CDraw3DDevice(CDC* dc, vgl_DrawFun* df);
    CDraw3DDevice(const CDraw3DDevice&) = default;
    CDraw3DDevice& operator=(const CDraw3DDevice&) = default;

    CDC* GetDC() override { return m_pDC; }
    vgl_DrawFun* GetDrawFun() override { return m_pDrawFun; }
    bool GetRefreshAbort() const override { return false; }
    bool CheckRefreshAbort() override { return false; }
    bool AbortRefresh() override { return false; }
    bool SetProgressMessage(const AString&) override { return false; }
    bool SetProgressValue(double) override { return false; }
    bool RefreshDList(vgl_DList* dlist, int checkInterval) override;
    // A colour key at (5, 5), title in font 2 and labels in font 1; the flag is not used.
    bool DrawColorkey(const AString& title, vis_Levels* levels, vis_ColorMap* colorMap, bool flag) override;
    // Polar axes labelled "Phi" and "Theta" for kPolar, automatic rectangular axes for any other type.
    bool DrawCoordSys(CoordSysType type) override;
    // A text decoration in pixel mode: x in the viewport's x range, y down from its top edge. The two
    // references receive the decoration's size (its box height, then its width, each with the shadow).
    bool DrawText2D(float& height, float& width, const AString& text, int font, int x, int y,
                    TextAlignType align, bool underline, bool background, bool shadow) override;
    // The same with the box, underline and shadow all on.
    bool DrawText2D(const AString& text, int font, int x, int y, TextAlignType align) override;
    void DrawRasterText(const AString& text, const CPos3D_T<double>& point, TextAlignType align) override;
    void DrawFixedLengthArrow(const CPos3D_T<double>& start, const CUnitVector3D_T<double>& direction,
                              int style, float length, float size1, float size2, bool b1, bool b2,
                              bool b3) override;
    void DrawEndPointsArrow(const CPos3D_T<double>& start, const CPos3D_T<double>& end, int style,
                            float size1, float size2, bool b1, bool b2, bool b3) override;
    void Project(float x, float y, float z, float& px, float& py, float& pz) const override;
    void Unproject(float px, float py, float pz, float& x, float& y, float& z) const override;
    // World length of one centimetre on the device at the point; 0 when it cannot be measured: no drawing
    // function, a viewport without area, a zero near plane or scale, or limits that give no finite value.
    float GetWorldDimFor1cmDeviceDim(const CPos3D_T<double>& point) override;
    void GetViewVector(float& x, float& y, float& z) const override;
    void GetUpVector(float& x, float& y, float& z) const override;
    void* GetInterface(int id) override;

    // Into (true) and out of (false) pixel coordinates: one unit one device pixel, origin at the
    // viewport's (x0, y0), y up, z-buffering off. Leaving always turns z-buffering on.
    void Set2DMode(bool on);
    void SetDragOptimization(bool on) { m_dragOptimization = on; }
    CDC* DC() { return m_pDC; }
    const CDC* DC() const { return m_pDC; }
    vgl_DrawFun* DrawFun() { return m_pDrawFun; }
    const vgl_DrawFun* DrawFun() const { return m_pDrawFun; }

protected:
    // Defines raster fonts 1 to 3 and texture 1 in the drawing function.
    void InitDevice();
    vgl_DrawFun* SelectDrawFun(vgl_DrawFun* df);
    CDC* SelectDC(CDC* dc);
    // The drawing function's viewport as origin and size; false without a drawing function.
    bool DrawFunViewport(int& x, int& y, int& width, int& height) const;
    // The drawing function's window size (0, 0 without one).
    void DrawFunWindowSize(int& width, int& height) const;

private:
    static void InterruptRefresh(vgl_DList* dlist, void* device);
    void DrawArrow(const CPos3D_T<double>& start, const CUnitVector3D_T<double>& d, bool lengthInCm,
                   float length, float size1, float size2, bool b1, bool b2, bool b3, int style);
    bool Transform(bool project, const float in[3], float out[3]) const;

    CDC* m_pDC = nullptr;
    vgl_DrawFun* m_pDrawFun = nullptr;
    bool m_dragOptimization = false;
};
