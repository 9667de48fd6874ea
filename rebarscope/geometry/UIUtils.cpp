// Text measured through the window system's fonts, message boxes through the application, the program folder
// from its module path, and tree folding.
#include "rebarscope/geometry/UIUtils.h"

#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/System.h"
#include "platform/win32/Text.h"
#include "platform/win32/Window.h"

namespace rebarscope {

HDC GetDesktopDC() {
    return GetDC(GetDesktopWindow());
}

void ReleaseDesktopDC(HDC DC) {
    ReleaseDC(GetDesktopWindow(), DC);
}

void GetTextSize(vcl::TFont* Font, const std::string& Text, SIZE& Size) {
    Size = {0, 0};
    if (!Font) return;
    HDC dc = GetDesktopDC();
    if (!dc) return;
    // The previous font goes back and the context is released whatever the measuring does.
    struct Restore {
        HDC DC;
        HGDIOBJ Old;
        ~Restore() {
            SelectObject(DC, Old);
            ReleaseDesktopDC(DC);
        }
    } restore{dc, SelectObject(dc, Font->Handle())};
    if (!GetTextExtentPoint32A(dc, Text.c_str(), static_cast<int>(Text.size()), &Size)) Size = {0, 0};
}

int32_t GetTextWidth(vcl::TFont* Font, const std::string& Text) {
    SIZE s;
    GetTextSize(Font, Text, s);
    return s.cx;
}

int32_t GetTextHeight(vcl::TFont* Font, const std::string& Text) {
    SIZE s;
    GetTextSize(Font, Text, s);
    return s.cy;
}

const std::string SErrorCaption = "错误";

void ShowMessageBox(const std::string& Text, const std::string& Caption, uint32_t Flags) {
    vcl::Application->MessageBox(Text, Caption, Flags);
}

void ShowErrorBox(const std::string& Text) {
    ShowMessageBox(Text, SErrorCaption, MB_ICONERROR);
}

std::string GetAppDir() {
    std::vector<char> buffer(260);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD n = GetModuleFileName(nullptr, buffer.data(), size);
        // A path that filled the whole buffer may have been cut short: ask again with more room.
        if (n < size) return vcl::ExtractFilePath(std::string(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

void ExpandTreeToLevel(vcl::TTreeView* Tree, int32_t Level) {
    if (!Tree || Tree->Items().Count() == 0) return;
    if (Level == -1) {
        Tree->FullExpand();
        return;
    }
    Tree->FullCollapse();
    if (Level <= 0) return;
    for (vcl::TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->GetNext())
        n->SetExpanded(n->Level() < Level);
}

} // namespace rebarscope
