// The support folder: the folder of files the viewer reads from beside the host program (the application
// icon, the walker model, the material textures). It sits in the parent of the host program's folder,
// whatever that folder is called, and its name is matched without regard to letter case, as the folder
// was installed on a system that ignores case.
#pragma once

#include <string>

namespace rebarscope {

// The support folder of a program in AppDir (a folder path ending with its separator), ending with "/":
// the entry of AppDir's parent folder whose name is Name in any letter case, or, when the parent holds
// none, the parent followed by Name as given. The parent of the root folder is the root. Paths are in the
// system code page.
std::string SupportDirOf(const std::string& AppDir, const std::string& Name = "support");
// The support folder of the host program (GetAppDir).
std::string GetSupportDir(const std::string& Name = "support");
// The folder of the material textures: "3DMaterial/" in the support folder.
std::string GetMaterialDir();

// Whether Path (system code page) names an existing file; folders are not files.
bool FileExists(const std::string& Path);

} // namespace rebarscope
