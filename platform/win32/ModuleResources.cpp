// Compiled-in resources by module handle.
#include "platform/win32/ModuleResources.h"

#include <algorithm>
#include <memory>

#include "platform/win32/CodePage.h"
#include "platform/win32/Gdi.h"

namespace {

// Holds the resource tables of each module and makes live objects or text copies from them on
// request. A module fills its tables through Resources, which creates them on first use; the
// loaders go through FindResources, which adds nothing, and then look the numeric id up. Bitmaps
// and menus are built anew on each call, while accelerator tables are kept and shared. All of it
// hangs on the one Registry that R() returns.
struct Registry {
    std::map<HINSTANCE, std::unique_ptr<win32::ModuleResources>> Tables;
    std::map<HINSTANCE, std::string> Names;
    // Accelerator tables made from resources, one per (module, id), as the loader hands out the same table.
    std::map<std::pair<HINSTANCE, UINT>, HACCEL> LoadedAccels;
    // Handles are plain numbers counted up in steps of 0x10000, so the first module gets
    // 0x10000000 and the second 0x10010000. In this code they serve as map keys and are not read
    // through.
    uintptr_t NextModule = 0x10000000;
};

// The static is built on the first call, so tables registered from another source file's static
// initialiser still find a ready registry.
Registry& R() {
    static Registry registry;
    return registry;
}

// Takes only MAKEINTRESOURCE names, whose pointer value fits in 16 bits. Null would pass
// IS_INTRESOURCE as id 0, so it is refused first; on failure id keeps its old value.
bool NumericId(LPCSTR name, UINT& id) {
    if (!name || !IS_INTRESOURCE(name)) return false;
    id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    return true;
}

void Build(HMENU menu, const std::vector<win32::MenuTemplateItem>& items, int depth) {
    for (const win32::MenuTemplateItem& item : items) {
        if (!item.Items.empty() || (item.Flags & MF_POPUP)) {
            HMENU sub = CreatePopupMenu();
            // The top level is depth 0. A sub-menu met at depth 32 is still created and appended,
            // but stays empty, which bounds the recursion.
            if (depth < 32) Build(sub, item.Items, depth + 1);
            // With MF_POPUP the id argument carries the sub-menu handle, so item.Id plays no part
            // here. The parent then owns the sub-menu and destroys it with itself.
            AppendMenuW(menu, (item.Flags | MF_POPUP) & ~MF_SEPARATOR, reinterpret_cast<UINT_PTR>(sub),
                        item.Text.c_str());
        } else {
            AppendMenuW(menu, item.Flags, item.Id, item.Text.c_str());
        }
    }
}

} // namespace

namespace win32 {

HINSTANCE CreateModuleHandle(const std::string& name) {
    HINSTANCE h = reinterpret_cast<HINSTANCE>(R().NextModule);
    R().NextModule += 0x10000;
    R().Names[h] = name;
    return h;
}

ModuleResources& Resources(HINSTANCE module) {
    // The tables sit behind a unique_ptr in a map, so a reference handed out stays good while
    // other modules are added.
    auto& slot = R().Tables[module];
    if (!slot) slot = std::make_unique<ModuleResources>();
    return *slot;
}

const ModuleResources* FindResources(HINSTANCE module) {
    auto it = R().Tables.find(module);
    return it == R().Tables.end() ? nullptr : it->second.get();
}

} // namespace win32

