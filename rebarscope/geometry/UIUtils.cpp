// Message boxes through the application, the program folder from its module path, and tree folding.
#include "rebarscope/geometry/UIUtils.h"

#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/System.h"

namespace rebarscope {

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
