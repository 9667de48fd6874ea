// File types by their codes, as the export and import commands name them, with the extension and the text
// that the file dialogs show for each; and a file name that knows its type from its extension. Names are
// kept as UTF-8 paths, exactly as given.
#pragma once

#include <string>

#include "platform/zorvik/AString.h"

namespace FileExtension {
enum Type : int {
    UnRecognized = 11,
    k_GIFFile = 72,
    k_AnimatedGIFFile = 73,
    k_AVIFile = 74,
    k_JPEGFile = 75,
    k_BMPFile = 76,
    k_TIFFFile = 77,
    k_DisplayFile = 78,
};
} // namespace FileExtension

// With the dot (".jpg"); empty for a code without one.
AString GetFileExtension(int type);
// What a dialog calls the type ("JPEG Image"); empty for a code without one.
AString GetFileDescriptiveString(int type);

class CFileUtilities {
public:
    // Appends "Description (*.ext)|*.ext|" for the type to the filter; with `addSeparator` false the last
    // "|" is left out. Answers false, appending nothing, for a code without an extension.
    static bool GetDefaultFilters(int type, AString& filter, bool addSeparator);
};

class LongFileName {
public:
    LongFileName() = default;
    explicit LongFileName(std::string utf8Path) : m_path(std::move(utf8Path)) {}
    const std::string& GetPath() const { return m_path; }
    // The extension from the last dot of the last path part, without the dot; empty when there is none.
    std::string GetExtension() const;
    // The type of the extension (case ignored); UnRecognized when none matches. ".gif" is a still GIF.
    int GetFileType() const;

private:
    std::string m_path;
};