namespace win32 {

bool FindModuleResource(HINSTANCE module, LPCSTR name, LPCSTR type) {
    UINT id = 0, kind = 0;
    const ModuleResources* res = FindResources(module);
    if (!res || !NumericId(name, id) || !NumericId(type, kind)) return false;
    // The cases are the numbers inside the RT_ constants: RT_MENU is MAKEINTRESOURCE(4), so kind 4
    // looks in Menus.
    switch (kind) {
    case 2:
        return res->Bitmaps.count(id) != 0;
    case 4:
        return res->Menus.count(id) != 0;
    case 5:
        return res->Dialogs.count(id) != 0;
    case 6:
        return res->Strings.count(id) != 0;
    case 9:
        return res->Accelerators.count(id) != 0;
    default:
        return false;
    }
}

HBITMAP LoadModuleBitmap(HINSTANCE module, LPCSTR name) {
    UINT id = 0;
    const ModuleResources* res = FindResources(module);
    if (!res || !NumericId(name, id)) return nullptr;
    auto it = res->Bitmaps.find(id);
    if (it == res->Bitmaps.end()) return nullptr;
    const BitmapResource& bmp = it->second;
    // CreateBitmap reads Width * Height pixels from the bare pointer, so a 4 x 3 bitmap must bring
    // exactly 12. The factors are widened before multiplying to keep the product out of int range
    // trouble.
    if (bmp.Width <= 0 || bmp.Height <= 0 ||
        bmp.Pixels.size() != static_cast<size_t>(bmp.Width) * static_cast<size_t>(bmp.Height))
        return nullptr;
    return CreateBitmap(bmp.Width, bmp.Height, 1, 32, bmp.Pixels.data());
}

} // namespace win32

namespace {

const std::wstring* FindString(HINSTANCE module, UINT id) {
    const win32::ModuleResources* res = win32::FindResources(module);
    if (!res) return nullptr;
    auto it = res->Strings.find(id);
    return it == res->Strings.end() ? nullptr : &it->second;
}

} // namespace

namespace win32 {

int CopyText(const std::string& text, LPSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return static_cast<int>(text.size());
    size_t keep = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
        // One unit is held back for the terminator. With maxCount 4 and two single bytes before a
        // double-byte character, the pair would end at 4, past the limit of 3, so two bytes are
        // kept.
        if (i + len > static_cast<size_t>(maxCount - 1)) break;
        i += len;
        keep = i;
    }
    std::copy_n(text.begin(), keep, buffer);
    buffer[keep] = 0;
    return static_cast<int>(keep);
}

int CopyText(const std::wstring& text, LPWSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return static_cast<int>(text.size());
    const size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

} // namespace win32

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int maxCount) {
    // Tested here because CopyText answers the full text length for a missing buffer, while the
    // loaders answer 0.
    if (!buffer || maxCount <= 0) return 0;
    const std::wstring* text = FindString(module, id);
    return win32::CopyText(text ? *text : std::wstring(), buffer, maxCount);
}

int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    const std::wstring* text = FindString(module, id);
    return win32::CopyText(text ? win32::FromWide(*text) : std::string(), buffer, maxCount);
}

HMENU LoadMenu(HINSTANCE module, LPCSTR name) {
    UINT id = 0;
    const win32::ModuleResources* res = win32::FindResources(module);
    if (!res || !NumericId(name, id)) return nullptr;
    auto it = res->Menus.find(id);
    if (it == res->Menus.end()) return nullptr;
    HMENU menu = CreateMenu();
    Build(menu, it->second, 0);
    return menu;
}

HACCEL LoadAccelerators(HINSTANCE module, LPCSTR name) {
    UINT id = 0;
    const win32::ModuleResources* res = win32::FindResources(module);
    if (!res || !NumericId(name, id)) return nullptr;
    auto it = res->Accelerators.find(id);
    if (it == res->Accelerators.end() || it->second.empty()) return nullptr;
    // This is a reference into the map, so the assignment below also updates the stored handle.
    HACCEL& cached = R().LoadedAccels[{module, id}];
    // With a null buffer CopyAcceleratorTable answers the entry count. Empty tables were refused
    // above, so 0 means the cached handle has been destroyed and a new table is needed.
    if (cached && CopyAcceleratorTable(cached, nullptr, 0) > 0) return cached;
    cached = CreateAcceleratorTable(it->second.data(), static_cast<int>(it->second.size()));
    return cached;
}
