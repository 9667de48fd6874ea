// Reading and writing the settings file.
#include "hosts/field-desktop/SettingsStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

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

CSettingsStore::CSettingsStore(std::string path) : m_path(std::move(path)) {
    std::ifstream in(m_path, std::ios::binary);
    if (!in) return; // no file yet: an empty store
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    try {
        m_values = FromBytes(bytes);
    } catch (const io::CFormatError& e) {
        m_loadError = m_path + ": " + e.what();
        std::string aside = m_path + ".corrupt";
        if (std::rename(m_path.c_str(), aside.c_str()) != 0) {
            m_loadError += "; could not set the file aside: " + std::string(std::strerror(errno));
            m_path.clear(); // never overwrite a file we could not keep
        }
        VtlDebug(1, L"Settings store: %S\n", m_loadError.c_str());
    }
}

const CSettingsStore::Value* CSettingsStore::Find(const AString& section, const AString& name) const {
    auto it = m_values.find({section, name});
    return it == m_values.end() ? nullptr : &it->second;
}

bool CSettingsStore::Set(const AString& section, const AString& name, Value value) {
    m_values[{section, name}] = std::move(value);
    if (m_path.empty()) {
        m_writeError = "the store has no file";
        return false;
    }
    std::vector<uint8_t> bytes = ToBytes(m_values);
    std::string temp = m_path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            m_writeError = "cannot write " + temp;
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), m_path.c_str()) != 0) {
        m_writeError = "cannot replace " + m_path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    m_writeError.clear();
    return true;
}
