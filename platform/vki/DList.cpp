// The recording backend of display lists and their replay.
#include "platform/vki/DList.h"

#include "platform/vki/Error.h"
#include "platform/vki/RasFont.h"
#include "platform/vki/Texture.h"

#include <array>
#include <cstring>
#include <string>

namespace {
using P3 = std::array<float, 3>;
using P2 = std::array<float, 2>;

// Copies n points so that a recorded item doesn't depend on the caller's array, which may be gone
// by the time of the replay. A null array gives an empty vector whatever n is.
std::vector<P3> Copy3(int32_t n, const float (*p)[3]) {
    std::vector<P3> v;
    if (p)
        for (int32_t i = 0; i < n; ++i)
            v.push_back({p[i][0], p[i][1], p[i][2]});
    return v;
}

// Turns copied points back into the array form that the drawing function takes. An empty vector
// becomes null, so normals that were absent when recorded are absent in the replay too. The
// pointer holds only as long as the vector is alive and unchanged.
const float (*Ptr(const std::vector<P3>& v))[3] {
    return v.empty() ? nullptr : reinterpret_cast<const float(*)[3]>(v.data());
}

// The backend behind a drawing function filled from a list. Each drawing call becomes a closure
// that makes the same call on whatever drawing function it is given, and vgl_DListCall later runs
// these closures on the target. Arguments passed by pointer are copied first, as the caller's
// memory need not outlive the call. Replay goes through the public drawing function, so its
// argument checks run a second time.
class Recorder : public vgl_DrawFunBackend {
public:
    explicit Recorder(vgl_DList* list) : FList(list) {}

    // The one place where items are appended. The closures capture by value and must not use
    // members of the recorder, because [=] would then capture the this pointer. Set text for items
    // that fast rendering may leave out.
    void Add(std::function<void(vgl_DrawFun&)> run, bool text = false) {
        FList->items.push_back({std::move(run), text});
    }

    void SetMode(int32_t mode, int32_t value) override {
        Add([=](vgl_DrawFun& df) { df.SetMode(mode, value); });
    }
    // Queries can't be put off until the replay, so they go straight to the target. They report
    // its present state: a colour just recorded isn't seen by a query until the list has been
    // called.
    int32_t GetMode(int32_t mode) override { return FList->target ? FList->target->GetMode(mode) : 0; }
    void GetInteger(int32_t type, int32_t* values) override {
        if (FList->target)
            FList->target->GetInteger(type, values);
        else
            std::memset(values, 0, sizeof(int32_t) * size_t(std::max(1, vgl_DrawFunIntegerCount(type))));
    }
    void GetFloat(int32_t type, float* values) override {
        if (FList->target)
            FList->target->GetFloat(type, values);
        else
            std::memset(values, 0, sizeof(float) * size_t(vgl_DrawFunFloatCount(type)));
    }

    void Color(const float rgb[3]) override {
        // Capturing rgb itself would store only the pointer, since an array parameter is a
        // pointer. The std::array is captured with its contents.
        const P3 c{rgb[0], rgb[1], rgb[2]};
        Add([=](vgl_DrawFun& df) { df.Color(c.data()); });
    }
    void LineWidth(int32_t w) override {
        Add([=](vgl_DrawFun& df) { df.LineWidth(w); });
    }
    void LineStyle(int32_t s) override {
        Add([=](vgl_DrawFun& df) { df.LineStyle(s); });
    }
    void PointSize(int32_t s) override {
        Add([=](vgl_DrawFun& df) { df.PointSize(s); });
    }
    void Trans(float t) override {
        Add([=](vgl_DrawFun& df) { df.Trans(t); });
    }
    void Specularity(float i, float s) override {
        Add([=](vgl_DrawFun& df) { df.Specularity(i, s); });
    }
    void DepthRange(float n, float f) override {
        Add([=](vgl_DrawFun& df) { df.DepthRange(n, f); });
    }
    void PolygonMode(int32_t m) override {
        Add([=](vgl_DrawFun& df) { df.PolygonMode(m); });
    }
    void TextPlane(const float path[3], const float up[3]) override {
        const P3 p{path[0], path[1], path[2]}, u{up[0], up[1], up[2]};
        Add([=](vgl_DrawFun& df) { df.TextPlane(p.data(), u.data()); });
    }
    void TextPixelSize(float s) override {
        Add([=](vgl_DrawFun& df) { df.TextPixelSize(s); });
    }
    void Light(int32_t index, int32_t type, const float rgb[3], const float pos[3]) override {
        const P3 c{rgb[0], rgb[1], rgb[2]}, p{pos[0], pos[1], pos[2]};
        Add([=](vgl_DrawFun& df) { df.Light(index, type, c.data(), p.data()); });
    }
    void LightSwitch(int32_t index, int32_t on) override {
        Add([=](vgl_DrawFun& df) { df.LightSwitch(index, on); });
    }
    void Background(const float rgba[4]) override {
        const std::array<float, 4> c{rgba[0], rgba[1], rgba[2], rgba[3]};
        Add([=](vgl_DrawFun& df) { df.Background(c.data()); });
    }
    void Clear() override {
        Add([](vgl_DrawFun& df) { df.Clear(); });
    }
    // Flush, like Clear and Swap, is recorded as an item and has no effect until the list is
    // called.
    void Flush() override {
        Add([](vgl_DrawFun& df) { df.Flush(); });
    }
    void Swap() override {
        Add([](vgl_DrawFun& df) { df.Swap(); });
    }

