// The sample host program: loads the viewer library as a host program does, opens the viewer on a
// building model file and plays a script in it. Exit codes: 0 the viewer ran the script and every host
// reference came back, 1 the model, the library or the script failed, 2 a bad command line.
#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "hosts/rebar-host/RebarHost.h"
#include "hosts/rebar-host/runner/HostScript.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win32/Picture.h"
#include "platform/win32/Responder.h"
#include "rebarscope/viewer/Execute3D.h"

// Mesa's software driver keeps its selection buffer past the end of the program; the leak checker of
// sanitizer builds is told that it is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n";
}

namespace {

const char* const Usage =
    "usage: rebar-host MODEL.json [--script FILE] [--out FOLDER] [--library PATH]\n"
    "  Opens the viewer on the building of MODEL.json and plays the script (default: close at once).\n"
    "  Pictures go below FOLDER (default out); prints are saved as print.png there.\n";

struct TPrintSink {
    std::string Folder;
    int Count = 0;
    std::string Error;
};

// Saves each print the viewer hands over; the bitmap is the viewer's and lives only for the call.
void SavePrint(void* Data, vcl::TBitmap* Bitmap) {
    auto* sink = static_cast<TPrintSink*>(Data);
    try {
        Picture picture(Bitmap->Width(), Bitmap->Height());
        for (int32_t y = 0; y < picture.Height; ++y) {
            const uint32_t* row = Bitmap->ScanLine(y);
            for (int32_t x = 0; x < picture.Width; ++x)
                picture.SetPixel(x, y, row[x]);
        }
        const std::string name =
            sink->Count == 0 ? "print.png" : "print-" + std::to_string(sink->Count) + ".png";
        std::filesystem::create_directories(sink->Folder);
        WritePng((std::filesystem::path(sink->Folder) / name).string(), picture);
        ++sink->Count;
    } catch (const std::exception& e) {
        sink->Error = e.what();
    }
}

// The library beside the program first, then the one the build made.
std::string DefaultLibrary() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = self.parent_path() / "librebarscope.so";
        if (std::filesystem::exists(beside, ec)) return beside.string();
    }
    return REBARSCOPE_LIBRARY;
}

} // namespace

int main(int argc, char** argv) {
    std::string model, script, out = "out", library = DefaultLibrary();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--script" || a == "--out" || a == "--library") && i + 1 >= argc) {
            std::fprintf(stderr, "rebar-host: %s needs a value\n%s", a.c_str(), Usage);
            return 2;
        }
        if (a == "--script") {
            script = argv[++i];
        } else if (a == "--out") {
            out = argv[++i];
        } else if (a == "--library") {
            library = argv[++i];
        } else if (a == "--help" || a == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "rebar-host: unknown option %s\n%s", a.c_str(), Usage);
            return 2;
        } else if (model.empty()) {
            model = a;
        } else {
            std::fprintf(stderr, "rebar-host: one model file only\n%s", Usage);
            return 2;
        }
    }
    if (model.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    try {
        const std::vector<rebarhost::TScriptStep> steps =
            script.empty() ? std::vector<rebarhost::TScriptStep>{} : rebarhost::LoadScript(script);
        void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            std::fprintf(stderr, "rebar-host: %s\n", dlerror());
            return 1;
        }
        auto execute = reinterpret_cast<rebarscope::TExecute3D>(dlsym(lib, "Execute3D"));
        if (!execute) {
            std::fprintf(stderr, "rebar-host: %s has no Execute3D\n", library.c_str());
            return 1;
        }
        std::unique_ptr<rebarhost::TRebarHost> host = rebarhost::TRebarHost::Load(model);
        TPrintSink sink;
        sink.Folder = out;
        rebarscope::TPrintEvent onPrint{&SavePrint, &sink};
        rebarhost::TScriptRunner runner(out);
        // Script texts, this caption among them, are UTF-8.
        runner.Drive(steps, "三维显示");
        const bool result = execute(vcl::Application->Handle(), host->BaseEnts().get(),
                                    host->BaseEdos().get(), host->FloorEnts().get(), host->FloorEdos().get(),
                                    host->Floors().get(), host->ProjDataSvr().get(), host->SysDataSvr().get(),
                                    host->UserDataSvr().get(), 0, host->EntGroupDicts().get(), 0, onPrint);
        const std::vector<std::string> audit = host->Teardown();
        host.reset();
        for (const std::string& line : audit)
            std::fprintf(stderr, "rebar-host: still referenced: %s\n", line.c_str());
        for (const std::string& path : runner.Written())
            std::printf("%s\n", path.c_str());
        std::printf("Execute3D: %s\n", result ? "True" : "False");
        if (!runner.Error().empty()) std::fprintf(stderr, "rebar-host: script: %s\n", runner.Error().c_str());
        if (!sink.Error.empty()) std::fprintf(stderr, "rebar-host: print: %s\n", sink.Error.c_str());
        if (win32::GetResponder().Pending() > 0)
            std::fprintf(stderr, "rebar-host: the viewer never asked for: %s\n",
                         win32::GetResponder().DescribePending().c_str());
        // The library stays loaded: its objects' last references may sit in the window system's tables.
        return audit.empty() && runner.Error().empty() && sink.Error.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rebar-host: %s\n", e.what());
        return 1;
    }
}
