// The sample desktop's settings store: integers, strings and streamed objects under a section and a value
// name, kept in one file that every write replaces at once (written aside, then renamed over it).
//
// File form (version 1, little-endian): "FDST", 16-bit version, 32-bit entry count, then per entry the
// section and the value name (UTF-16 strings with a 32-bit unit count), a type tag and the value: int 0x01
// (32 bits), string 0x04, object 0x09 (32-bit length and the object's memory-stream bytes). Sections are
// keys: "Fieldscope\Default Attributes" is one key, never a folder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/zorvik/AString.h"

class CSettingsStore {
public:
    using Value = std::variant<int32_t, AString, std::vector<uint8_t>>;

    CSettingsStore() = default;
    // Opens the store kept in path. A file that cannot be read is set aside as path + ".corrupt" (so a later
    // write does not destroy it), the store starts empty and LoadError tells why.
    explicit CSettingsStore(std::string path);

    const Value* Find(const AString& section, const AString& name) const;
    // Stores and writes the file; false (the value kept in memory, WriteError set) when the file fails.
    bool Set(const AString& section, const AString& name, Value value);

    const std::string& LoadError() const { return m_loadError; }
    const std::string& WriteError() const { return m_writeError; }
    std::size_t size() const { return m_values.size(); }

    static std::vector<uint8_t> ToBytes(const std::map<std::pair<AString, AString>, Value>& values);
    // Throws io::CFormatError when the bytes are not a settings file of this form.
    static std::map<std::pair<AString, AString>, Value> FromBytes(const std::vector<uint8_t>& bytes);

private:
    std::string m_path;
    std::map<std::pair<AString, AString>, Value> m_values;
    std::string m_loadError;
    std::string m_writeError;
};