    // Pushes and pops are recorded as they come, without a check that they balance. A list with an
    // extra push therefore passes it on to the target at each replay.
    void XfmPush() override {
        Add([](vgl_DrawFun& df) { df.XfmPush(); });
    }
    void XfmPop() override {
        Add([](vgl_DrawFun& df) { df.XfmPop(); });
    }
    void XfmLoad(const float m[16]) override {
        std::array<float, 16> a;
        std::memcpy(a.data(), m, sizeof(float) * 16);
        Add([=](vgl_DrawFun& df) { df.XfmLoad(a.data()); });
    }
    void XfmMult(const float m[16]) override {
        std::array<float, 16> a;
        std::memcpy(a.data(), m, sizeof(float) * 16);
        Add([=](vgl_DrawFun& df) { df.XfmMult(a.data()); });
    }
    void ProjPush() override {
        Add([](vgl_DrawFun& df) { df.ProjPush(); });
    }
    void ProjPop() override {
        Add([](vgl_DrawFun& df) { df.ProjPop(); });
    }
    void ProjOrtho(float l, float r, float b, float t, float n, float f) override {
        Add([=](vgl_DrawFun& df) { df.ProjOrtho(l, r, b, t, n, f); });
    }
    void ProjFrustum(float l, float r, float b, float t, float n, float f) override {
        Add([=](vgl_DrawFun& df) { df.ProjFrustum(l, r, b, t, n, f); });
    }
    void ProjLoad(const float m[16]) override {
        std::array<float, 16> a;
        std::memcpy(a.data(), m, sizeof(float) * 16);
        Add([=](vgl_DrawFun& df) { df.ProjLoad(a.data()); });
    }
    void Viewport(int32_t x0, int32_t x1, int32_t y0, int32_t y1) override {
        Add([=](vgl_DrawFun& df) { df.Viewport(x0, x1, y0, y1); });
    }
    void AttPush(int32_t mask) override {
        Add([=](vgl_DrawFun& df) { df.AttPush(mask); });
    }
    void AttPop() override {
        Add([](vgl_DrawFun& df) { df.AttPop(); });
    }

    void RasFontDefine(int32_t index, const vgl_RasFont* font) override {
        // The copy lives inside the closure, so the address passed on in the replay stays valid
        // for as long as the item exists.
        const vgl_RasFont copy = *font;
        Add([=](vgl_DrawFun& df) { df.RasFontDefine(index, &copy); });
    }
    void RasFontSelect(int32_t index) override {
        Add([=](vgl_DrawFun& df) { df.RasFontSelect(index); });
    }
    void TextureDefine(int32_t index, const vgl_Texture* texture) override {
        // Held by shared_ptr so that copying the closure shares one texture instead of duplicating
        // it.
        auto copy = std::make_shared<const vgl_Texture>(*texture);
        Add([=](vgl_DrawFun& df) { df.TextureDefine(index, copy.get()); });
    }
    void TextureSelect(int32_t index) override {
        Add([=](vgl_DrawFun& df) { df.TextureSelect(index); });
    }

