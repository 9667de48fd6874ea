// Any text given to the two animation-list readers either makes animations whose frames run forwards or
// raises EGLActorError; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/glscene/GLActorFiles.h"

namespace {
void Check(const glscene::TGLActorAnimations& a) {
    for (int32_t i = 0; i < a.Count(); ++i)
        if (a.Items(i).StartFrame < 0 || a.Items(i).EndFrame < a.Items(i).StartFrame) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    glscene::TGLActorAnimations a;
    try {
        a.LoadFromText(text);
        Check(a);
    } catch (const glscene::EGLActorError&) {
    }
    try {
        a.LoadFromMD3ConfigText(text, "prefix_");
        Check(a);
    } catch (const glscene::EGLActorError&) {
    }
    return 0;
}
