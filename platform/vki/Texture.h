// Textures of the kit: a block of float texels (1 to 4 components) with wrap modes, defined into a
// drawing function under an index and applied to polygons that carry texture coordinates.
#pragma once

#include <cstdint>
#include <vector>

// Wrap modes.
constexpr int32_t VGL_TEXTURE_CLAMP = 0;
constexpr int32_t VGL_TEXTURE_REPEAT = 1;

struct vgl_Texture {
    int32_t width = 0, height = 0, components = 0;
    int32_t wrapS = VGL_TEXTURE_CLAMP, wrapT = VGL_TEXTURE_CLAMP;
    std::vector<float> texels; // width * height * components, bottom row first
};

vgl_Texture* vgl_TextureBegin();
void vgl_TextureEnd(vgl_Texture* texture);
void vgl_TextureSetWrap(vgl_Texture* texture, int32_t wrapS, int32_t wrapT);
// Sizes from 1 to 4096 and 1 to 4 components; the texels start as 0.
void vgl_TextureDefine(vgl_Texture* texture, int32_t width, int32_t height, int32_t components);
// width * height * components floats, clamped to 0 ... 1.
void vgl_TextureSetColors(vgl_Texture* texture, const float* colors);
