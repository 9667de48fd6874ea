/*
 * Maps file type codes to extensions and dialog texts, and path extensions back to codes, through
 * one table searched in both directions. Lookups by code stop at the first row of that code, so
 * that row has to carry the main extension and a description. Lookups by name walk the rows in
 * order, alternative spellings included, and the first match wins. An unknown code gives empty
 * text or false, an unknown extension UnRecognized.
 */
#include "platform/zorvik/FileExtension.h"

#include <cctype>

namespace {

struct TypeInfo {
    int type;
    const wchar_t* extension;
    const wchar_t* description;
};

// The first row of a type names its extension; later rows only add extensions that read as the type.
const TypeInfo kTypes[] = {
    {FileExtension::k_GIFFile, L".gif", L"GIF Image"},
    {FileExtension::k_AnimatedGIFFile, L".gif", L"Animated GIF Image"},
    {FileExtension::k_AVIFile, L".avi", L"AVI Movie"},
    {FileExtension::k_JPEGFile, L".jpg", L"JPEG Image"},
    {FileExtension::k_BMPFile, L".bmp", L"Bitmap Image"},
    {FileExtension::k_TIFFFile, L".tif", L"TIFF Image"},
    {FileExtension::k_DisplayFile, L".vdf", L"Display File"},
    {FileExtension::k_JPEGFile, L".jpeg", nullptr},
    {FileExtension::k_TIFFFile, L".tiff", nullptr},
};

const TypeInfo* Find(int type) {
    for (const TypeInfo& info : kTypes)
        if (info.type == type) return &info;
    return nullptr;
}

} // namespace

AString GetFileExtension(int type) {
    const TypeInfo* info = Find(type);
    return AString(info ? info->extension : L"");
}

AString GetFileDescriptiveString(int type) {
    const TypeInfo* info = Find(type);
    return AString(info && info->description ? info->description : L"");
}

bool CFileUtilities::GetDefaultFilters(int type, AString& filter, bool addSeparator) {
    const TypeInfo* info = Find(type);
    if (!info) return false;
    const std::wstring pattern = std::wstring(L"*") + info->extension;
    std::wstring text = filter.c_str();
    // The description is used without a null check, which holds because the first row of each type
    // has one.
    text += std::wstring(info->description) + L" (" + pattern + L")|" + pattern;
    if (addSeparator) text += L"|";
    filter = AString(text.c_str());
    return true;
}

std::string LongFileName::GetExtension() const {
    const size_t slash = m_path.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = m_path.find_last_of('.');
    // Rejects a dot that belongs to a folder (in "/x.y/noext" the dot is at 2 and the name starts
    // at 5) and a dot that ends the path.
    if (dot == std::string::npos || dot < start || dot + 1 >= m_path.size()) return {};
    return m_path.substr(dot + 1);
}

int LongFileName::GetFileType() const {
    std::string ext = GetExtension();
    if (ext.empty()) return FileExtension::UnRecognized;
    // std::tolower needs a value in the unsigned char range, and bytes of UTF-8 text may be
    // negative as plain char.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const TypeInfo& info : kTypes) {
        std::wstring known(info.extension + 1);
        if (known.size() == ext.size() && std::equal(known.begin(), known.end(), ext.begin(),
                                                     [](wchar_t a, char b) { return a == wchar_t(b); }))
            return info.type;
    }
    return FileExtension::UnRecognized;
}
