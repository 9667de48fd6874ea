// A fresh folder for the files a printing test makes, removed with the test, and the readers that turn a
// printed PDF back into pixels (through pdftoppm) and page sizes (through pdfinfo).
#pragma once

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win32/Picture.h"

namespace win32::testing {

class PrintFolder {
public:
    PrintFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "print-XXXXXX").string();
        if (mkdtemp(pattern.data())) FPath = pattern;
    }
    ~PrintFolder() {
        std::error_code ec;
        if (!FPath.empty()) std::filesystem::remove_all(FPath, ec);
    }
    PrintFolder(const PrintFolder&) = delete;
    PrintFolder& operator=(const PrintFolder&) = delete;

    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};

// The output of a command, empty when it could not run.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 512> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

// The page sizes pdfinfo reports ("612 x 792 pts" ...), one line a page.
inline std::string PdfPageSizes(const std::string& pdf) {
    return CommandOutput("pdfinfo -f 1 -l 99 '" + pdf +
                         "' 2>/dev/null | grep '^Page.*size' | sed 's/.*size: *//'");
}

// Page `page` of a PDF rendered at `dpi`; an empty picture when it cannot be rendered.
inline Picture RenderPdfPage(const std::string& pdf, int page, int dpi) {
    const std::string stem = pdf + ".render";
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
                                " -l " + std::to_string(page) + " -singlefile -png '" + pdf + "' '" + stem +
                                "'";
    if (std::system(command.c_str()) != 0) return {};
    try {
        return ReadPng(stem + ".png");
    } catch (const PngError&) {
        return {};
    }
}

} // namespace win32::testing
