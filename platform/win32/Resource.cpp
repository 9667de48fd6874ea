// The process's resource table and the bitmap loader over it.
#include "platform/win32/Resource.h"

#include "platform/win32/BmpFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Holds named blocks of bytes in one process-wide table and builds bitmaps from them. Registration
// turns type and name into text keys and adds or replaces an entry; lookups build the same keys
// and hand out the entry's address as the resource handle. A mutex guards each walk over the
// table. The bitmap and cursor helpers pack pixels or text rows into the byte layout of their
// resource type and register the result, and LoadBitmap goes the other way, decoding a bitmap
// entry into a 32-bit section.
struct ResourceEntry {
    std::string Type;
    std::string Name;
    std::vector<uint8_t> Bytes;
};

// A textual key for a name that may be an integer id; ids and texts never collide ("#" is not a name start
// of the texts we register).
std::string KeyOf(LPCSTR name) {
    // An integer id is a small number in a pointer's place and must not be read as text;
    // MAKEINTRESOURCE(2), for example, becomes "#2".
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    std::string s = name;
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Lock guards Entries and the contents of the entries while they are searched or replaced.
struct Table {
    std::mutex Lock;
    // Entries are never freed: handles to them stay valid for the process's life.
    std::vector<std::unique_ptr<ResourceEntry>> Entries;
};

Table& Resources() {
    // Built on first use, so code that registers resources during static initialisation finds the
    // table ready whatever the order of the source files.
    static Table table;
    return table;
}

ResourceEntry* Find(LPCSTR type, LPCSTR name) {
    if (!type || !name) return nullptr;
    const std::string t = KeyOf(type), n = KeyOf(name);
    Table& table = Resources();
    std::lock_guard guard(table.Lock);
    // The pointer returned from here outlives the lock, because entries are held by unique_ptr and
    // stay at their address when the vector grows.
    for (auto& e : table.Entries)
        if (e->Type == t && e->Name == n) return e.get();
    return nullptr;
}

ResourceEntry* EntryOf(HRSRC resource) {
    Table& table = Resources();
    std::lock_guard guard(table.Lock);
    // The handle is only compared with known addresses and not dereferenced, so a null or foreign
    // handle yields null.
    for (auto& e : table.Entries)
        if (reinterpret_cast<HRSRC>(e.get()) == resource) return e.get();
    return nullptr;
}

} // namespace

HRSRC FindResource(HMODULE, LPCSTR name, LPCSTR type) {
    return reinterpret_cast<HRSRC>(Find(type, name));
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    ResourceEntry* e = EntryOf(resource);
    return e ? static_cast<DWORD>(e->Bytes.size()) : 0;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    ResourceEntry* e = EntryOf(resource);
    return e ? static_cast<HGLOBAL>(e->Bytes.data()) : nullptr;
}

LPVOID LockResource(HGLOBAL data) {
    // LoadResource already returns the address of the bytes, so there is nothing left to lock.
    return data;
}

namespace {

// Row 0 the check box unchecked, checked, pushed and pushed checked; row 1 the same radio buttons; row 2
// the check box inactive, inactive checked, grey and inactive grey.
HBITMAP SystemCheckBoxes() {
    constexpr int side = 13;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 4 * side;
    // A negative height makes the section top-down, so row 0 of the faces is at the top; the whole
    // is 52 by 39 pixels.
    info.bmiHeader.biHeight = -3 * side;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const UINT faces[3][4] = {
        {DFCS_BUTTONCHECK, DFCS_BUTTONCHECK | DFCS_CHECKED, DFCS_BUTTONCHECK | DFCS_PUSHED,
         DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_PUSHED},
        {DFCS_BUTTONRADIO, DFCS_BUTTONRADIO | DFCS_CHECKED, DFCS_BUTTONRADIO | DFCS_PUSHED,
         DFCS_BUTTONRADIO | DFCS_CHECKED | DFCS_PUSHED},
        {DFCS_BUTTONCHECK | DFCS_INACTIVE, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE,
         DFCS_BUTTON3STATE | DFCS_CHECKED, DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_INACTIVE},
    };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            // Row 1, column 2, for example, is the pushed radio button at {26, 13, 39, 26}.
            RECT cell{col * side, row * side, (col + 1) * side, (row + 1) * side};
            DrawFrameControl(dc, &cell, DFC_BUTTON, faces[row][col]);
        }
    // The bitmap leaves the DC before the DC is deleted, so the caller gets one that is free to be
    // selected elsewhere.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

} // namespace

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    ResourceEntry* e = Find(RT_BITMAP, name);
    // A registered bitmap of the same id wins; the system faces are drawn only when none is found
    // and the module handle is null.
    if (!e && !instance && IS_INTRESOURCE(name) &&
        LOWORD(reinterpret_cast<uintptr_t>(name)) == OBM_CHECKBOXES)
        return SystemCheckBoxes();
    if (!e) return nullptr;
    win32::BmpImage image;
    try {
        image = win32::DecodePackedDib(e->Bytes.data(), e->Bytes.size(), "resource");
    } catch (const win32::BmpError&) {
        return nullptr;
    }
    const Picture& p = image.Pixels;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = p.Width;
    // Negative for a top-down section, the row order of the decoded picture, so that one memcpy
    // can move all rows. Rows of 32-bit pixels need no padding.
    info.bmiHeader.biHeight = -p.Height;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return nullptr;
    std::memcpy(bits, p.Pixels.data(), p.Pixels.size() * sizeof(uint32_t));
    return bitmap;
}

