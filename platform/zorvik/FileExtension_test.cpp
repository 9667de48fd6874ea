// File types by code and by name: extensions, dialog texts and filters, and the type a path's extension
// gives, whatever its case, folder dots or missing extension.
#include "platform/zorvik/FileExtension.h"

#include <gtest/gtest.h>

namespace {

// The last two rows hold codes that the table does not list, 11 and 5; both lookups answer an
// empty string for them instead of failing.
TEST(FileExtension, EachCodeHasItsExtensionAndText) {
    struct Case {
        int type;
        const wchar_t *extension, *text;
    } cases[] = {
        {FileExtension::k_GIFFile, L".gif", L"GIF Image"},
        {FileExtension::k_AnimatedGIFFile, L".gif", L"Animated GIF Image"},
        {FileExtension::k_AVIFile, L".avi", L"AVI Movie"},
        {FileExtension::k_JPEGFile, L".jpg", L"JPEG Image"},
        {FileExtension::k_BMPFile, L".bmp", L"Bitmap Image"},
        {FileExtension::k_TIFFFile, L".tif", L"TIFF Image"},
        {FileExtension::k_DisplayFile, L".vdf", L"Display File"},
        {FileExtension::UnRecognized, L"", L""},
        {5, L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileExtension(c.type), AString(c.extension)) << c.type;
        EXPECT_EQ(GetFileDescriptiveString(c.type), AString(c.text)) << c.type;
    }
}

// All three calls share one filter string. The first ends with "|" so that the second pair can
// follow directly, the second leaves it out to close the list, and the unknown code 3 must leave
// the text as it was.
TEST(FileExtension, FiltersAppendOnePairPerKnownCode) {
    AString filter;
    EXPECT_TRUE(CFileUtilities::GetDefaultFilters(FileExtension::k_JPEGFile, filter, true));
    EXPECT_TRUE(CFileUtilities::GetDefaultFilters(FileExtension::k_BMPFile, filter, false));
    EXPECT_FALSE(CFileUtilities::GetDefaultFilters(3, filter, true));
    EXPECT_EQ(filter, AString(L"JPEG Image (*.jpg)|*.jpg|Bitmap Image (*.bmp)|*.bmp"));
}

// Case is ignored for the type only: "a.JPEG" gives 75 through a lower-cased copy, while
// GetExtension still answers "JPEG". The png path has an extension but no type, so it gives 11
// like the paths without an extension.
TEST(FileExtension, PathsGiveTheTypeOfTheirExtension) {
    struct Case {
        const char* path;
        int type;
        const char* extension;
    } cases[] = {
        {"/tmp/a.jpg", 75, "jpg"},
        {"/tmp/a.JPEG", 75, "JPEG"},
        {"b.Gif", 72, "Gif"},
        {"/x/c.tiff", 77, "tiff"},
        {"/x/d.tif", 77, "tif"},
        {"movie.avi", 74, "avi"},
        {"scene.vdf", 78, "vdf"},
        {"/x.y/noext", 11, ""},
        {"trailing.", 11, ""},
        {"/tmp/d\xC3\xA9j\xC3\xA0.bmp", 76, "bmp"},
        {"", 11, ""},
        {"/tmp/a.png", 11, "png"},
    };
    for (const Case& c : cases) {
        const LongFileName name(c.path);
        EXPECT_EQ(name.GetFileType(), c.type) << c.path;
        EXPECT_EQ(name.GetExtension(), c.extension) << c.path;
        EXPECT_EQ(name.GetPath(), c.path) << "kept as given";
    }
}

} // namespace
