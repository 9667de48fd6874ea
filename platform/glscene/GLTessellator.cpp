// GLU tessellation into the emitter.
#include "platform/glscene/GLTessellator.h"

#include <GL/glu.h>

#include <array>
#include <deque>
#include <stdexcept>

namespace glscene {

namespace {

struct TessState {
    TGLEmitter* Emitter;
    TVector3 Normal;
    std::deque<std::array<double, 3>> Vertices; // stable addresses, also for the combined vertices
    bool Failed = false;
};

void GLAPIENTRY OnBegin(GLenum, void* data) {
    static_cast<TessState*>(data)->Emitter->Begin(GL_TRIANGLES);
}

void GLAPIENTRY OnVertex(void* vertex, void* data) {
    auto* s = static_cast<TessState*>(data);
    const auto* v = static_cast<const double*>(vertex);
    s->Emitter->Normal(s->Normal);
    s->Emitter->TexCoord(v[0], v[1]);
    s->Emitter->Vertex(v[0], v[1], v[2]);
}

void GLAPIENTRY OnEnd(void* data) {
    static_cast<TessState*>(data)->Emitter->End();
}

// Registering an edge-flag callback makes the tessellator give separate triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    auto* s = static_cast<TessState*>(data);
    s->Vertices.push_back({coords[0], coords[1], coords[2]});
    *out = s->Vertices.back().data();
}

void GLAPIENTRY OnError(GLenum, void* data) {
    static_cast<TessState*>(data)->Failed = true;
}

template <class F> _GLUfuncptr Callback(F* f) {
    return reinterpret_cast<_GLUfuncptr>(f);
}

} // namespace

void TessellateContours(TGLEmitter& emitter, const std::vector<std::vector<TVector3>>& contours,
                        const TVector3& normal) {
    bool any = false;
    for (const auto& c : contours)
        any = any || c.size() >= 3;
    if (!any) return;
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) throw std::bad_alloc();
    TessState state{&emitter, Normalized(normal), {}, false};
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(&OnBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(&OnVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, Callback(&OnEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(&OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(&OnError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, state.Normal.X, state.Normal.Y, state.Normal.Z);
    gluTessBeginPolygon(tess, &state);
    for (const auto& c : contours) {
        if (c.size() < 3) continue;
        gluTessBeginContour(tess);
        for (const auto& p : c) {
            state.Vertices.push_back({p.X, p.Y, p.Z});
            double* v = state.Vertices.back().data();
            gluTessVertex(tess, v, v);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
}

TVector3 NewellNormal(const std::vector<TVector3>& points) {
    TVector3 n;
    const size_t count = points.size();
    for (size_t i = 0; i < count; ++i) {
        const TVector3& a = points[i];
        const TVector3& b = points[(i + 1) % count];
        n.X += (a.Y - b.Y) * (a.Z + b.Z);
        n.Y += (a.Z - b.Z) * (a.X + b.X);
        n.Z += (a.X - b.X) * (a.Y + b.Y);
    }
    return Normalized(n);
}

} // namespace glscene