    void Polygon(int32_t kind, int32_t n, const float (*points)[3], const float (*normals)[3],
                 const float (*texcoords)[2]) override {
        auto pts = Copy3(n, points);
        // Zero points are asked for when there are no normals; Ptr then turns the empty vector
        // back into null.
        auto nrm = Copy3(normals ? n : 0, normals);
        std::vector<P2> tex;
        if (texcoords)
            for (int32_t i = 0; i < n; ++i)
                tex.push_back({texcoords[i][0], texcoords[i][1]});
        // n is replayed as recorded and matches the size of pts. Absent normals and texture
        // coordinates are passed on as null, not as empty arrays.
        Add([=](vgl_DrawFun& df) {
            df.Polygon(kind, n, Ptr(pts), Ptr(nrm),
                       tex.empty() ? nullptr : reinterpret_cast<const float(*)[2]>(tex.data()));
        });
    }
    void PolyLine(int32_t kind, int32_t n, const float (*points)[3]) override {
        auto pts = Copy3(n, points);
        Add([=](vgl_DrawFun& df) { df.PolyLine(kind, n, Ptr(pts)); });
    }
    void PolyPoint(int32_t n, const float (*points)[3]) override {
        auto pts = Copy3(n, points);
        Add([=](vgl_DrawFun& df) { df.PolyPoint(n, Ptr(pts)); });
    }
    void Text(const float point[3], const char* text) override {
        const P3 p{point[0], point[1], point[2]};
        // Owns the characters, so the caller may reuse its buffer straight after the call.
        std::string s = text;
        // The true marks the item as text, which lets vgl_DListCall skip it under the fast option.
        // TextDC does the same.
        Add([=](vgl_DrawFun& df) { df.Text(p.data(), s.c_str()); }, true);
    }
    void TextDC(const float point[3], const float offset[3], const char* text) override {
        const P3 p{point[0], point[1], point[2]}, o{offset[0], offset[1], offset[2]};
        std::string s = text;
        Add([=](vgl_DrawFun& df) { df.TextDC(p.data(), o.data(), s.c_str()); }, true);
    }

    // Window operations belong to devices, not to lists.
    void PositionWindow(int32_t, int32_t, int32_t, int32_t) override {
        NotForLists("vgl_DrawFunPositionWindow");
    }
    void VisualWindow(int32_t) override { NotForLists("vgl_DrawFunVisualWindow"); }
    void OpenWindow(const char*) override { NotForLists("vgl_DrawFunOpenWindow"); }
    void CloseWindow() override { NotForLists("vgl_DrawFunCloseWindow"); }
    void SetWindow(void*) override { NotForLists("vgl_DrawFunSetWindow"); }
    // Accepted without an error and without an item: a list has no context to make current, and
    // code written for a device can call this unchanged.
    void MakeCurrent() override {}

private:
    void NotForLists(const char* function) {
        vut_ErrorRaise(function, VUT_EOPERATION, "window operation on a display list");
    }
    // Not owned. The list owns this recorder, so the pointer is valid for the recorder's whole
    // life.
    vgl_DList* FList;
};

bool Check(const void* p, const char* function) {
    if (p) return true;
    vut_ErrorRaise(function, VUT_ENULLOBJECT, "null display list");
    return false;
}
} // namespace

// The list comes first because the recorder needs its address. A new list has no target and must
// be given one through vgl_DListSetObject before it can be called.
vgl_DList* vgl_DListBegin() {
    auto* list = new vgl_DList;
    list->recorder = std::make_unique<Recorder>(list);
    return list;
}

// Null is allowed. The recorder is destroyed along with the list, so a drawing function filled
// from this list must not be drawn into afterwards unless it has been given another backend.
void vgl_DListEnd(vgl_DList* list) {
    delete list;
}

// Several drawing functions may be filled from one list; their calls then end up in the same
// sequence of items, in the order they are made.
void vgl_DListDrawFun(vgl_DList* list, vgl_DrawFun* df) {
    if (!Check(list, "vgl_DListDrawFun")) return;
    if (!df) {
        vut_ErrorRaise("vgl_DListDrawFun", VUT_ENULLOBJECT, "null drawing function");
        return;
    }
    df->SetBackend(list->recorder.get());
}

