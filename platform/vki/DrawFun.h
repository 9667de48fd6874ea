// The drawing function: the one object all drawing code talks to. It is a dispatch object over a backend
// (an OpenGL window, an off-screen render buffer, a display list that records, a display file that writes
// text) and forwards every operation to it after checking the arguments. An operation on a drawing function
// without a backend, or with bad arguments, raises a kit error (see Error.h) that vgl_DrawFunError reports.
//
// Coordinates: world points are float triples; matrices are column-major 4x4 (Xfm.h); the viewport is
// (x0, x1, y0, y1) in window pixels with y up and x1, y1 one past the last pixel; colours are RGB 0 to 1.
#pragma once

#include <cstdint>
#include <vector>

struct vgl_RasFont;
struct vgl_Texture;

// Modes (SetMode / GetMode). Values are 0 off, 1 on unless stated.
constexpr int32_t VGL_ZBUFFER = 1;
constexpr int32_t VGL_DBUFFER = 2;
constexpr int32_t VGL_FRONTBUFFERDRAW = 3;
constexpr int32_t VGL_XORMODE = 4;
constexpr int32_t VGL_LIGHTING = 5;
constexpr int32_t VGL_DITHER = 6;
constexpr int32_t VGL_POLYGONOFFSET = 7;
constexpr int32_t VGL_IMAGEBUFFERDRAW = 8;
constexpr int32_t VGL_BACKFACECULL = 9;
constexpr int32_t VGL_CLIPRECTANGLE = 10;
constexpr int32_t VGL_FRONTBUFFERREAD = 11;
constexpr int32_t VGL_BUTTONKEYEVENTS = 12;
constexpr int32_t VGL_LINEDRAW = 13;
constexpr int32_t VGL_ALPHABLEND = 14;
constexpr int32_t VGL_TEXTANCHORMODE = 15; // VGL_TEXTANCHOR_... below
constexpr int32_t VGL_TWOSIDELIGHT = 16;
constexpr int32_t VGL_ZBUFFERWRITE = 17;
constexpr int32_t VGL_LEFTBUFFER = 18;
constexpr int32_t VGL_RASFONTMODE = 19;
constexpr int32_t VGL_SELECTSTACK = 20;
constexpr int32_t VGL_TEXTPIXELSIZE = 22; // text glyph pixels scaled by the text pixel size
constexpr int32_t VGL_LINEPTTEXTTRANS = 23;
constexpr int32_t VGL_TEXTDIRECTION = 24; // VGL_TEXTDIRECTION_... below
constexpr int32_t VGL_MAXMODE = 24;

// Where a text stands relative to its point.
constexpr int32_t VGL_TEXTANCHOR_CENTER = 4;
constexpr int32_t VGL_TEXTANCHOR_BOTTOMRIGHT = 5;
constexpr int32_t VGL_TEXTANCHOR_TOPRIGHT = 6;
constexpr int32_t VGL_TEXTANCHOR_BOTTOMLEFT = 7;
constexpr int32_t VGL_TEXTANCHOR_TOPLEFT = 8;
// The direction a text runs on the screen.
constexpr int32_t VGL_TEXTDIRECTION_RIGHT = 0;
constexpr int32_t VGL_TEXTDIRECTION_LEFT = 1;
constexpr int32_t VGL_TEXTDIRECTION_BOTTOM = 2;
constexpr int32_t VGL_TEXTDIRECTION_TOP = 3;

