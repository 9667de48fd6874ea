// Display lists of the kit: a drawing function filled from a list records every operation as one item;
// calling the list replays the items, in order, into the drawing function the list is tied to. The list is
// a command list of our own rather than an OpenGL list, so that a callback can run every N items and stop
// the replay between two items.
//
// Queries made while recording are answered by the tied drawing function (zeros when none is tied).
#pragma once

#include "platform/vki/DrawFun.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct vgl_DList;
// Called between items; may call vgl_DListAbort to stop the replay.
using vgl_DListCallback = void (*)(vgl_DList* list, void* data);

struct vgl_DList {
    struct Item {
        std::function<void(vgl_DrawFun&)> run;
        bool text = false; // skipped under the fast rendering option
    };
    std::vector<Item> items;
    vgl_DrawFun* target = nullptr;
    bool visible = true;
    int32_t options[3] = {0, 0, 0};
    int32_t interval = 0;
    vgl_DListCallback callback = nullptr;
    void* data = nullptr;
    bool aborted = false;
    std::unique_ptr<vgl_DrawFunBackend> recorder;
};

vgl_DList* vgl_DListBegin();
void vgl_DListEnd(vgl_DList* list);
// Fills df so that drawing into it records into the list.
void vgl_DListDrawFun(vgl_DList* list, vgl_DrawFun* df);
// Kind VGL_DRAWFUN (3000): the drawing function the list replays into (not owned).
void vgl_DListSetObject(vgl_DList* list, int32_t kind, void* object);
// Removes every item.
void vgl_DListErase(vgl_DList* list);
int32_t vgl_DListCount(const vgl_DList* list);
// An invisible list draws nothing when called.
void vgl_DListSetVisibility(vgl_DList* list, int32_t visible);
// Rendering options: the third one set to 1 skips text items (fast drawing while the view is dragged);
// the first two are kept for the caller.
void vgl_DListRendOptions(vgl_DList* list, int32_t a, int32_t b, int32_t c);
// Calls fn every interval items (interval 0 or no fn: never).
void vgl_DListSetCallback(vgl_DList* list, int32_t interval, vgl_DListCallback fn, void* data);
// From inside the callback: no further item is replayed.
void vgl_DListAbort(vgl_DList* list);
// True when the last replay was stopped by vgl_DListAbort.
bool vgl_DListAborted(const vgl_DList* list);
// Replays the list into its tied drawing function.
void vgl_DListCall(vgl_DList* list);
