// The DIB buffer's page geometry and its GDI printing.
#include "fieldscope/render/WinDibBuffer.h"

#include <cmath>
#include <cstring>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "platform/mfc/Dc.h"
#include "platform/win32/BmpFile.h"
#include "platform/zorvik/Assert.h"

namespace {
const char* const kSource = "WinDibBuffer";
// No render buffer is larger, so neither is a DIB made of one.
constexpr int kMaxDibSide = 16384;

// Deletes a GDI object with the scope.
struct ObjectScope {
    HGDIOBJ object = nullptr;
    ~ObjectScope() {
        if (object) DeleteObject(object);
    }
};

// The palette a true-colour DIB is shown through on a palette device: red 0 to 224 in steps of 32 runs
// fastest, then green in the same steps, then blue 0, 64, 128, 192.
HPALETTE MakeColourCubePalette() {
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    PALETTEENTRY* entries = &palette->palPalEntry[0];
    for (int i = 0; i < 256; ++i)
        entries[i] = PALETTEENTRY{static_cast<BYTE>((i & 7) * 32), static_cast<BYTE>(((i >> 3) & 7) * 32),
                                  static_cast<BYTE>((i >> 6) * 64), 0};
    return CreatePalette(palette);
}

HPALETTE MakeTablePalette(const BITMAPINFO* info, DWORD colours) {
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + colours * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(colours);
    for (DWORD i = 0; i < colours; ++i) {
        const RGBQUAD& q = (&info->bmiColors[0])[i];
        (&palette->palPalEntry[0])[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    return CreatePalette(palette);
}
} // namespace

uint32_t WinDibBuffer::RowBytes(int bitsPerPixel, int width) {
    return static_cast<uint32_t>(
        ((static_cast<uint64_t>(bitsPerPixel) * static_cast<uint64_t>(width) + 31) >> 3) & ~uint64_t{3});
}

POINT WinDibBuffer::LogoPlace(int x, int y, int w) {
    return POINT{x + 9 * (w / 10) + kFrameWidth, y + kFrameWidth};
}

bool WinDibBuffer::CreateDib(int width, int height, int printerBitsPerPixel) {
    FreeDib();
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return false;
    const int bits = printerBitsPerPixel == 16 ? 16 : 24;
    m_info.assign(sizeof(BITMAPINFO), 0);
    BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = BI_RGB;
    header.biSizeImage = RowBytes(bits, width) * static_cast<uint32_t>(height);
    std::memcpy(m_info.data(), &header, sizeof header);
    m_pixels.assign(header.biSizeImage, 0);
    return true;
}

void WinDibBuffer::FreeDib() {
    m_info.clear();
    m_info.shrink_to_fit();
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

BITMAPINFO* WinDibBuffer::GetDibInfo() {
    return m_info.empty() ? nullptr : reinterpret_cast<BITMAPINFO*>(m_info.data());
}

void* WinDibBuffer::GetDibBits() {
    return m_pixels.empty() ? nullptr : m_pixels.data();
}

bool WinDibBuffer::Place(const CDC* pDC, int& x, int& y, int& w, int& h) const {
    const BITMAPINFO* info = m_info.empty() ? nullptr : reinterpret_cast<const BITMAPINFO*>(m_info.data());
    if (!pDC || !info || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0) return false;
    const double dibWidth = info->bmiHeader.biWidth;
    const double dibHeight = std::abs(static_cast<double>(info->bmiHeader.biHeight));
    const double dpiX = pDC->GetDeviceCaps(LOGPIXELSX), dpiY = pDC->GetDeviceCaps(LOGPIXELSY);
    const double pageWidth = pDC->GetDeviceCaps(HORZRES), pageHeight = pDC->GetDeviceCaps(VERTRES);
    const double printableWidth = pageWidth - 2 * m_sideMargin * dpiX;
    const double printableHeight = pageHeight - 2 * m_headMargin * dpiY;
    if (!(printableWidth > 0) || !(printableHeight > 0)) return false;
    const double ratio = dibWidth / dibHeight;
    const double pageRatio = printableWidth / printableHeight;
    // A picture relatively taller than the printable area is shrunk by (pageRatio / ratio) from its full
    // width: that is the printable height times its ratio, taken directly so that no rounding of the
    // quotients moves it off a whole pixel.
    const double width = std::trunc((ratio < pageRatio ? printableHeight * ratio : printableWidth) * m_scale);
    if (!(width > 0) || width > 1e9) return false;
    if (m_placementMode != 0) return false;
    w = static_cast<int>(width);
    h = static_cast<int>(static_cast<int64_t>(dibHeight) * w / static_cast<int64_t>(dibWidth));
    x = static_cast<int>(m_sideMargin * dpiX + (printableWidth - w) / 2);
    y = static_cast<int>(m_headMargin * dpiY);
    return true;
}

bool WinDibBuffer::PrintDib(CDC* pDC) {
    HDC hdc = pDC ? pDC->m_hDC : nullptr;
    CORE_ASSERT_IN(kSource, hdc);
    BITMAPINFO* info = GetDibInfo();
    if (!hdc || !info || m_pixels.empty()) return false;
    int x = 0, y = 0, w = 0, h = 0;
    if (!Place(pDC, x, y, w, h)) return false;

    // The picture, through a palette where the DIB asks for one.
    const BITMAPINFOHEADER& header = info->bmiHeader;
    ObjectScope palette;
    if (header.biClrUsed > 0 && header.biClrUsed <= 256)
        palette.object = MakeTablePalette(info, header.biClrUsed);
    else if (header.biBitCount >= 24)
        palette.object = MakeColourCubePalette();
    HPALETTE former = nullptr;
    if (palette.object) {
        former = SelectPalette(hdc, static_cast<HPALETTE>(palette.object), FALSE);
        RealizePalette(hdc);
    }
    SetStretchBltMode(hdc, COLORONCOLOR);
    StretchDIBits(hdc, x, y, w, h, 0, 0, header.biWidth, std::abs(header.biHeight), m_pixels.data(), info,
                  DIB_RGB_COLORS, SRCCOPY);
    if (former) SelectPalette(hdc, former, FALSE);

    if (CFieldscopeDefaults::GetDefaults().GetShowLogoInPrint()) PrintLogo(hdc, x, y, w);

    ObjectScope pen;
    pen.object = CreatePen(PS_SOLID, kFrameWidth, kFrameColor);
    HGDIOBJ formerPen = SelectObject(hdc, pen.object);
    const POINT frame[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    Polyline(hdc, frame, 5);
    SelectObject(hdc, formerPen);
    return true;
}

void WinDibBuffer::PrintLogo(HDC hdc, int x, int y, int w) {
    const std::string path = m_logoPath.OEM();
    const auto hBitmap = static_cast<HBITMAP>(
        LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    CORE_ASSERT_IN(kSource, hBitmap);
    if (!hBitmap) return;
    ObjectScope bitmap;
    bitmap.object = hBitmap;

    // The logo's header as the system gives it, then its pixels as 24-bit rows, bottom row first: a logo
    // stored top-down prints upright as well.
    std::vector<uint8_t> block(sizeof(BITMAPINFO) + 255 * sizeof(RGBQUAD), 0);
    BITMAPINFO& info = *reinterpret_cast<BITMAPINFO*>(block.data());
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biBitCount = 0;
    if (!GetDIBits(hdc, hBitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS)) return;
    const LONG logoWidth = info.bmiHeader.biWidth;
    const LONG logoHeight = std::abs(info.bmiHeader.biHeight);
    // A logo without width or height has nothing to print and nothing to scale by.
    if (logoWidth <= 0 || logoHeight <= 0) return;
    CORE_ASSERT_IN(kSource, info.bmiHeader.biSizeImage);
    info.bmiHeader.biHeight = logoHeight;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biClrUsed = 0;
    info.bmiHeader.biSizeImage = RowBytes(24, logoWidth) * static_cast<uint32_t>(logoHeight);
    std::vector<uint8_t> pixels(info.bmiHeader.biSizeImage, 0);
    if (GetDIBits(hdc, hBitmap, 0, static_cast<UINT>(logoHeight), pixels.data(), &info, DIB_RGB_COLORS) !=
        logoHeight)
        return;

    const int width = w / 10;
    const int height = static_cast<int>(int64_t{width} * logoHeight / logoWidth);
    if (width <= 0 || height <= 0) return;
    const POINT at = LogoPlace(x, y, w);
    SetStretchBltMode(hdc, COLORONCOLOR);
    StretchDIBits(hdc, at.x, at.y, width, height, 0, 0, logoWidth, logoHeight, pixels.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}