namespace win32 {

void RegisterResource(LPCSTR type, LPCSTR name, std::vector<uint8_t> bytes) {
    if (!type || !name) return;
    const std::string t = KeyOf(type), n = KeyOf(name);
    Table& table = Resources();
    std::lock_guard guard(table.Lock);
    for (auto& e : table.Entries)
        if (e->Type == t && e->Name == n) {
            // The entry stays and only its bytes change, so handles found earlier now lead to the
            // new contents.
            e->Bytes = std::move(bytes);
            return;
        }
    table.Entries.push_back(std::make_unique<ResourceEntry>(ResourceEntry{t, n, std::move(bytes)}));
}

void RegisterBitmapResource(LPCSTR name, int width, int height, const std::vector<uint32_t>& pixels) {
    // A size that does not match the pixel count is ignored without a message and registers
    // nothing. The product is formed in size_t so that it cannot overflow an int.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = 24;
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    h.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(height));
    std::vector<uint8_t> bytes(sizeof h + h.biSizeImage, 0);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (int y = 0; y < height; ++y) {
        // A positive height means bottom row first, so picture row 0 goes into the last stored
        // row.
        uint8_t* row = bytes.data() + sizeof h + static_cast<size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            // The bytes of a pixel are stored blue, green, red, starting from the low byte of
            // 0x00RRGGBB.
            row[x * 3] = static_cast<uint8_t>(p);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    RegisterResource(RT_BITMAP, name, std::move(bytes));
}

CursorMasks CursorMasksFromRows(const std::vector<std::string>& rows) {
    CursorMasks m;
    m.Height = static_cast<int>(rows.size());
    // The longest row sets the width; shorter rows are transparent to the right of their text.
    for (const std::string& r : rows)
        m.Width = std::max(m.Width, static_cast<int>(r.size()));
    // Rows are padded to 16 bits, so 16 pixels take 2 bytes and 17 take 4.
    const size_t stride = (static_cast<size_t>(m.Width) + 15) / 16 * 2;
    // AND bits set and XOR bits clear leave the screen as it is, so the masks start out fully
    // transparent.
    m.And.assign(stride * rows.size(), 0xFF);
    m.Xor.assign(stride * rows.size(), 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            // Black clears the AND bit, white clears it and sets the XOR bit, and inverted sets
            // only the XOR bit.
            const bool opaque = c == '#' || c == 'o', inverts = c == 'o' || c == '~';
            // The leftmost pixel is the highest bit of its byte: x = 10 is bit 0x20 of byte 1.
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            if (opaque) m.And[y * stride + x / 8] &= static_cast<uint8_t>(~bit);
            if (inverts) m.Xor[y * stride + x / 8] |= bit;
        }
    return m;
}

void RegisterCursorResource(LPCSTR name, int xHotSpot, int yHotSpot, const std::vector<std::string>& rows) {
    const CursorMasks m = CursorMasksFromRows(rows);
    std::vector<uint8_t> bytes;
    for (int v : {xHotSpot, yHotSpot, m.Width, m.Height}) {
        // Each value is cut to 16 bits and stored low byte first, so 300 becomes 0x2C, 0x01.
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    bytes.insert(bytes.end(), m.And.begin(), m.And.end());
    bytes.insert(bytes.end(), m.Xor.begin(), m.Xor.end());
    RegisterResource(RT_CURSOR, name, std::move(bytes));
}

} // namespace win32