// Integer queries (GetInteger) and the number of values each writes.
constexpr int32_t VGL_WINDOWSIZE = 1;      // 2: window width, height in pixels
constexpr int32_t VGL_SCREENSIZE = 3;      // 2: screen width, height in pixels
constexpr int32_t VGL_VIEWPORT = 12;       // 4: x0, x1, y0, y1
constexpr int32_t VGL_CHARSIZE = 27;       // 2: cell width, height of the selected raster font
constexpr int32_t VGL_CHARSPACE = 28;      // 1: pixels between characters of the selected raster font
constexpr int32_t VGL_EXTENTMODE = 34;     // 1: 1 while the drawing function only measures (never, here)
constexpr int32_t VGL_PROJTYPE = 43;       // 1: VGL_PROJ_ORTHO or VGL_PROJ_PERSPEC
constexpr int32_t VGL_POLYGONMODE = 46;    // 1: VGL_POLYGON_...
constexpr int32_t VGL_NUMRASFONTS = 50;    // 1: number of defined raster fonts
constexpr int32_t VGL_RASFONTINDICES = 51; // VGL_NUMRASFONTS values: their indices, ascending
constexpr int32_t VGL_RASFONTSELECT = 52;  // 1: the selected raster font index
// Float queries (GetFloat).
constexpr int32_t VGL_SCREENSIZECM = 4;     // 2: screen width, height in centimetres
constexpr int32_t VGL_WINDOWSIZECM = 8;     // 2: window width, height in centimetres
constexpr int32_t VGL_MODELVIEWMATRIX = 10; // 16
constexpr int32_t VGL_PROJMATRIX = 11;      // 16
constexpr int32_t VGL_DEPTHRANGE = 13;      // 2: near, far
constexpr int32_t VGL_COLOR = 14;           // 3: the current colour
constexpr int32_t VGL_TRANSPARENCY = 24;    // 1
constexpr int32_t VGL_PROJLIMITS = 42;      // 6: left, right, bottom, top, near, far (as a frustum)
constexpr int32_t VGL_LINEWIDTH = 44;       // 1
constexpr int32_t VGL_POINTSIZE = 45;       // 1

constexpr int32_t VGL_PROJ_ORTHO = 0;
constexpr int32_t VGL_PROJ_PERSPEC = 1;

constexpr int32_t VGL_POLYGON_FACE = 0;
constexpr int32_t VGL_POLYGON_LINE = 1;
constexpr int32_t VGL_POLYGON_POINT = 2;
constexpr int32_t VGL_POLYGON_NONE = 3;

constexpr int32_t VGL_LINESTYLE_SOLID = 0;
constexpr int32_t VGL_LINESTYLE_DASH = 1;
constexpr int32_t VGL_LINESTYLE_DOT = 2;

// Polyline kinds.
constexpr int32_t VGL_LINELOOP = 1;  // closed: the last point joins the first
constexpr int32_t VGL_LINESTRIP = 2; // open: n - 1 joined segments
constexpr int32_t VGL_LINESEGS = 3;  // separate segments: points 0-1, 2-3, ...
// Polygon kinds.
constexpr int32_t VGL_POLYGON = 0; // one convex polygon

// Light types.
constexpr int32_t VGL_LIGHT_AMBIENT = 0;
constexpr int32_t VGL_LIGHT_DISTANT = 1;
constexpr int32_t VGL_MAXLIGHTS = 8;

// Visual flags (VisualWindow). With the stereo visual, mode VGL_LEFTBUFFER on sends drawing to a second
// (left-eye) picture; off draws the right-eye picture, which is the one the window shows.
constexpr int32_t VGL_VISUAL_STEREO = 64;

// Attribute groups for AttPush.
constexpr int32_t VGL_ATT_MODES = 1;     // every mode
constexpr int32_t VGL_ATT_COLOR = 2;     // colour, transparency, specularity
constexpr int32_t VGL_ATT_TEXT = 4;      // text plane, text pixel size, selected raster font
constexpr int32_t VGL_ATT_LINE = 8;      // line width, line style, point size, polygon mode
constexpr int32_t VGL_ATT_VIEWPORT = 16; // viewport and depth range

// Object kinds for the SetObject functions of the kit's objects.
constexpr int32_t VGL_DRAWFUN = 3000;
constexpr int32_t VIS_COLORMAP = 2030;
constexpr int32_t VIS_VISCONTEXT = 2040;

