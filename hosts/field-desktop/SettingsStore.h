// The sample desktop's settings store: integers, strings and streamed objects under a section and a value
// name, kept in one file that every write replaces in full or not at all (hostfiles::ReplaceFile).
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
    // Opens the store kept in path; only a missing file is an empty store. A file that is not a settings
    // file is set aside under a name of its own (path + ".corrupt", then ".corrupt-2", ...) so a later write
    // does not destroy it; the store starts empty and LoadError tells why. A file that exists but cannot be
    // read is left where it is: LoadError tells why and every write fails rather than replace it.
    explicit CSettingsStore(std::string path);

    const Value* Find(const AString& section, const AString& name) const;
    // Stores and writes the file; false, with the store as it was and WriteError saying why, when the file
    // cannot be written.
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
    std::string m_refusal; // why writes are refused, when the file could not be read
};
