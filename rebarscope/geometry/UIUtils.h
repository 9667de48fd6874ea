// The helpers that reach the platform: measuring text with a font, the application's message boxes, the
// program folder, and folding a tree view to a level.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win32/WinTypes.h"

namespace rebarscope {

// The extent of the whole text drawn with the font on the desktop; (0, 0) without a font or when the
// measuring fails.
void GetTextSize(vcl::TFont* Font, const std::string& Text, SIZE& Size);
int32_t GetTextWidth(vcl::TFont* Font, const std::string& Text);
int32_t GetTextHeight(vcl::TFont* Font, const std::string& Text);
// The desktop window's device context, and its release.
HDC GetDesktopDC();
void ReleaseDesktopDC(HDC DC);

// Caption of the error box.
extern const std::string SErrorCaption;

// The application's message box; the pressed button is of no interest to the callers.
void ShowMessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags);
// A message box captioned SErrorCaption with the error icon.
void ShowErrorBox(const std::string& Text);

// The folder of the program this process runs (for the library, the host program's), ending with the
// path separator.
std::string GetAppDir();

// Level -1 expands every node. Any other level first collapses every node; then a level above 0 expands
// exactly the nodes (in tree order) whose level is below it. Nothing for a nil or empty tree.
void ExpandTreeToLevel(vcl::TTreeView* Tree, int32_t Level);

} // namespace rebarscope