// What a backend implements. Arguments arrive checked (non-null arrays, counts >= 0, known numbers).
class vgl_DrawFunBackend {
public:
    virtual ~vgl_DrawFunBackend() = default;

    virtual void SetMode(int32_t mode, int32_t value) = 0;
    virtual int32_t GetMode(int32_t mode) = 0;
    virtual void GetInteger(int32_t type, int32_t* values) = 0;
    virtual void GetFloat(int32_t type, float* values) = 0;

    virtual void Color(const float rgb[3]) = 0;
    virtual void LineWidth(int32_t width) = 0;
    virtual void LineStyle(int32_t style) = 0;
    virtual void PointSize(int32_t size) = 0;
    virtual void Trans(float transparency) = 0;
    virtual void Specularity(float intensity, float shininess) = 0;
    virtual void DepthRange(float nearZ, float farZ) = 0;
    virtual void PolygonMode(int32_t mode) = 0;
    virtual void TextPlane(const float path[3], const float up[3]) = 0;
    virtual void TextPixelSize(float size) = 0;
    virtual void Light(int32_t index, int32_t type, const float rgb[3], const float position[3]) = 0;
    virtual void LightSwitch(int32_t index, int32_t on) = 0;
    virtual void Background(const float rgba[4]) = 0;
    virtual void Clear() = 0;
    virtual void Flush() = 0;
    virtual void Swap() = 0;

    virtual void XfmPush() = 0;
    virtual void XfmPop() = 0;
    virtual void XfmLoad(const float m[16]) = 0;
    virtual void XfmMult(const float m[16]) = 0;
    virtual void ProjPush() = 0;
    virtual void ProjPop() = 0;
    virtual void ProjOrtho(float l, float r, float b, float t, float n, float f) = 0;
    virtual void ProjFrustum(float l, float r, float b, float t, float n, float f) = 0;
    virtual void ProjLoad(const float m[16]) = 0;
    virtual void Viewport(int32_t x0, int32_t x1, int32_t y0, int32_t y1) = 0;
    virtual void AttPush(int32_t mask) = 0;
    virtual void AttPop() = 0;

    virtual void RasFontDefine(int32_t index, const vgl_RasFont* font) = 0;
    virtual void RasFontSelect(int32_t index) = 0;
    virtual void TextureDefine(int32_t index, const vgl_Texture* texture) = 0;
    virtual void TextureSelect(int32_t index) = 0;

    virtual void Polygon(int32_t kind, int32_t n, const float (*points)[3], const float (*normals)[3],
                         const float (*texcoords)[2]) = 0;
    virtual void PolyLine(int32_t kind, int32_t n, const float (*points)[3]) = 0;
    virtual void PolyPoint(int32_t n, const float (*points)[3]) = 0;
    virtual void Text(const float point[3], const char* text) = 0;
    virtual void TextDC(const float point[3], const float offset[3], const char* text) = 0;

    virtual void PositionWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void VisualWindow(int32_t flags) = 0;
    virtual void OpenWindow(const char* title) = 0;
    virtual void CloseWindow() = 0;
    virtual void SetWindow(void* handle) = 0;
    virtual void MakeCurrent() = 0;

    // The depth buffer of the whole window, bottom row first, each value scaled to 0 ... 2^24 - 1 (the far
    // plane). False when the backend keeps no depth buffer.
    virtual bool ReadDepth(int32_t& width, int32_t& height, std::vector<uint32_t>& values) {
        (void)width;
        (void)height;
        (void)values;
        return false;
    }

    // The last error the backend raised itself (a failed window, a stack underflow); 0 for none.
    int32_t LastError() const { return FLastError; }

protected:
    void Raise(const char* function, int32_t error, const char* message);
    // A device connected anew starts without the errors of its earlier connection.
    void ClearLastError() { FLastError = 0; }

private:
    int32_t FLastError = 0;
};

