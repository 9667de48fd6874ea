// The sample host's picture program: builds a building model file into a 3D scene and writes its
// picture from the south-west as a PNG. Exit codes: 0 the picture is written, 1 the model cannot be read,
// nothing of it could be built, the picture cannot be written or the host kept references, 2 a bad command
// line.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "hosts/rebar-host/picture/BuildingPicture.h"

namespace {

const char* const Usage = "usage: rebar-picture MODEL.json [--out PICTURE.png] [--size WIDTHxHEIGHT]\n"
                          "  Builds the building of MODEL.json and writes its picture from the south-west\n"
                          "  (default out/building.png, 1280x960).\n";

// "WxH" with both sides whole numbers; false for anything else.
bool ParseSize(const std::string& Text, int32_t& Width, int32_t& Height) {
    const size_t x = Text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= Text.size()) return false;
    const std::string w = Text.substr(0, x), h = Text.substr(x + 1);
    const auto digits = [](const std::string& s) {
        return s.size() <= 5 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(w) || !digits(h)) return false;
    Width = std::stoi(w);
    Height = std::stoi(h);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string model, out = "out/building.png";
    int32_t width = 1280, height = 960;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--out" || a == "--size") && i + 1 >= argc) {
            std::fprintf(stderr, "rebar-picture: %s needs a value\n%s", a.c_str(), Usage);
            return 2;
        }
        if (a == "--out") {
            out = argv[++i];
        } else if (a == "--size") {
            if (!ParseSize(argv[++i], width, height)) {
                std::fprintf(stderr, "rebar-picture: bad size \"%s\" (want WIDTHxHEIGHT)\n", argv[i]);
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "rebar-picture: unknown option %s\n%s", a.c_str(), Usage);
            return 2;
        } else if (model.empty()) {
            model = a;
        } else {
            std::fprintf(stderr, "rebar-picture: one model file only\n%s", Usage);
            return 2;
        }
    }
    if (model.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    try {
        rebarhost::TBuildingPicture picture(model);
        if (!picture.Built()) std::fprintf(stderr, "rebar-picture: some storeys failed to build\n");
        // Elements that gave nothing to draw (that could not be built, or have no body of their own) are
        // named, so that a picture with a part missing does not pass for whole.
        const std::vector<std::string> left = picture.Scene().LeftOut();
        for (size_t i = 0; i < left.size() && i < 20; ++i)
            std::fprintf(stderr, "rebar-picture: nothing drawn for %s\n", left[i].c_str());
        if (left.size() > 20)
            std::fprintf(stderr, "rebar-picture: nothing drawn for %zu more\n", left.size() - 20);
        if (picture.Blank()) {
            // A picture of the background alone would pass for a drawing of the building.
            std::fprintf(stderr, "rebar-picture: %s: nothing of the building could be built\n",
                         model.c_str());
            picture.Close();
            return 1;
        }
        const Picture image = picture.Render(width, height);
        const std::filesystem::path dir = std::filesystem::path(out).parent_path();
        if (!dir.empty()) std::filesystem::create_directories(dir);
        WritePng(out, image);
        const std::vector<std::string> audit = picture.Close();
        for (const std::string& line : audit)
            std::fprintf(stderr, "rebar-picture: still referenced: %s\n", line.c_str());
        std::printf("%s\n", out.c_str());
        return audit.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rebar-picture: %s\n", e.what());
        return 1;
    }
}
