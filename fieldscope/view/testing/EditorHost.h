// A host of the editor road for tests and sample programs: a project, designs and design instances that
// record what the editor tells them, a drawing-category service, a desktop with a toolbar registry and an
// application unit system, an editor and a factory of the host's kind. Every call the library makes on the
// host goes into one shared log, in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fieldscope/view/Editor3D.h"
#include "fieldscope/view/Editor3DDoc.h"
#include "fieldscope/view/Editor3DFactory.h"
#include "fieldscope/view/ViewMenus.h"
#include "fieldscope/view/testing/FakeDesktop.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/WinApp.h"
#include "platform/talmek/ToolbarService.h"
#include "platform/zorvik/Units.h"

namespace testing_view {

using CallLog = std::vector<std::string>;

// Turns an AString into the narrow text the log holds; drawing names, toolbar titles and owners
// pass through here.
inline std::string Narrow(const AString& text) {
    return text.OEM();
}

class TestProject : public IProject {
public:
    explicit TestProject(AString name) : name(std::move(name)) {}
    AString GetName() const override { return name; }
    AString name;
};

// Serves a category list set by the test and logs the requests. The log may be null, in which case
// the answers stay the same and nothing is recorded.
class TestCategoryService : public DrawingCategoryService {
public:
    explicit TestCategoryService(CallLog* log) : m_log(log) {}
    void GetCategoryNames(std::vector<AString>& out, CEditor3D*) override {
        out = names;
        if (m_log) m_log->push_back("categories");
    }
    AString GetCategoryOf(const INamedDrawing3D* drawing) override {
        // A null drawing gets an empty category instead of being dereferenced.
        return drawing ? drawing->GetCategory() : AString();
    }
    void OnVisibilityChanged(std::vector<const INamedDrawing3D*>& drawings, bool shown) override {
        if (!m_log) return;
        // One call makes one line, with the names in the order given: hiding A and B logs "hidden
        // A B", and an empty list logs the bare word.
        std::string line = shown ? "shown" : "hidden";
        for (const INamedDrawing3D* d : drawings)
            line += " " + Narrow(d->GetName());
        m_log->push_back(line);
    }
    std::vector<AString> names;

private:
    CallLog* m_log;
};

class TestDesign : public IDesign {
public:
    TestDesign(AString name, IProject* project) : name(std::move(name)), project(project) {}
    AString GetName() const override { return name; }
    // The pointer travels as void*, so the caller must cast it back to DrawingCategoryService*.
    // Other kinds get null, as does this one until a test sets the field.
    void* GetService(int kind) override { return kind == kDrawingCategoryService ? categories : nullptr; }
    // Takes ownership of the command and deletes it without running it, so a command sent to this
    // design changes nothing.
    void ExecuteCommand(VantrelCommand* command) override { delete command; }
    IProject* GetProject() override { return project; }

    AString name;
    IProject* project;
    // Not owned; the test keeps the service alive while the design can hand it out.
    DrawingCategoryService* categories = nullptr;
};

// Stands for a design instance by logging each notification after its own name, as in "I1
// activated", so several instances can share one log and still be told apart.
class TestInstance : public IDesignInstance {
public:
    TestInstance(std::string name, IDesign* design, CallLog* log)
        : name(std::move(name)), design(design), m_log(log) {}
    IDesign* GetDesign() override { return design; }
    // An instance without a design has no project either.
    IProject* GetProject() override { return design ? design->GetProject() : nullptr; }
    IDesignEditorInstance* GetDesignEditorInstance() override { return nullptr; }
    void OnEditorActivated(CEditor3D*) override { Log("activated"); }
    void OnEditorDeactivated(CEditor3D*) override { Log("deactivated"); }
    void AddContextMenuItems(CMenu* menu) override {
        Log("context menu");
        // The request is logged in any case, but an item is added only for a real menu and a
        // non-zero id, so the default id of 0 leaves the menu unchanged.
        if (menu && menuItemId) menu->AppendMenu(MF_STRING, menuItemId, "Instance item");
    }
    // Leaves the caller's values untouched; only the request is recorded.
    void GetVariableValues(VariableValues&) override { Log("variables"); }
    void StartAnimation(CEditor3D*, IAnimationSetup*, const IFieldscopeContext*) override {
        Log("start animation");
    }

    std::string name;
    IDesign* design;
    UINT menuItemId = 0;

private:
    void Log(const std::string& what) {
        if (m_log) m_log->push_back(name + " " + what);
    }
    CallLog* m_log;
};

// Logs the toolbar calls and keeps the toolbars.
class RecordingToolbars : public CToolbarRegistry {
public:
    explicit RecordingToolbars(CallLog* log) : m_log(log) {}
    bool CreateToolbar(const AString& title, const ToolBarIDs* table, const AString& owner,
                       AFX_MODULE_STATE* moduleState, int kind) override {
        // Logged before forwarding, so the entry is there even if the base class refuses, and it
        // precedes anything logged during the base call.
        if (m_log) m_log->push_back("create toolbar " + Narrow(title) + " of " + Narrow(owner));
        return CToolbarRegistry::CreateToolbar(title, table, owner, moduleState, kind);
    }
    bool RegisterToolbar(const AString& owner, const AString& title, const ToolBarIDs* table) override {
        if (m_log) m_log->push_back("register toolbar " + Narrow(title) + " of " + Narrow(owner));
        return CToolbarRegistry::RegisterToolbar(owner, title, table);
    }

private:
    CallLog* m_log;
};

// Plays both the desktop and the application that knows the unit system, so one object can be
// handed to a factory as its host.
class TestDesktop : public FakeDesktop, public IVantrelApplication {
public:
    explicit TestDesktop(CallLog* log) : toolbars(log) {}
    // Clearing offerToolbars mimics a host without a toolbar service, which lets a test follow the
    // library's path for a null service.
    ToolbarService* GetToolbarService() override { return offerToolbars ? &toolbars : nullptr; }
    UnitSystem GetUnitSystem() const override { return unitSystem; }

