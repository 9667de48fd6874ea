// The sample desktop's animation road: its editor factory and editor, the design with its frame generator,
// the instance that starts an animation, the frames of the growing field and the play panel.
#include "hosts/field-desktop/app/DesktopAnimation.h"

#include <algorithm>

#include "fieldscope/view/Editor3DDoc.h"
#include "fieldscope/view/Editor3DView.h"
#include "platform/talmek/ProgressMonitor.h"
#include "platform/win32/Clock.h"
#include "platform/win32/EventLoop.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Responder.h"
#include "platform/win32/Window.h"
#include "platform/zorvik/VariableValues.h"

namespace desktop {

namespace {

// Frame k: its own copy of the mesh with the field drawn toward its smallest value.
class FieldFrame : public IFrame3D {
public:
    // m_drawing is built on the frame's own m_mesh, not on the source mesh, so m_mesh has to stay
    // declared before it.
    FieldFrame(const PlyMesh& mesh, int field, const FieldKey& key, bool lit, double share)
        : m_mesh(mesh), m_drawing("frame", m_mesh, field, key, lit) {
        std::vector<float>& values = m_mesh.fields[size_t(field)];
        float min, max;
        mesh.FieldRange(field, min, max);
        // Only the distance from the minimum shrinks. With a range of 40 to 90 and a share of 0.5,
        // a value of 80 becomes 60 and the frame's range becomes 40 to 65.
        for (float& v : values)
            v = min + (v - min) * float(share);
        m_mesh.FieldRange(field, m_min, m_max);
    }
    void DrawFrame(IDraw3DDevice* device, const IFieldscopeContext* context, bool opaquePass) override {
        m_drawing.Draw3D(device, context, opaquePass);
    }
    // The private destructor means a frame can only be made with new and ended here; nobody may
    // touch it after this call.
    void Discard() override { delete this; }
    // The value range is that of the scaled field, while the box is the same for every frame,
    // since the positions are not changed.
    void Fill(CFrame3DData& record) const {
        record.m_valueMin = m_min;
        record.m_valueMax = m_max;
        m_mesh.Extent(record.m_boxMin, record.m_boxMax);
    }

private:
    ~FieldFrame() override = default;
    PlyMesh m_mesh;
    MeshDrawing m_drawing;
    float m_min = 0, m_max = 0;
};

class AnimationProject : public IProject {
public:
    AString GetName() const override { return AString(L"Sample project"); }
};

// Holds the mesh and the key by reference, so both must outlive the generator; Parts sees to this
// for the key by declaring it earlier.
class DesktopFrameGenerator : public FrameGenerator {
public:
    DesktopFrameGenerator(const PlyMesh& mesh, int field, const FieldKey& key, bool lit)
        : m_mesh(mesh), m_field(field), m_key(key), m_lit(lit) {}
    bool GenerateFrames(IDesignInstance*, IAnimationSetup* setup,
                        const std::vector<std::vector<INamedDrawing3D*>>&, CDrawingFramesMap& records,
                        CProgressMonitor& progress) override {
        // Without a setup there are no shares, so the loop below makes no frames and the call
        // still succeeds.
        const std::vector<double> shares = setup ? setup->GetFrameValues() : std::vector<double>();
        unsigned count = 0;
        for (const auto& [drawing, frames] : records)
            count += unsigned(frames.size());
        progress.SetCount(count);
        for (auto& [drawing, frames] : records)
            for (size_t k = 0; k < frames.size() && k < shares.size(); ++k) {
                // Record k gets the field at share k. The frame is attached to its record before
                // the progress step, so that one made just before a cancel is still reachable
                // through the map.
                auto* frame = new FieldFrame(m_mesh, m_field, m_key, m_lit, shares[k]);
                frame->Fill(*frames[k]);
                frames[k]->m_frame = frame;
                if (!progress.Step()) return false;
            }
        return true;
    }

private:
    const PlyMesh& m_mesh;
    int m_field;
    const FieldKey& m_key;
    bool m_lit;
};

class DesktopEditorDesign : public IDesign {
public:
    DesktopEditorDesign(IProject* project, FrameGenerator* generator)
        : m_project(project), m_generator(generator) {}
    AString GetName() const override { return AString(L"Field"); }
    // The pointer leaves as void*, so the caller must cast it back to exactly FrameGenerator*.
    void* GetService(int kind) override { return kind == kFrameGeneratorService ? m_generator : nullptr; }
    // Takes ownership: the command is deleted without being run, and the caller must not use it
    // afterwards.
    void ExecuteCommand(VantrelCommand* command) override { delete command; }
    IProject* GetProject() override { return m_project; }

private:
    IProject* m_project;
    FrameGenerator* m_generator;
};

// Starting an animation is the host's: bind the window to the setup and the panel, make the frames.
class DesktopInstance : public IDesignInstance {
public:
    DesktopInstance(IDesign* design, DesktopPlayPanel* panel) : m_design(design), m_panel(panel) {}
    IDesign* GetDesign() override { return m_design; }
    IProject* GetProject() override { return m_design->GetProject(); }
    IDesignEditorInstance* GetDesignEditorInstance() override { return nullptr; }
    void OnEditorActivated(CEditor3D*) override {}
    void OnEditorDeactivated(CEditor3D*) override {}
    void AddContextMenuItems(CMenu*) override {}
    void GetVariableValues(VariableValues& values) override { values.SetValue(L"time", 0); }
    // Returns nothing, so the outcome is left in handle and framesMade for Run to read. A handle
    // of 0 counts as failure, and then no frames are asked for.
    void StartAnimation(CEditor3D* editor, IAnimationSetup* animation, const IFieldscopeContext*) override {
        handle = editor->BeginAnimation(animation, m_panel, 0);
        m_panel->Bind(editor, handle);
        framesMade = handle != 0 && editor->CreateAllFrames(handle);
    }
    long handle = 0;
    bool framesMade = false;

private:
    IDesign* m_design;
    DesktopPlayPanel* m_panel;
};

// The using-declaration makes GetDocument public here, because Run reaches the view through it
// from outside the class.
class AnimationEditor : public CEditor3D {
public:
    AnimationEditor(IDesign* design, Editor3DFactory* factory) : CEditor3D(design, factory) {}
    // The cast to IEditor* comes before the conversion to void*, as the address of a base can
    // differ from that of the object; the caller must cast back to IEditor*.
    void* GetInterfaceOfKind(int kind) override { return kind == 3 ? static_cast<IEditor*>(this) : nullptr; }
    AString GetEditorName() override { return AString(L"Field Editor"); }
    int GetDocumentKind() const override { return 3; }
    bool IsModified() const override { return false; }
    int GetHelpContext() const override { return 0; }
    void OnDesignChanged() override {}
    void DeselectAll() override {}
    using CEditor3D::GetDocument;
};

class DesktopEditorFactory : public Editor3DFactory {
public:
    DesktopEditorFactory() : Editor3DFactory(1, 0, RUNTIME_CLASS(CEditor3DDoc), nullptr, nullptr) {}
    AString GetFactoryName() override { return AString(L"FieldDesktop"); }
    AString GetToolbarOwnerName() override { return AString(L"Field"); }
    CEditor3D* CreateEditor3D(IDesign* design) override { return new AnimationEditor(design, this); }
};

} // namespace

// Shares run from 1/frames up to 1, never 0: four frames give 0.25, 0.5, 0.75 and 1, so the last
// one shows the whole field.
FieldAnimation::FieldAnimation(int frames) {
    for (int k = 0; k < frames; ++k)
        m_values.push_back(double(k + 1) / double(frames));
}

namespace {
// A timer callback without a window gets no pointer of the caller's, so the tick is passed to
// PlayOnce through this flag.
bool g_ticked = false;
void OnTick(HWND, UINT, UINT_PTR, DWORD) {
    g_ticked = true;
}
} // namespace

// Needs Bind first. Each frame is drawn and then held until a tick; a failed refresh ends the
// loop, and the result tells whether all frames were drawn.
bool DesktopPlayPanel::PlayOnce() {
    if (!m_editor || !m_view) return false;
    // One frame a tick of the window system's timer, on its clock.
    const UINT interval = UINT(std::max(1.0, 1000.0 / m_rate));
    // The interval is in milliseconds and at least 1: a rate of 25 gives 40. With no window the
    // system picks the timer's id, and 0 means there is no timer, so no frame is played.
    const UINT_PTR timer = SetTimer(nullptr, 0, interval, &OnTick);
    bool ok = timer != 0;
    for (m_index = 0; m_index < m_frames && ok; ++m_index) {
        ok = m_editor->RefreshAnimation(m_view, m_index);
        // Cleared after the refresh, so a tick handled while drawing does not cut short the time
        // this frame is shown.
        g_ticked = false;
        win32::SpinUntil([] { return g_ticked; }, {"play panel", {}});
    }
    if (timer) KillTimer(nullptr, timer);
    // A later RefreshFrame then draws the first frame rather than an index past the last.
    m_index = 0;
    return ok;
}

void DesktopPlayPanel::RefreshFrame() {
    if (m_editor && m_view) m_editor->RefreshAnimation(m_view, m_index);
}

// Members are built in the order of their declarations, and later ones take the addresses of or
// references to earlier ones: the drawing uses the key and the animation, the design the project
// and the generator, the instance the design and the panel. Keep that order when adding a member.
struct DesktopAnimationRoad::Parts {
    Parts(const PlyMesh& m, int f, bool lit, int frames, double rate)
        : mesh(m), field(f), animation(frames), key(Key(m, f)),
          drawing(m.fieldNames[size_t(f)] + " over time", mesh, f, key, lit, &animation),
          generator(mesh, f, key, lit), design(&project, &generator), panel(frames, rate),
          instance(&design, &panel) {
        key.AddDrawing(&drawing);
    }
    // The range is that of the unscaled field, and all frames share this key: a frame whose values
    // reach 65 in a key of 40 to 90 uses only its lower half.
    static FieldKey Key(const PlyMesh& m, int f) {
        float min, max;
        m.FieldRange(f, min, max);
        return FieldKey(m.fieldNames[size_t(f)], min, max);
    }
    // A reference to the caller's mesh, which must live as long as the road.
    const PlyMesh& mesh;
    int field;
    FieldAnimation animation;
    FieldKey key;
    AnimatedMeshDrawing drawing;
    DesktopFrameGenerator generator;
    AnimationProject project;
    DesktopEditorDesign design;
    DesktopPlayPanel panel;
    DesktopInstance instance;
    // Parts does not free these two pointers; the road's destructor does, in the order they need.
    DesktopEditorFactory* factory = nullptr;
    AnimationEditor* editor = nullptr;
};

DesktopAnimationRoad::DesktopAnimationRoad(IDesktop* desktop, const PlyMesh& mesh, int field, bool lit,
                                           int frames, double rate)
    : m_parts(std::make_unique<Parts>(mesh, field, lit, frames, rate)) {
    InstallEditor3DResources();
    m_parts->factory = new DesktopEditorFactory;
    m_parts->factory->AddRef();
    m_parts->factory->InitializeFactory(desktop);
    // A null editor is not reported here but by Run, through its error text.
    m_parts->editor = dynamic_cast<AnimationEditor*>(m_parts->factory->CreateEditor(&m_parts->design));
}

DesktopAnimationRoad::~DesktopAnimationRoad() {
    // The editor goes while the factory, design, drawing and key it was given still exist; m_parts
    // itself is destroyed only after this body.
    delete m_parts->editor; // closes its windows first
    if (m_parts->factory) m_parts->factory->Release();
}

// The error string must be empty on entry, since any text in it after the export is taken as a
// failure.
bool DesktopAnimationRoad::Run(int width, int height, const float direction[3], const std::string& gif,
                               std::string& error) {
    AnimationEditor* editor = m_parts->editor;
    if (!editor) {
        error = "the editor could not be made";
        return false;
    }
    editor->AddDrawing(&m_parts->drawing, &m_parts->instance, true, k_AllViews);
    editor->AddColorKey(&m_parts->key, k_AllViews);
    editor->OpenWindow(&m_parts->instance);
    CEditor3DView* view = editor->GetDocument()->GetActiveEditor3DView();
    if (!view) {
        error = "the animation's window could not be made";
        return false;
    }
    CFrameWnd* frame = view->GetParentFrame();
    // A maximised window is restored first, so that the sizes measured below are those of a normal
    // window.
    if (frame && frame->IsZoomed()) frame->ShowWindow(SW_RESTORE);
    CRect client, outer;
    view->GetClientRect(&client);
    if (frame) {
        frame->GetWindowRect(&outer);
        // Adds the borders to the wanted view size: an outer width of 820 around a client width of
        // 800 needs 660 for a view 640 wide.
        frame->MoveWindow(0, 0, outer.Width() + width - client.Width(),
                          outer.Height() + height - client.Height());
    }
    float d[3] = {direction[0], direction[1], direction[2]};
    view->SetViewDirection(d);
    // The user's part: the animate command, then the export with the file named and the options kept.
    SendMessage(view->m_hWnd, WM_COMMAND, 41006, 0);
    // SendMessage returns only after the command has been handled, so framesMade is already
    // settled.
    if (!m_parts->instance.framesMade) {
        error = "the animation's frames could not be made";
        return false;
    }
    SendMessage(view->m_hWnd, WM_COMMAND, 41005, 0); // fit every frame
    if (!m_parts->panel.PlayOnce()) {
        error = "the animation could not be played";
        return false;
    }
    win32::Responder& responder = win32::GetResponder();
    // An error box of the export is read as the failure it tells of.
    auto fallback = responder.Fallback;
    // Only message boxes are answered, with OK so that the export can return; for other waits the
    // handler gives no answer. It writes through a reference to the caller's error, which is why
    // the earlier handler must be back before Run returns.
    responder.Fallback = [&error](const win32::WaitRequest& request) -> std::optional<win32::Answer> {
        if (request.Kind != win32::WaitKind::MessageBox) return std::nullopt;
        error = request.Text;
        win32::Answer answer;
        answer.Result = IDOK;
        return answer;
    };
    // The answers are set up before the export starts, because it opens its dialogs inside the
    // call and does not return until they are closed.
    responder.AnswerDialog(IDOK, gif, {}, "Export File");
    responder.DriveModal(
        [] {
            if (HWND options = FindWindow(nullptr, "Animation Options"))
                SendMessage(options, WM_COMMAND, IDOK, 0);
        },
        "Animation Options");
    editor->OnExportAnimation(m_parts->instance.handle);
    editor->EndAnimation(m_parts->instance.handle);
    responder.Fallback = fallback;
    if (!error.empty()) return false;
    // An answer still pending means that an expected dialog never appeared. The rest are cleared
    // so that they do not answer some later dialog.
    if (responder.Pending() != 0) {
        error = "the export did not ask what it should: " + responder.DescribePending();
        responder.Clear();
        return false;
    }
    return true;
}

} // namespace desktop