struct vgl_DrawFun {
    // The backend is not owned: the device or list that filled the drawing function owns it and must
    // outlive its use. SetBackend(nullptr) empties the drawing function.
    void SetBackend(vgl_DrawFunBackend* backend) { FBackend = backend; }
    vgl_DrawFunBackend* Backend() const { return FBackend; }

    void SetMode(int32_t mode, int32_t value);
    // 0 for an unknown mode (with an error).
    int32_t GetMode(int32_t mode);
    void GetInteger(int32_t type, int32_t* values);
    void GetFloat(int32_t type, float* values);

    void Color(const float rgb[3]);
    void Color(float r, float g, float b);
    void LineWidth(int32_t width);
    void LineStyle(int32_t style);
    void PointSize(int32_t size);
    // 0 opaque ... 1 invisible; clamped.
    void Trans(float transparency);
    void Specularity(float intensity, float shininess);
    void DepthRange(float nearZ, float farZ);
    void PolygonMode(int32_t mode);
    void TextPlane(const float path[3], const float up[3]);
    void TextPixelSize(float size);
    void Light(int32_t index, int32_t type, const float rgb[3], const float position[3]);
    void LightSwitch(int32_t index, int32_t on);
    void Background(const float rgba[4]);
    void Clear();
    void Flush();
    void Swap();

    void XfmPush();
    void XfmPop();
    void XfmLoad(const float m[16]);
    void XfmMult(const float m[16]);
    void ProjPush();
    void ProjPop();
    void ProjOrtho(float l, float r, float b, float t, float n, float f);
    void ProjFrustum(float l, float r, float b, float t, float n, float f);
    void ProjLoad(const float m[16]);
    void Viewport(int32_t x0, int32_t x1, int32_t y0, int32_t y1);
    void AttPush(int32_t mask);
    void AttPop();

    // The drawing function keeps its own copy of the font or texture: the object may be ended at once.
    void RasFontDefine(int32_t index, const vgl_RasFont* font);
    void RasFontSelect(int32_t index);
    void TextureDefine(int32_t index, const vgl_Texture* texture);
    // 0 switches texturing off.
    void TextureSelect(int32_t index);

    void Polygon(int32_t kind, int32_t n, const float (*points)[3], const float (*normals)[3] = nullptr,
                 const float (*texcoords)[2] = nullptr);
    void PolyLine(int32_t kind, int32_t n, const float (*points)[3]);
    void PolyPoint(int32_t n, const float (*points)[3]);
    // 8-bit text at a world point, in the selected raster font, placed by the text anchor mode.
    void Text(const float point[3], const char* text);
    // The same, moved on the screen by offset (pixels, x right and y up; z unused).
    void TextDC(const float point[3], const float offset[3], const char* text);

    void PositionWindow(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void VisualWindow(int32_t flags);
    void OpenWindow(const char* title);
    void CloseWindow();
    void SetWindow(void* handle);
    void MakeCurrent();

    // The last error raised through this drawing function or by its backend (0: none).
    int32_t Error() const { return FError ? FError : (FBackend ? FBackend->LastError() : 0); }
    void ClearError() { FError = 0; }

private:
    bool Ready(const char* function);
    void Raise(const char* function, int32_t error, const char* message);

    vgl_DrawFunBackend* FBackend = nullptr;
    int32_t FError = 0;
};

vgl_DrawFun* vgl_DrawFunBegin();
void vgl_DrawFunEnd(vgl_DrawFun* df);
// The code of the last error this drawing function raised (0: none).
int32_t vgl_DrawFunError(const vgl_DrawFun* df);
// Copies the backend of one drawing function into another.
void vgl_DrawFunCopy(vgl_DrawFun* df, const vgl_DrawFun* source);
// The number of values an integer or float query writes (0 for an unknown query).
int32_t vgl_DrawFunIntegerCount(int32_t type);
int32_t vgl_DrawFunFloatCount(int32_t type);
