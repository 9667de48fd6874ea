// Drawings for view tests: a coloured quad or cube, opaque (drawn in the opaque pass) or translucent (drawn
// in the blended pass), that can answer false, set its device's abort flag or run past the refresh delay,
// and that writes every pass it is called for into a shared log. The shapes stand in the plane z = 0
// unless told otherwise; LookDownZ puts a view's eye at (0, 0, 7) looking at the origin with y up.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "fieldscope/render/Draw3DDevice.h"
#include "fieldscope/render/HostInterfaces.h"
#include "platform/vki/DrawFun.h"
#include "platform/vki/Xfm.h"
#include "platform/win32/Clock.h"

namespace testing_view {

class FixtureDrawing : public IDrawing3D {
public:
    enum class Shape { Quad, Cube };

    FixtureDrawing(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    ~FixtureDrawing() override = default;

    // The shape and where it stands: a quad from (x0, y0) to (x1, y1) at depth z; a cube of half size
    // `half` around (cx, cy, z), turned so that three faces show.
    Shape shape = Shape::Quad;
    float x0 = -0.5f, y0 = -0.5f, x1 = 0.5f, y1 = 0.5f, z = 0;
    float cx = 0, cy = 0, half = 0.4f;
    // A cube turned so that three faces show, or standing along the axes.
    bool turned = true;
    // Each face of the cube in its own colour (+x red, -x cyan, +y green, -y magenta, +z blue, -z yellow).
    bool faceColours = false;
    float colour[3] = {1, 0, 0};
    // 0 opaque; above 0 the drawing shows in the blended pass only.
    float transparency = 0;
    // What Draw3D does besides drawing.
    bool answerFalse = false;
    bool setAbort = false;
    // Virtual milliseconds the drawing takes; the device's abort rule is asked afterwards.
    int takesMs = 0;
    ISubViewRenderController* controller = nullptr;
    bool hasExtent = false;
    double extentMin[3] = {0, 0, 0}, extentMax[3] = {0, 0, 0};

    bool DrawOverlay(IDraw3DDevice*, CDC* dc, const IFieldscopeContext*, int pass) const override {
        Log(pass == 2 ? "2d" : (dc ? "gdi" : "gdi-nodc"));
        return true;
    }
    bool Draw3D(IDraw3DDevice* device, const IFieldscopeContext*, bool opaquePass) const override {
        Log(opaquePass ? "opaque" : "blended");
        vgl_DrawFun* df = device->GetDrawFun();
        if (opaquePass) {
            m_modesInOpaque = {df->GetMode(VGL_ALPHABLEND), df->GetMode(VGL_ZBUFFERWRITE)};
        } else {
            m_modesInBlended = {df->GetMode(VGL_ALPHABLEND), df->GetMode(VGL_ZBUFFERWRITE)};
        }
        if (opaquePass == (transparency <= 0)) Draw(df);
        if (takesMs > 0) {
            Sleep(static_cast<DWORD>(takesMs));
            device->CheckRefreshAbort();
        }
        if (setAbort) device->AbortRefresh();
        return !answerFalse;
    }
    bool GetExtent(double min[3], double max[3], const IFieldscopeContext*) const override {
        if (!hasExtent) return false;
        for (int i = 0; i < 3; ++i) {
            min[i] = extentMin[i];
            max[i] = extentMax[i];
        }
        return true;
    }
    bool GetExtentForInstance(IDesignInstance*, double min[3], double max[3]) const override {
        return GetExtent(min, max, nullptr);
    }
    IAnimationSetup* HasFrames() const override { return nullptr; }
    ISubViewRenderController* GetSubViewRenderController(const IFieldscopeContext*) const override {
        return controller;
    }

    // Blend and depth-write modes seen in the last opaque and blended pass.
    mutable std::pair<int, int> m_modesInOpaque{-1, -1}, m_modesInBlended{-1, -1};

private:
    void Log(const std::string& pass) const {
        if (m_log) m_log->push_back(m_name + ":" + pass);
    }
    void Draw(vgl_DrawFun* df) const {
        df->Color(colour);
        df->Trans(transparency);
        if (shape == Shape::Quad) {
            const float quad[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
            const float n[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
            df->Polygon(VGL_POLYGON, 4, quad, n);
        } else {
            DrawCube(df);
        }
        df->Trans(0);
    }
    void DrawCube(vgl_DrawFun* df) const {
        df->XfmPush();
        vgl_Xfm* place = vgl_XfmBegin();
        vgl_Xfm* turn = vgl_XfmBegin();
        vgl_XfmTranslate(place, cx, cy, z);
        if (turned) {
            vgl_XfmRotate(turn, 30, 'x');
            vgl_XfmMult(place, turn);
            vgl_XfmRotate(turn, -40, 'y');
            vgl_XfmMult(place, turn);
        }
        float m[16];
        vgl_XfmGetMatrix(place, m);
        df->XfmMult(m);
        vgl_XfmEnd(turn);
        vgl_XfmEnd(place);
        const float h = half;
        // Each face: its normal and its corners counter-clockwise seen from outside.
        for (int axis = 0; axis < 3; ++axis) {
            for (float side : {-1.0f, 1.0f}) {
                float n[3] = {0, 0, 0};
                n[axis] = side;
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                float corners[4][3];
                const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
                for (int c = 0; c < 4; ++c) {
                    corners[c][axis] = side * h;
                    corners[c][u] = su[c] * h;
                    corners[c][v] = (side > 0 ? sv[c] : -sv[c]) * h;
                }
                const float normals[4][3] = {
                    {n[0], n[1], n[2]}, {n[0], n[1], n[2]}, {n[0], n[1], n[2]}, {n[0], n[1], n[2]}};
                if (faceColours) {
                    static const float faces[3][2][3] = {
                        {{0, 1, 1}, {1, 0, 0}}, {{1, 0, 1}, {0, 1, 0}}, {{1, 1, 0}, {0, 0, 1}}};
                    df->Color(faces[axis][side > 0 ? 1 : 0]);
                }
                df->Polygon(VGL_POLYGON, 4, corners, normals);
            }
        }
        df->XfmPop();
    }

    std::string m_name;
    std::vector<std::string>* m_log;
};

} // namespace testing_view
