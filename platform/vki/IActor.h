// The kit's interactor: the object that turns the user's drags into camera changes of one drawing
// function. It is tied to the drawing function whose camera it moves, keeps numbered integer and float
// parameters that its operations read, and calls back its owner through numbered functions; the refresh
// function (kind VGL_IACTOR_REFRESH) is called whenever the interactor changed the camera and a new picture
// is wanted. It also draws the gradient background of a view and the rubber band of a rectangle drag.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct vgl_DrawFun;
struct vgl_IActor;

using vgl_IActorFunc = void (*)(vgl_IActor* iactor, void* data);

// Function kinds for vgl_IActorSetFunction.
constexpr int32_t VGL_IACTOR_REFRESH = 3;

// Parameters the interactor's own operations read.
constexpr int32_t VGL_IACTOR_CENTER = 4;  // 3 floats: the point a rotation turns about
constexpr int32_t VGL_IACTOR_FITBOX = 16; // 6 floats: minimum x, y, z, maximum x, y, z of the box to frame
// How vgl_IActorTransformView takes its matrix.
constexpr int32_t VGL_IACTOR_VIEW_REPLACE = 2;

struct vgl_IActor {
    vgl_DrawFun* df = nullptr;
    std::map<int32_t, int32_t> parami;
    std::map<int32_t, std::vector<float>> paramf;
    vgl_IActorFunc refresh = nullptr;
    void* refreshData = nullptr;
    // The drag in progress: its function, where it started and where the pointer is now (window pixels, y
    // up). No drag when function is 0.
    int32_t dragFunction = 0;
    int32_t dragStart[2] = {0, 0};
    int32_t dragCurrent[2] = {0, 0};
    // Whether the interactor changes the projection itself (zooms, rectangle zooms): VGL_ON unless told.
    int32_t iuseproj = 1;
    // The last rotation step (the eye-space turn and the eye-space centre it turned about), repeated by spin.
    bool hasStep = false;
    float stepAxis[3] = {0, 1, 0};
    float stepAngle = 0;
    float stepCentre[3] = {0, 0, 0};
};

constexpr int32_t SYS_ON = 1;

vgl_IActor* vgl_IActorBegin();
void vgl_IActorEnd(vgl_IActor* iactor);
// Ties the interactor to an object; the only kind it takes is VGL_DRAWFUN (3000). The object is not owned.
void vgl_IActorSetObject(vgl_IActor* iactor, int32_t kind, void* object);
vgl_DrawFun* vgl_IActorGetDrawFun(const vgl_IActor* iactor);

// Numbered parameters. A float parameter may hold several values (a point, a box); the single-value form
// stores one. Reading a parameter never set answers 0 (integers) or leaves the array as it is (floats) and
// false.
void vgl_IActorSetParami(vgl_IActor* iactor, int32_t type, int32_t value);
int32_t vgl_IActorGetParami(const vgl_IActor* iactor, int32_t type);
void vgl_IActorSetParamf(vgl_IActor* iactor, int32_t type, float value);
void vgl_IActorSetParamfv(vgl_IActor* iactor, int32_t type, const float* values, int32_t count);
bool vgl_IActorGetParamfv(const vgl_IActor* iactor, int32_t type, float* values, int32_t count);

// Sets (or, with a null function, removes) the function of a kind; data is handed back on every call.
void vgl_IActorSetFunction(vgl_IActor* iactor, int32_t kind, vgl_IActorFunc function, void* data);
// Calls the refresh function, if there is one.
void vgl_IActorRefresh(vgl_IActor* iactor);

// Fills the viewport of df with a vertical gradient from the bottom colour (lowest pixel row) to the top
// colour (highest row), behind everything: depth is neither tested nor written, lighting and blending are
// off, and the drawing function's modes, colour, matrices and viewport are as they were afterwards. The
// drawing function is the one given, not necessarily the interactor's own, so pictures drawn elsewhere get
// the same background.
void vgl_IActorDrawBackground(vgl_IActor* iactor, vgl_DrawFun* df, const float bottom[3], const float top[3]);
// Draws the rectangle of the rectangle drag in progress (from where it started to the pointer) as a closed
// line through the interactor's drawing function, which must be in pixel coordinates. Nothing without a
// drag.
void vgl_IActorDrawRectangle(vgl_IActor* iactor);

// Camera operations. Each asks for a new picture through the refresh function afterwards.
// VGL_IACTOR_VIEW_REPLACE: the matrix becomes the drawing function's model-view.
void vgl_IActorTransformView(vgl_IActor* iactor, int32_t how, const float matrix[16]);
// Frames the box of parameter VGL_IACTOR_FITBOX in the window, keeping the direction the camera looks
// in. In orthographic projection the model-view is scaled so that the box's projection fills the limits'
// narrower direction, centred, between the near and far planes; in perspective the eye moves along the
// viewing direction until the box's corners lie inside the frustum with one touching its edge, and the
// near and far planes (with the side limits, so the angle of view stays) move around the box.
void vgl_IActorFit(vgl_IActor* iactor, int32_t option);
// Follows a changed window size: the projection keeps its height and centre, its width follows the
// window's aspect.
void vgl_IActorResize(vgl_IActor* iactor, int32_t option);

// Drag phases.
constexpr int32_t VGL_IACTOR_DRAG_START = 1;
constexpr int32_t VGL_IACTOR_DRAG_MOVE = 2;
constexpr int32_t VGL_IACTOR_DRAG_END = 3;
// Drag functions.
constexpr int32_t VGL_IACTOR_ROTATE = 2;
constexpr int32_t VGL_IACTOR_ZOOMIN_RECT = 10;
constexpr int32_t VGL_IACTOR_ZOOMOUT_RECT = 26;
constexpr int32_t VGL_IACTOR_PAN = 27;
constexpr int32_t VGL_IACTOR_ZOOM = 29;
// Parameter 30: 1 lets a rectangle zoom take the rectangle's own aspect instead of the window's.
constexpr int32_t VGL_IACTOR_FREEASPECT = 30;

// One phase of a drag at a window point (pixels, y up). The interactor keeps where the drag started and
// where it is now, and on every move:
// - VGL_IACTOR_ROTATE turns the model about the centre of parameter VGL_IACTOR_CENTER, about the screen's
//   vertical axis by the horizontal travel and its horizontal axis by the vertical travel, half a turn over
//   the window's width or height; the step is kept for spin;
// - VGL_IACTOR_PAN moves the model with the pointer (the projection's width over the window's);
// - VGL_IACTOR_ZOOM scales the projection about its centre by 2 to the power of twice the upward travel
//   over the window height, so a drag over the whole height upwards zooms in four times;
// - the rectangle zooms only follow the pointer; at the end VGL_IACTOR_ZOOMIN_RECT makes the rectangle
//   fill the window and VGL_IACTOR_ZOOMOUT_RECT makes the window fit in the rectangle, widened to the
//   window's aspect unless parameter VGL_IACTOR_FREEASPECT is 1.
void vgl_IActorDrag(vgl_IActor* iactor, int32_t function, int32_t phase, int32_t x, int32_t y);
// Repeats the last rotation step; nothing before the first rotation.
void vgl_IActorSpin(vgl_IActor* iactor, int32_t option);

// The kit's cursors: 3 rectangle zoom, 4 pan, 5 rotate, 6 zoom, 7 normal. Set onto the window system's
// cursor.
void vgl_DrawFunSetCursor(vgl_DrawFun* df, int32_t cursor);
