// The sample desktop program: reads a mesh, shows it in a 3D window of the Fieldscope library it is linked
// against, plays a script of user actions, writes the window's picture and keeps the windows in a project
// file. Exit codes: 0 done, 1 the mesh, the script, the project or the picture failed, 2 a bad command line.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fieldscope/dll/FieldscopeDll.h"
#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/Orientation.h"
#include "hosts/common/SafeWrite.h"
#include "hosts/field-desktop/FieldDesktop.h"
#include "hosts/field-desktop/app/DesktopAnimation.h"
#include "hosts/field-desktop/app/DesktopObjects.h"
#include "hosts/field-desktop/app/DesktopScript.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/Capture.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Picture.h"
#include "platform/win32/Responder.h"
#include "platform/zorvik/Block.h"

// Mesa's software driver keeps its selection buffer past the end of the program; the leak checker of
// sanitizer builds is told that it is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n";
}

namespace {

const char* const kUsage =
    "usage: field-desktop MODEL.ply [--field NAME] [--view NAME] [--script FILE] [--project FILE]\n"
    "                     [--out PNG] [--size WxH] [--lit] [--camera] [--animation GIF]\n"
    "  Shows the mesh coloured by the field (default: its first) from the view (default: iso), plays the\n"
    "  script, writes the window's picture (default: out/field.png) and, with --project, reopens the\n"
    "  project file when it exists and writes it on exit. --lit shades the mesh by the lights; --camera\n"
    "  prints the picture's model-view and projection matrices. --animation plays the field growing from "
    "its\n"
    "  smallest value over 8 frames in an editor window and exports them as an animated GIF instead.\n";

struct Options {
    std::string model, field, view = "iso", script, project, out = "out/field.png", animation;
    int width = 640, height = 480;
    bool lit = false, camera = false;
};

// 0 when the options were read, otherwise the exit code.
int ReadOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool valued = a == "--field" || a == "--view" || a == "--script" || a == "--project" ||
                            a == "--out" || a == "--size" || a == "--animation";
        if (valued && i + 1 >= argc) {
            std::fprintf(stderr, "field-desktop: %s needs a value\n%s", a.c_str(), kUsage);
            return 2;
        }
        if (a == "--field") {
            o.field = argv[++i];
        } else if (a == "--view") {
            o.view = argv[++i];
        } else if (a == "--script") {
            o.script = argv[++i];
        } else if (a == "--project") {
            o.project = argv[++i];
        } else if (a == "--out") {
            o.out = argv[++i];
        } else if (a == "--animation") {
            o.animation = argv[++i];
        } else if (a == "--size") {
            const std::string size = argv[++i];
            char x = 0, rest = 0;
            if (std::sscanf(size.c_str(), "%d%c%d%c", &o.width, &x, &o.height, &rest) != 3 || x != 'x' ||
                o.width < 64 || o.height < 64 || o.width > 4096 || o.height > 4096) {
                std::fprintf(stderr, "field-desktop: --size wants WIDTHxHEIGHT, each 64 to 4096\n");
                return 2;
            }
        } else if (a == "--lit") {
            o.lit = true;
        } else if (a == "--camera") {
            o.camera = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return -1;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "field-desktop: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else if (o.model.empty()) {
            o.model = a;
        } else {
            std::fprintf(stderr, "field-desktop: one mesh file only\n%s", kUsage);
            return 2;
        }
    }
    if (o.model.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return 0;
}

// The looking direction of a view name: "iso" from the front, right and above, or one of the named
// orientations (the built-in ones and the user's).
bool ViewDirection(const std::string& name, float d[3]) {
    if (name == "iso") {
        d[0] = -1, d[1] = 1, d[2] = -1;
        return true;
    }
    const Orientation* o = Orientations::GetInstance().FindByName(AString(name));
    if (!o) return false;
    for (int k = 0; k < 3; ++k)
        d[k] = o->GetDirection()[k];
    return true;
}

constexpr const wchar_t* kProjectBlock = L"Field Desktop Project";
// The window layout of the design's instance ("Editor3d" inside) sits under this name.
constexpr const wchar_t* kInstanceEntry = L"Instance";

