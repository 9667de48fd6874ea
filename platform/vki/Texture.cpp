// Texture storage with size and range checks.
#include "platform/vki/Texture.h"

#include "platform/vki/Error.h"

#include <algorithm>

// Creates and frees textures and fills their texel store behind argument checks. A new texture has
// no texels, so it must be defined before it takes colours: defining sets the sizes and allocates
// the store, and the colour call takes its element count from that store. A failed check raises an
// error and returns before the texture changes.
vgl_Texture* vgl_TextureBegin() {
    return new vgl_Texture;
}
void vgl_TextureEnd(vgl_Texture* texture) {
    delete texture;
}

void vgl_TextureSetWrap(vgl_Texture* texture, int32_t wrapS, int32_t wrapT) {
    if (!texture) {
        vut_ErrorRaise("vgl_TextureSetWrap", VUT_ENULLOBJECT, "null texture");
        return;
    }
    auto known = [](int32_t w) { return w == VGL_TEXTURE_CLAMP || w == VGL_TEXTURE_REPEAT; };
    if (!known(wrapS) || !known(wrapT)) {
        vut_ErrorRaise("vgl_TextureSetWrap", VUT_EBADENUM, "wrap mode must be 0 or 1");
        return;
    }
    texture->wrapS = wrapS;
    texture->wrapT = wrapT;
}

void vgl_TextureDefine(vgl_Texture* texture, int32_t width, int32_t height, int32_t components) {
    if (!texture) {
        vut_ErrorRaise("vgl_TextureDefine", VUT_ENULLOBJECT, "null texture");
        return;
    }
    if (width < 1 || width > 4096 || height < 1 || height > 4096 || components < 1 || components > 4) {
        vut_ErrorRaise("vgl_TextureDefine", VUT_EVALUE, "texture size or component count out of range");
        return;
    }
    texture->width = width;
    texture->height = height;
    texture->components = components;
    // assign overwrites old texels too, so defining a texture again resets its colours to 0. The
    // limits above cap the product at 4096 * 4096 * 4 = 67108864 floats.
    texture->texels.assign(size_t(width) * size_t(height) * size_t(components), 0.0f);
}

void vgl_TextureSetColors(vgl_Texture* texture, const float* colors) {
    if (!texture || !colors) {
        vut_ErrorRaise("vgl_TextureSetColors", VUT_ENULLOBJECT, "null texture or colours");
        return;
    }
    if (texture->texels.empty()) {
        vut_ErrorRaise("vgl_TextureSetColors", VUT_EOPERATION, "texture not defined");
        return;
    }
    // The count comes from the store, so colors must hold at least that many floats: 12 for a 2 x
    // 2 texture with 3 components.
    for (size_t i = 0; i < texture->texels.size(); ++i)
        texture->texels[i] = std::clamp(colors[i], 0.0f, 1.0f);
}
