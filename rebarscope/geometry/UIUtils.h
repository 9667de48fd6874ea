// The helpers that reach the platform: the application's message boxes, the program folder, and folding
// a tree view to a level.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/TreeNodes.h"

namespace rebarscope {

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
