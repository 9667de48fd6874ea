// The DIB buffer of printing: the device-independent bitmap that a printed picture becomes, its place on the
// page, and the GDI steps that put it there with its frame and, when the view defaults ask for it, the
// company logo in its top right corner.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/Gdi.h"
#include "platform/zorvik/AString.h"

class CDC;

class WinDibBuffer {
public:
    // The frame's width in printer pixels; the logo keeps the same offset from the picture's corner.
    static constexpr int kFrameWidth = 6;
    static constexpr COLORREF kFrameColor = RGB(7, 0, 0);

    WinDibBuffer() = default;
    // The arrays are owned: a copy would free them twice.
    WinDibBuffer(const WinDibBuffer&) = delete;
    WinDibBuffer& operator=(const WinDibBuffer&) = delete;

    // Makes the DIB for the printer: a 40-byte header, 16 bits a pixel when the printer has 16, 24
    // otherwise, uncompressed, no colour table. Earlier arrays are freed first. False for a size without
    // pixels or beyond the render buffers' limit.
    bool CreateDib(int width, int height, int printerBitsPerPixel);
    void FreeDib();
    BITMAPINFO* GetDibInfo();
    void* GetDibBits();
    bool HasDib() const { return !m_pixels.empty(); }

    void SetLogoPath(const AString& path) { m_logoPath = path; }
    const AString& GetLogoPath() const { return m_logoPath; }

    // Where the picture goes on the page of the DC: inside margins of half an inch left and right and an
    // inch at the top and bottom, as wide as the page allows, or as high when the picture is relatively
    // taller, centred across the page and starting at the head margin. The page is measured on the DC
    // given (whose page already follows the chosen orientation). False when it cannot be placed.
    bool Place(const CDC* pDC, int& x, int& y, int& w, int& h) const;
    // Prints the DIB, then the logo (when the view defaults show it) and the frame. False when nothing was
    // printed: no DC, no DIB or no place for it.
    bool PrintDib(CDC* pDC);

    // The logo's top left corner for a picture placed at (x, y), w wide: the logo is a tenth of that wide
    // and sits at the picture's top right corner, inset by the frame's width from the top and from its
    // slot's left edge.
    static POINT LogoPlace(int x, int y, int w);
    // Bytes of a DIB row: padded to 4.
    static uint32_t RowBytes(int bitsPerPixel, int width);

private:
    void PrintLogo(HDC hdc, int x, int y, int w);

    std::vector<uint8_t> m_info;   // BITMAPINFO: the header and its colour table
    std::vector<uint8_t> m_pixels; // the rows
    double m_sideMargin = 0.5;     // inches, left and right
    double m_headMargin = 1.0;     // inches, top and bottom
    double m_scale = 1.0;
    int m_placementMode = 0; // the only mode that places
    AString m_logoPath;
};
