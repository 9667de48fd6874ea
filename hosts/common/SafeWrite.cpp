// Replacing files through a synced temporary and a rename.
#include "hosts/common/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hostfiles {

namespace {

std::function<int(TWriteStep)>& FaultHook() {
    static std::function<int(TWriteStep)> hook;
    return hook;
}

// The errno a test asks the step to fail with, or 0.
int Injected(TWriteStep Step) {
    const auto& hook = FaultHook();
    return hook ? hook(Step) : 0;
}

std::string FolderOf(const std::string& Path) {
    const size_t slash = Path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return Path.substr(0, slash);
}

std::string BaseOf(const std::string& Path) {
    const size_t slash = Path.find_last_of('/');
    return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

bool Fail(std::string& Error, const std::string& Path, const char* What, int Code) {
    Error = Path + ": " + What + ": " + std::strerror(Code);
    return false;
}

// Writes all of Bytes, through short writes and interruptions; the errno of the failure, or 0.
int WriteAll(int Fd, std::string_view Bytes) {
    if (int e = Injected(TWriteStep::Write)) return e;
    const char* p = Bytes.data();
    size_t left = Bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(Fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

} // namespace

void SetWriteFaultForTesting(std::function<int(TWriteStep)> Hook) {
    FaultHook() = std::move(Hook);
}

bool ReplaceFile(const std::string& Path, std::string_view Bytes, std::string& Error) {
    Error.clear();
    if (Path.empty()) {
        Error = "no file name";
        return false;
    }
    const std::string folder = FolderOf(Path);
    // A hidden name of the file's own in the same folder, so the rename stays on one file system; created
    // exclusively, so two writers never share a temporary.
    std::string temp;
    int fd = -1;
    if (int e = Injected(TWriteStep::Create)) return Fail(Error, Path, "cannot create a file beside it", e);
    static unsigned counter = 0;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = folder + "/." + BaseOf(Path) + "." + std::to_string(::getpid()) + "." +
               std::to_string(++counter) + ".tmp";
        // New files get the permissions the process's mask allows, as the file itself would.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Fail(Error, Path, "cannot create a file beside it", errno);
    auto abandon = [&](const char* What, int Code) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return Fail(Error, Path, What, Code);
    };
    // A replaced file keeps its own permissions.
    struct stat old {};
    if (::stat(Path.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        return abandon("cannot give its new copy the file's permissions", errno);

    if (int e = WriteAll(fd, Bytes)) return abandon("cannot write", e);
    if (int e = Injected(TWriteStep::Sync)) return abandon("cannot flush to the disk", e);
    if (::fsync(fd) != 0) return abandon("cannot flush to the disk", errno);
    const int closing = fd;
    fd = -1;
    if (int e = Injected(TWriteStep::Close)) {
        ::close(closing);
        return abandon("cannot close", e);
    }
    if (::close(closing) != 0) return abandon("cannot close", errno);
    if (int e = Injected(TWriteStep::Rename)) return abandon("cannot replace", e);
    if (::rename(temp.c_str(), Path.c_str()) != 0) return abandon("cannot replace", errno);

    // The new contents are in place from here on, so a failure to flush the folder cannot be undone and
    // is not reported as a lost write: the file holds the new contents, as the caller's memory does.
    if (Injected(TWriteStep::SyncFolder) == 0) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

} // namespace hostfiles
