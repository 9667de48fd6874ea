// The OpenGL backend of drawing functions, shared by the devices that draw through an OpenGL context (the
// off-screen render buffer, the on-window device). The kit's state (modes, colours, matrices, viewport,
// fonts, textures) is kept here and mirrored into the context, so the queries answer exactly what was set
// and a context made afresh can be given the whole state again.
#pragma once

#include "platform/vki/DrawFun.h"
#include "platform/vki/RasFont.h"
#include "platform/vki/Texture.h"

#include <GL/gl.h>

#include <array>
#include <map>
#include <vector>

class vgl_GLDraw : public vgl_DrawFunBackend {
public:
    vgl_GLDraw();
    ~vgl_GLDraw() override;

    void SetMode(int32_t mode, int32_t value) override;
    int32_t GetMode(int32_t mode) override;
    void GetInteger(int32_t type, int32_t* values) override;
    void GetFloat(int32_t type, float* values) override;

    void Color(const float rgb[3]) override;
    void LineWidth(int32_t width) override;
    void LineStyle(int32_t style) override;
    void PointSize(int32_t size) override;
    void Trans(float transparency) override;
    void Specularity(float intensity, float shininess) override;
    void DepthRange(float nearZ, float farZ) override;
    void PolygonMode(int32_t mode) override;
    void TextPlane(const float path[3], const float up[3]) override;
    void TextPixelSize(float size) override;
    void Light(int32_t index, int32_t type, const float rgb[3], const float position[3]) override;
    void LightSwitch(int32_t index, int32_t on) override;
    void Background(const float rgba[4]) override;
    void Clear() override;
    void Flush() override;
    void Swap() override;

    void XfmPush() override;
    void XfmPop() override;
    void XfmLoad(const float m[16]) override;
    void XfmMult(const float m[16]) override;
    void ProjPush() override;
    void ProjPop() override;
    void ProjOrtho(float l, float r, float b, float t, float n, float f) override;
    void ProjFrustum(float l, float r, float b, float t, float n, float f) override;
    void ProjLoad(const float m[16]) override;
    void Viewport(int32_t x0, int32_t x1, int32_t y0, int32_t y1) override;
    void AttPush(int32_t mask) override;
    void AttPop() override;

    void RasFontDefine(int32_t index, const vgl_RasFont* font) override;
    void RasFontSelect(int32_t index) override;
    void TextureDefine(int32_t index, const vgl_Texture* texture) override;
    void TextureSelect(int32_t index) override;

    void Polygon(int32_t kind, int32_t n, const float (*points)[3], const float (*normals)[3],
                 const float (*texcoords)[2]) override;
    void PolyLine(int32_t kind, int32_t n, const float (*points)[3]) override;
    void PolyPoint(int32_t n, const float (*points)[3]) override;
    void Text(const float point[3], const char* text) override;
    void TextDC(const float point[3], const float offset[3], const char* text) override;
    bool ReadDepth(int32_t& width, int32_t& height, std::vector<uint32_t>& values) override;

protected:
    // Makes the device's context current; false (after raising an error) when it has none.
    virtual bool Bind(const char* function) = 0;
    virtual int32_t WindowWidth() const = 0;
    virtual int32_t WindowHeight() const = 0;
    // The screen the window lives on, in pixels and pixels per inch.
    virtual void ScreenPixels(int32_t& width, int32_t& height) const;
    virtual double ScreenDpi() const;

    // Gives a newly made context the whole state; the viewport becomes the whole window.
    void ApplyAll();
    // Textures live in the context: a device that makes its context anew forgets their names first.
    void ForgetTextureNames();
    // Sets the viewport to the whole window (after the window got its size).
    void ResetViewport();
    // The size of a window rectangle given by two corners in either order. False when a side is below 1 or
    // above 16384 pixels, so that a bad rectangle cannot ask for gigabytes.
    static bool WindowSize(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t& width,
                           int32_t& height);

private:
    struct Attributes {
        std::array<int32_t, VGL_MAXMODE + 1> modes{};
        float color[3] = {1, 1, 1};
        float trans = 0;
        float specIntensity = 0, specShininess = 0;
        int32_t lineWidth = 1, lineStyle = VGL_LINESTYLE_SOLID, pointSize = 1;
        int32_t polygonMode = VGL_POLYGON_FACE;
        float textPath[3] = {1, 0, 0}, textUp[3] = {0, 1, 0};
        float textPixelSize = 1;
        int32_t font = 0;
        int32_t viewport[4] = {0, 1, 0, 1};
        float depthRange[2] = {0, 1};
    };
    struct Projection {
        std::array<float, 16> m{};
        int32_t type = VGL_PROJ_ORTHO;
        float limits[6] = {-1, 1, -1, 1, -1, 1};
    };
    struct LightState {
        bool defined = false, on = false;
        int32_t type = VGL_LIGHT_DISTANT;
        float color[3] = {0, 0, 0};
        float eyePosition[3] = {0, 0, 1}; // the direction in eye space when defined
    };
    struct TextureSlot {
        vgl_Texture texture;
        GLuint name = 0;
    };

    void ApplyMode(int32_t mode);
    void ApplyColor();
    void ApplyLine();
    void ApplyMaterial();
    void ApplyViewport();
    void ApplyProjection();
    void ApplyModelView();
    void ApplyLight(int32_t index);
    void ApplyAmbient();
    void ApplyAttributes();
    void UploadTexture(TextureSlot& slot);
    const vgl_RasFont* SelectedFont() const;
    void DrawText(const float point[3], float dx, float dy, const char* text, const char* function);
    int32_t ScreenDirection(const float point[3]) const;

    Attributes FAtt;
    std::vector<std::pair<int32_t, Attributes>> FAttStack;
    std::vector<std::array<float, 16>> FModelView;
    std::vector<Projection> FProj;
    std::array<LightState, VGL_MAXLIGHTS> FLights{};
    float FBackground[4] = {0, 0, 0, 1};
    std::map<int32_t, vgl_RasFont> FFonts;
    std::map<int32_t, TextureSlot> FTextures;
    int32_t FTexture = 0;
    vgl_RasFont FDefaultFont;
};