// The project: the factory's environment block, the editor's "Editor3D Doc Preferences" and the
// instance's window layout, replaced in full or not at all.
bool WriteProject(const std::string& path, const desktop::DesktopFactory& factory, const CEditor3D& editor,
                  const IDesignInstance& instance, std::string& error) {
    io::CBlock root{AString(kProjectBlock)};
    factory.WriteEnvironment(root);
    editor.Write(root);
    io::CBlock_func windows{AString(kInstanceEntry)};
    editor.WriteWindowPositions(windows, &instance);
    root << windows;
    const std::vector<uint8_t> bytes = root.ToBytes();
    return hostfiles::ReplaceFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool ReadProject(const std::string& path, io::CBlock& root, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": the project cannot be opened";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    try {
        root = io::CBlock::FromBytes(bytes);
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    if (root.GetName() != AString(kProjectBlock)) {
        error = path + ": not a project of the sample desktop";
        return false;
    }
    return true;
}

// Reopens what the project holds: the factory's versions, the document's preferences and the instance's
// windows. False when it holds no window of the instance.
bool Reopen(const io::CBlock& root, desktop::DesktopFactory& factory, CEditor3D& editor,
            IDesignInstance& instance) {
    io::CBlock environment{factory.GetFactoryName()};
    root >> environment;
    if (root.GetStatus()) factory.ReadEnvironment(environment);
    editor.Read(root);
    io::CBlock_func windows{AString(kInstanceEntry)};
    root >> windows;
    if (!root.GetStatus()) return false;
    editor.OpenWindow(windows, &instance);
    return editor.IsWindowOpen(&instance);
}

// The camera of the last picture, for programs that check where things were drawn: "camera", the
// model-view matrix, then the projection matrix, each column by column.
void PrintCamera(desktop::DesktopView& view) {
    float mv[16], proj[16];
    view.GetCamera(mv, proj);
    std::printf("camera");
    for (float v : mv)
        std::printf(" %.9g", double(v));
    for (float v : proj)
        std::printf(" %.9g", double(v));
    std::printf("\n");
}

bool Capture(CView* view, const std::string& path, std::string& error) {
    view->InvalidateRect(nullptr, FALSE);
    view->UpdateWindow();
    try {
        const Picture picture = win32::CaptureClient(view->m_hWnd);
        if (picture.Empty()) {
            error = "the window has no picture";
            return false;
        }
        const std::filesystem::path p(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        WritePng(path, picture);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

// The animation road: an editor window of the desktop's own factory plays the field growing and exports it.
int PlayAnimation(CFieldDesktop& host, const desktop::DesktopDesign& design, const Options& o,
                  const float direction[3]) {
    auto* main = new CMDIFrameWnd;
    main->Create(nullptr, "Field Desktop", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                 CRect(0, 0, o.width + 200, o.height + 200));
    AfxGetApp()->m_pMainWnd = main;
    const std::filesystem::path p(o.animation);
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::string error;
    bool done = false;
    {
        desktop::DesktopAnimationRoad road(&host, design.Mesh(0), design.Field(0), o.lit, 8, 8);
        done = road.Run(o.width, o.height, direction, o.animation, error) && std::filesystem::exists(p, ec);
    }
    if (IsWindow(main->m_hWnd)) main->DestroyWindow();
    AfxGetApp()->m_pMainWnd = nullptr;
    if (!done) {
        std::fprintf(stderr, "field-desktop: %s: %s\n", o.animation.c_str(),
                     error.empty() ? "the animation was not written" : error.c_str());
        return 1;
    }
    std::printf("%s\n", o.animation.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (const int code = ReadOptions(argc, argv, o)) return code < 0 ? 0 : code;

    PlyMesh mesh;
    std::string error;
    if (!ReadPly(o.model, mesh, error)) {
        std::fprintf(stderr, "field-desktop: %s\n", error.c_str());
        return 1;
    }
    std::vector<desktop::ScriptStep> steps;
    if (!o.script.empty() && !LoadScript(o.script, steps, error)) {
        std::fprintf(stderr, "field-desktop: %s\n", error.c_str());
        return 1;
    }
    desktop::DesktopDesign design;
    if (!design.AddMesh(std::filesystem::path(o.model).stem().string(), std::move(mesh), o.field, o.lit,
                        error)) {
        std::fprintf(stderr, "field-desktop: %s\n", error.c_str());
        return 1;
    }

    // Waits of the script run on the virtual clock, so every run gives the same pictures.
    win32::UseVirtualClock();
    InitFieldscopeDll();
    // Each run starts from the default settings: the settings file lives only as long as the program.
    const std::filesystem::path settings = std::filesystem::temp_directory_path() /
                                           ("field-desktop-" + std::to_string(::getpid()) + ".settings");
    int code = 0;
    {
        CFieldDesktop host(settings.string(), std::filesystem::current_path().string());
        // The named orientations come from the settings: the factory's desktop is set before they are asked.
        SetFactoryDesktop(&host);
        float direction[3];
        if (!ViewDirection(o.view, direction)) {
            std::fprintf(stderr, "field-desktop: there is no view %s\n", o.view.c_str());
            SetFactoryDesktop(nullptr);
            return 2;
        }

        CWinApp app("Field Desktop");
        if (!o.animation.empty()) {
            code = PlayAnimation(host, design, o, direction);
            SetFactoryDesktop(nullptr);
            std::error_code ec;
            std::filesystem::remove(settings, ec);
            return code;
        }
        auto* main = new CMDIFrameWnd;
        main->Create(nullptr, "Field Desktop", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                     CRect(0, 0, o.width + 200, o.height + 200));
        app.m_pMainWnd = main;

        // The editor road, as a desktop walks it: the factory, one editor for the design, the mesh's
        // drawing and key handed to it, and a window of the design's instance.
        auto* factory = new desktop::DesktopFactory;
        factory->AddRef();
        factory->InitializeFactory(&host);
        desktop::DesktopProject project(
            std::filesystem::path(o.project.empty() ? o.model : o.project).stem().string());
        desktop::MeshDesign meshDesign(std::filesystem::path(o.model).stem().string(), &project);
        desktop::MeshInstance instance(&meshDesign);
        CEditor3D* editor = factory->CreateEditor3D(&meshDesign);
        auto* ours = dynamic_cast<desktop::DesktopEditor*>(editor);
        for (const auto& drawing : design.Drawings())
            editor->AddDrawing(drawing.get(), &instance, false, k_NoView);
        for (const auto& key : design.Keys())
            editor->AddColorKey(key.get(), k_NoView);

        io::CBlock saved;
        const bool reopen = !o.project.empty() && std::filesystem::exists(o.project);
        if (reopen && !ReadProject(o.project, saved, error)) {
            std::fprintf(stderr, "field-desktop: %s\n", error.c_str());
            code = 1;
        }
        if (code == 0 && !(reopen && Reopen(saved, *factory, *editor, instance))) {
            editor->OpenWindow(&instance);
            if (desktop::DesktopView* view = ours->ViewOf(&instance)) {
                // The first window opens maximised; it is made the size that gives the view's client area
                // the picture's size.
                CFrameWnd* frame = view->GetParentFrame();
                frame->ShowWindow(SW_RESTORE);
                CRect client, outer;
                view->GetClientRect(&client);
                frame->GetWindowRect(&outer);
                frame->MoveWindow(0, 0, outer.Width() + o.width - client.Width(),
                                  outer.Height() + o.height - client.Height());
                view->SetViewDirection(direction);
                SendMessage(frame->m_hWnd, WM_COMMAND, 41005, 0);
            }
        }
        desktop::Deliver();
        desktop::DesktopView* view = ours->ViewOf(&instance);
        if (code == 0 && !view) {
            std::fprintf(stderr, "field-desktop: the 3D window could not be made\n");
            code = 1;
        }
        if (code == 0) {
            CFrameWnd* frame = view->GetParentFrame();
            desktop::ScriptPlayer player(view->m_hWnd, frame->m_hWnd,
                                         [&](const std::string& path, std::string& why) {
                                             if (!Capture(view, path, why)) return false;
                                             std::printf("%s\n", path.c_str());
                                             return true;
                                         });
            if (!player.Play(steps, error)) {
                std::fprintf(stderr, "field-desktop: %s: %s\n", o.script.c_str(), error.c_str());
                code = 1;
            }
        }
        if (code == 0) {
            if (Capture(view, o.out, error)) {
                std::printf("%s\n", o.out.c_str());
                if (o.camera) PrintCamera(*view);
            } else {
                std::fprintf(stderr, "field-desktop: %s: %s\n", o.out.c_str(), error.c_str());
                code = 1;
            }
        }
        if (code == 0 && !o.project.empty() && !WriteProject(o.project, *factory, *editor, instance, error)) {
            std::fprintf(stderr, "field-desktop: %s\n", error.c_str());
            code = 1;
        }
        delete editor;
        factory->Release();
        if (IsWindow(main->m_hWnd)) main->DestroyWindow();
        app.m_pMainWnd = nullptr;
        SetFactoryDesktop(nullptr);
    }
    std::error_code ec;
    std::filesystem::remove(settings, ec);
    return code;
}
