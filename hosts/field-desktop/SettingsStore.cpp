// Reading and writing the settings file.
#include "hosts/field-desktop/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "hosts/common/SafeWrite.h"
#include "platform/zorvik/ByteForm.h"
#include "platform/zorvik/DebugLog.h"

namespace {
constexpr char kMagic[4] = {'F', 'D', 'S', 'T'};
constexpr uint16_t kVersion = 1;
} // namespace

std::vector<uint8_t> CSettingsStore::ToBytes(const std::map<std::pair<AString, AString>, Value>& values) {
    io::CByteWriter w;
    for (char c : kMagic)
        w.U8(static_cast<uint8_t>(c));
    w.U16(kVersion);
    w.U32(static_cast<uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        w.String(key.first);
        w.String(key.second);
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            w.Tagged(io::Tag::Int32);
            w.I32(*i);
        } else if (const AString* s = std::get_if<AString>(&value)) {
            w.Tagged(io::Tag::String);
            w.String(*s);
        } else {
            const auto& bytes = std::get<std::vector<uint8_t>>(value);
            w.Tagged(io::Tag::Object);
            w.U32(static_cast<uint32_t>(bytes.size()));
            w.Bytes(bytes);
        }
    }
    return w.Take();
}

std::map<std::pair<AString, AString>, CSettingsStore::Value>
CSettingsStore::FromBytes(const std::vector<uint8_t>& bytes) {
    io::CByteReader r(bytes.data(), bytes.size());
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        r.Fail("not a settings file");
    r.Take(sizeof kMagic);
    uint16_t version = r.U16();
    if (version != kVersion) r.Fail("settings file version " + std::to_string(version) + " is not supported");
    // An entry takes at least two empty names and a tagged int.
    std::size_t n = r.Count(4 + 4 + 1 + 4, "settings entries");
    std::map<std::pair<AString, AString>, Value> values;
    for (std::size_t i = 0; i < n; ++i) {
        AString section = r.String();
        AString name = r.String();
        std::size_t at = r.Offset();
        uint8_t tag = r.U8();
        Value value;
        if (tag == static_cast<uint8_t>(io::Tag::Int32)) {
            value = r.I32();
        } else if (tag == static_cast<uint8_t>(io::Tag::String)) {
            value = r.String();
        } else if (tag == static_cast<uint8_t>(io::Tag::Object)) {
            std::size_t len = r.Count(1, "object bytes");
            const uint8_t* p = r.Take(len);
            value = std::vector<uint8_t>(p, p + len);
        } else {
            throw io::CFormatError(std::string("a setting cannot hold a ") + io::TagName(tag), at);
        }
        if (!values.emplace(std::make_pair(section, name), std::move(value)).second)
            throw io::CFormatError("the same setting appears twice", at);
    }
    if (!r.AtEnd()) r.Fail("bytes after the last setting");
    return values;
}

namespace {

// Past this the file is not one this store wrote: far more settings than any desktop keeps.
constexpr std::size_t kLargestFile = 64u << 20;

// Reads the whole file. 0, or the errno of the failure (ENOENT: there is no file); EFBIG for a file
// larger than a settings file can be.
int ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    uint8_t block[65536];
    int result = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = errno;
            break;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > kLargestFile) {
            result = EFBIG;
            break;
        }
        bytes.insert(bytes.end(), block, block + n);
    }
    ::close(fd);
    return result;
}

// Moves the file to the first free name of path.corrupt, path.corrupt-2, ...: a copy set aside earlier is
// never overwritten. The set-aside name, or empty with errno set.
std::string SetAside(const std::string& path) {
    for (int k = 1; k <= 1000; ++k) {
        const std::string aside = path + ".corrupt" + (k == 1 ? "" : "-" + std::to_string(k));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return "";
        // A file system without the no-replace rename: look before moving.
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
        return "";
    }
    errno = EEXIST;
    return "";
}

} // namespace

CSettingsStore::CSettingsStore(std::string path) : m_path(std::move(path)) {
    std::vector<uint8_t> bytes;
    const int code = ReadWhole(m_path, bytes);
    if (code == ENOENT) return; // no file yet: an empty store
    if (code != 0 && code != EFBIG) {
        // The file is there but cannot be read (no permission, a folder, an I/O error): what it holds is
        // unknown, so the store neither shows it as empty settings nor writes over it.
        m_loadError = m_path + ": cannot be read: " + std::strerror(code);
        m_refusal = m_path + " is not replaced, it could not be read: " + std::strerror(code);
        VtlDebug(1, L"Settings store: %S\n", m_loadError.c_str());
        return;
    }
    try {
        if (code == EFBIG) throw io::CFormatError("larger than a settings file can be", kLargestFile);
        m_values = FromBytes(bytes);
        return;
    } catch (const std::exception& e) {
        m_loadError = m_path + ": " + e.what();
    }
    m_values.clear();
    const std::string aside = SetAside(m_path);
    if (aside.empty()) {
        const std::string why = std::strerror(errno);
        m_loadError += "; could not set the file aside: " + why;
        m_refusal = m_path + " is not replaced, it could not be set aside: " + why;
    } else {
        m_loadError += "; set aside as " + aside;
    }
    VtlDebug(1, L"Settings store: %S\n", m_loadError.c_str());
}

const CSettingsStore::Value* CSettingsStore::Find(const AString& section, const AString& name) const {
    auto it = m_values.find({section, name});
    return it == m_values.end() ? nullptr : &it->second;
}

bool CSettingsStore::Set(const AString& section, const AString& name, Value value) {
    if (m_path.empty() || !m_refusal.empty()) {
        m_writeError = m_path.empty() ? "the store has no file" : m_refusal;
        return false;
    }
    const std::pair<AString, AString> key{section, name};
    auto it = m_values.find(key);
    std::optional<Value> previous;
    if (it != m_values.end()) previous = it->second;
    m_values[key] = std::move(value);
    const std::vector<uint8_t> bytes = ToBytes(m_values);
    std::string error;
    if (!hostfiles::ReplaceFile(
            m_path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error)) {
        // Memory keeps what the file keeps.
        if (previous)
            m_values[key] = std::move(*previous);
        else
            m_values.erase(key);
        m_writeError = error;
        return false;
    }
    m_writeError.clear();
    return true;
}