// The object arrives as void*, so kind is the only check on its type. A null object is accepted
// and unties the list, after which queries answer zeros and vgl_DListCall reports an error.
void vgl_DListSetObject(vgl_DList* list, int32_t kind, void* object) {
    if (!Check(list, "vgl_DListSetObject")) return;
    if (kind != VGL_DRAWFUN) {
        vut_ErrorRaise("vgl_DListSetObject", VUT_EBADENUM, "a display list takes only a drawing function");
        return;
    }
    auto* df = static_cast<vgl_DrawFun*>(object);
    // Compares backends rather than drawing functions, so a second one filled from this list, or
    // made by vgl_DrawFunCopy, is refused as well. The earlier target stays in place.
    if (df && df->Backend() == list->recorder.get()) {
        // Replaying a list into itself would grow it while it is read.
        vut_ErrorRaise("vgl_DListSetObject", VUT_EVALUE, "a display list cannot replay into itself");
        return;
    }
    list->target = df;
}

// Only the items go; the target, options, callback and visibility are kept, so the list can be
// recorded again at once.
void vgl_DListErase(vgl_DList* list) {
    if (Check(list, "vgl_DListErase")) list->items.clear();
}

int32_t vgl_DListCount(const vgl_DList* list) {
    return Check(list, "vgl_DListCount") ? int32_t(list->items.size()) : 0;
}

void vgl_DListSetVisibility(vgl_DList* list, int32_t visible) {
    if (Check(list, "vgl_DListSetVisibility")) list->visible = visible != 0;
}

void vgl_DListRendOptions(vgl_DList* list, int32_t a, int32_t b, int32_t c) {
    if (!Check(list, "vgl_DListRendOptions")) return;
    list->options[0] = a;
    list->options[1] = b;
    list->options[2] = c;
}

void vgl_DListSetCallback(vgl_DList* list, int32_t interval, vgl_DListCallback fn, void* data) {
    if (!Check(list, "vgl_DListSetCallback")) return;
    // A refused interval leaves the earlier callback settings untouched, since nothing has been
    // stored yet.
    if (interval < 0) {
        vut_ErrorRaise("vgl_DListSetCallback", VUT_EVALUE, "negative callback interval");
        return;
    }
    list->interval = interval;
    list->callback = fn;
    list->data = data;
}

// Only sets a flag, which the replay looks at after each callback. Set before a call it has no
// effect, because vgl_DListCall clears it first.
void vgl_DListAbort(vgl_DList* list) {
    if (Check(list, "vgl_DListAbort")) list->aborted = true;
}

bool vgl_DListAborted(const vgl_DList* list) {
    return Check(list, "vgl_DListAborted") && list->aborted;
}

// The flag is cleared before any check, so vgl_DListAborted describes this call even when nothing
// is drawn. The target is checked before visibility, so an invisible list without a target still
// reports an error.
void vgl_DListCall(vgl_DList* list) {
    if (!Check(list, "vgl_DListCall")) return;
    list->aborted = false;
    if (!list->target) {
        vut_ErrorRaise("vgl_DListCall", VUT_EOPERATION, "display list has no drawing function");
        return;
    }
    if (!list->visible) return;
    // Exactly 1 turns text off; any other value, 2 for instance, still draws it.
    const bool skipText = list->options[2] == 1;
    const bool withCallback = list->interval > 0 && list->callback;
    // Index-based: a callback may not add items, but an item never invalidates the loop either way.
    for (size_t i = 0; i < list->items.size(); ++i) {
        const auto& item = list->items[i];
        if (!(skipText && item.text)) item.run(*list->target);
        // Skipped text items count towards the interval too. No callback follows the last item, as
        // nothing is left to stop: with interval 2, five items give callbacks after the second and
        // fourth, but four items only after the second.
        if (withCallback && (i + 1) % size_t(list->interval) == 0 && i + 1 < list->items.size()) {
            list->callback(list, list->data);
            if (list->aborted) return;
        }
    }
}
