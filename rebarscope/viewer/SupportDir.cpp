// The support folder beside the host program's folder.
#include "rebarscope/viewer/SupportDir.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win32/CodePage.h"
#include "rebarscope/geometry/UIUtils.h"

namespace rebarscope {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The parent of a folder path, with its trailing separator; the root is its own parent, and a relative
// folder of one name has the current folder's parent.
std::string ParentDir(const std::string& Dir) {
    std::string d = Dir;
    while (d.size() > 1 && IsSeparator(d.back()))
        d.pop_back();
    if (d.empty()) return "../";
    if (d.size() == 1 && IsSeparator(d[0])) return d;
    const std::string parent = vcl::ExtractFilePath(d);
    return parent.empty() ? "./" : parent;
}

} // namespace

std::string SupportDirOf(const std::string& AppDir, const std::string& Name) {
    const std::string parent = ParentDir(AppDir);
    // The entries whose names match in any case; the one spelt as asked wins, else the first by name, so
    // that two spellings side by side always give the same folder.
    std::vector<std::string> matches;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(win32::AnsiToUtf8(parent), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code dirEc;
        if (!it->is_directory(dirEc)) continue;
        const std::string entry = win32::Utf8ToAnsi(it->path().filename().string());
        if (vcl::SameText(entry, Name)) matches.push_back(entry);
    }
    std::string found = Name;
    if (!matches.empty() && std::find(matches.begin(), matches.end(), Name) == matches.end())
        found = *std::min_element(matches.begin(), matches.end());
    return parent + found + "/";
}

std::string GetSupportDir(const std::string& Name) {
    return SupportDirOf(GetAppDir(), Name);
}

std::string GetMaterialDir() {
    return GetSupportDir() + "3DMaterial/";
}

bool FileExists(const std::string& Path) {
    if (Path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(win32::AnsiToUtf8(Path), ec);
}

} // namespace rebarscope