    RecordingToolbars toolbars;
    bool offerToolbars = true;
    UnitSystem unitSystem = kImperial;
};

class TestEditor : public CEditor3D {
public:
    TestEditor(IDesign* design, Editor3DFactory* factory, CallLog* log)
        : CEditor3D(design, factory), m_log(log) {}
    // Writes to the log while being destroyed, so the log must outlive the editor.
    ~TestEditor() override {
        if (m_log) m_log->push_back("editor deleted");
    }
    // The cast to IEditor* comes before the conversion to void* because the base may sit at
    // another address within the object. A caller must cast the result back to IEditor*.
    void* GetInterfaceOfKind(int kind) override { return kind == 3 ? static_cast<IEditor*>(this) : nullptr; }
    AString GetEditorName() override { return AString(L"Test Editor"); }
    int GetDocumentKind() const override { return 3; }
    bool IsModified() const override { return false; }
    int GetHelpContext() const override { return 0; }
    void OnDesignChanged() override {}
    void DeselectAll() override {
        if (m_log) m_log->push_back("deselect all");
        // The drawings are gathered afresh on each call, so ones added since the last call are
        // deselected too.
        std::vector<INamedDrawing3D*> all;
        GetAllDrawings(all);
        for (INamedDrawing3D* d : all)
            d->Deselect();
    }
    bool IsImportSupported() const override { return importSupported; }

    using CEditor3D::GetDocument;
    bool importSupported = false;

private:
    CallLog* m_log;
};

// Makes TestEditor objects that share its log, and lets a test choose the version numbers and the
// document, view and frame classes.
class TestFactory : public Editor3DFactory {
public:
    explicit TestFactory(CallLog* log, int version1 = 3, int version2 = 14,
                         CRuntimeClass* docClass = RUNTIME_CLASS(CEditor3DDoc),
                         CRuntimeClass* viewClass = nullptr, CRuntimeClass* frameClass = nullptr)
        : Editor3DFactory(version1, version2, docClass, viewClass, frameClass), m_log(log) {}
    ~TestFactory() override {
        if (m_log) m_log->push_back("factory deleted");
    }
    AString GetFactoryName() override { return AString(L"TestFactory"); }
    AString GetToolbarOwnerName() override {
        // Counted rather than logged, so a test can check how often the name is requested without
        // extra lines in the call log.
        ++ownerNameAsked;
        return AString(L"Test");
    }
    CEditor3D* CreateEditor3D(IDesign* design) override {
        if (m_log) m_log->push_back("create editor");
        // With makeEditors off the attempt is still logged but yields null, which imitates a
        // factory that cannot make an editor.
        return makeEditors ? new TestEditor(design, this, m_log) : nullptr;
    }
    using Editor3DFactory::AddBaseAccelerator;

    bool makeEditors = true;
    int ownerNameAsked = 0;

private:
    CallLog* m_log;
};

// What a test of an editor's windows starts from: the view menus and editor resources installed, an MDI main
// window, the test factory set up on the host and an editor of one design.
struct EditorWorkbench {
    // Empty when every step worked, else the step that failed.
    std::string StartEditor(IDesign* design) {
        // Menus and resources are installed before any window or factory exists, so they are in
        // place when the later steps run.
        InstallFieldscopeViewMenus();
        InstallEditor3DResources();
        app = std::make_unique<CWinApp>("Field test");
        main = new CMDIFrameWnd;
        if (!main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 360, 300)))
            return "the main window was not made";
        app->m_pMainWnd = main;
        factory = new TestFactory(&log);
        // The workbench holds this reference until StopEditor releases it.
        factory->AddRef();
        // The factory must be set up on the host before it is asked for an editor. If this or the
        // next step fails, the parts already made stay in place for StopEditor.
        if (!factory->InitializeFactory(&host)) return "the factory did not start";
        // The cast gives null both when no editor was made and when it is of another class, so one
        // check covers the two cases.
        editor = dynamic_cast<TestEditor*>(factory->CreateEditor(design));
        if (!editor) return "no test editor was made";
        return {};
    }
    void StopEditor() {
        // The editor goes first because it was built with a pointer to the factory. Deleting null
        // is harmless, so this also works after a failed start.
        delete editor;
        editor = nullptr;
        if (factory) factory->Release();
        factory = nullptr;
        // An MFC frame window deletes itself once its window is destroyed, so there is no delete
        // here and the pointer is just cleared.
        if (main && IsWindow(main->m_hWnd)) main->DestroyWindow();
        main = nullptr;
        app.reset();
        // Units are state shared across the program; resetting them keeps one test's unit system
        // from reaching the next.
        Units::ResetUnits();
    }

    // Declared before host, which takes its address, so the log is built first and destroyed last.
    CallLog log;
    TestDesktop host{&log};
    std::unique_ptr<CWinApp> app;
    CMDIFrameWnd* main = nullptr;
    TestFactory* factory = nullptr;
    TestEditor* editor = nullptr;
};

} // namespace testing_view
