// For tests of the hosts' files: their bytes, the names beside them, and a small file system of its own
// for what the sample hosts do when the disk is full: a tmpfs mounted on a fresh folder (which needs root;
// Available() is false otherwise) and filled to its last byte on request.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hostfiles {

// A file's bytes; empty when it cannot be read.
inline std::string FileBytes(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted, but for the filler of a full disk: what a failed write may have left.
inline std::vector<std::string> FolderNames(const std::string& Folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Folder))
        if (e.path().filename() != ".filler") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TFullDisk {
public:
    explicit TFullDisk(size_t Bytes = 64 * 1024) {
        std::string pattern = (std::filesystem::temp_directory_path() / "full-disk-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data())) return;
        FFolder = name.data();
        const std::string options = "size=" + std::to_string(Bytes);
        FMounted = ::mount("tmpfs", FFolder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~TFullDisk() {
        if (FMounted) ::umount(FFolder.c_str());
        if (!FFolder.empty()) std::filesystem::remove_all(FFolder);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    bool Available() const { return FMounted; }
    std::string Path(const std::string& Name) const { return FFolder + "/" + Name; }
    // Takes every byte left with a filler file; what is written afterwards finds the disk full.
    void Fill() {
        std::FILE* f = std::fopen(Path(".filler").c_str(), "wb");
        if (!f) return;
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::vector<char> block(512, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        while (std::fputc('x', f) != EOF) {
        }
        std::fclose(f);
    }
    // Gives the space back.
    void Free() { std::filesystem::remove(Path(".filler")); }
    // The names in the folder other than the filler: what a failed write may have left behind.
    std::vector<std::string> Files() const { return FolderNames(FFolder); }

private:
    std::string FFolder;
    bool FMounted = false;
};

} // namespace hostfiles
