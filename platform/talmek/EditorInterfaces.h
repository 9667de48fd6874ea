// The UI core's editor road: a factory (IFactory, IEditorFactory) that the desktop initialises once and asks
// for one editor per design; the editor (IViewDoc, IEditor) that opens, titles, lays out and closes the
// windows of the design's instances and gives the desktop its menus. The desktop owns the factories and the
// editors; operations are declared in each interface's own order.
#pragma once

#include <vector>

#include "platform/talmek/InterfaceQueriable.h"
#include "platform/win32/Com.h"
#include "platform/zorvik/AString.h"
#include "platform/zorvik/Block.h"

class CCmdTarget;
class CMenu;
class IDesign;
class IDesignInstance;
class IDesktop;
class ICircuitInstance;
class IEditor;
class IEditorFactory;
class IUpdateInfo;
class MUndoableObject;
class VantrelCommand;
class VantrelCommandContext;
struct MSG;

// The menus the desktop asks an editor or a factory for.
enum MenuType {
    k_NoMenu = 0,
    k_EditMenu = 1,
    k_ViewMenu = 2,
    k_InsertMenu = 3,
    k_ToolsMenu = 4,
    k_EditorMenu = 5,
};

class IViewDoc : public IInterfaceQueriable {
public:
    ~IViewDoc() override = default;
    // The editor's interface of a kind the desktop knows by number; kind 3 is its IEditor.
    virtual void* GetInterfaceOfKind(int kind) = 0;
    // The editor's own name, used in its window titles.
    virtual AString GetEditorName() = 0;
    // The desktop's number of the document kind.
    virtual int GetDocumentKind() const = 0;
    virtual io::ReadError Read(const io::CBlock& parent) = 0;
    virtual bool Write(io::CBlock& parent) const = 0;
    // Whether the editor holds changes the project has not saved.
    virtual bool IsModified() const = 0;
};

class IEditor : public IViewDoc {
public:
    ~IEditor() override = default;
    // Restores the windows of the instance from a layout that WriteWindowPositions wrote.
    virtual void OpenWindow(const io::CBlock_func& block, IDesignInstance* instance) = 0;
    // Brings the instance's window to the front, making one when it has none.
    virtual void OpenWindow(IDesignInstance* instance) = 0;
    virtual bool IsWindowOpen(IDesignInstance* instance) = 0;
    virtual void CloseWindow(IDesignInstance* instance) = 0;
    virtual void CloseAllWindows() = 0;
    // Appends the layout of the instance's windows to `out`.
    virtual bool WriteWindowPositions(io::CBlock_func& out, const IDesignInstance* instance) const = 0;
    virtual void SetWindowTextA(const AString& text) = 0;
    virtual void ChangeName() = 0;
    virtual IUpdateInfo* GetIUpdateInfo(IDesignInstance* instance) = 0;
    virtual bool SetWindowFocus(IDesignInstance* instance) = 0;
    // Loads the editor's menu of the type into `menu` and appends the targets its commands go to.
    virtual bool GetMenu(MenuType type, IDesignInstance* instance, CMenu& menu,
                         std::vector<CCmdTarget*>& targets) = 0;
    virtual bool GetContextMenu(MenuType type, IDesignInstance* instance, CMenu& menu,
                                std::vector<CCmdTarget*>& targets) = 0;
    virtual bool GetSupportsNonCachingGetMenu() = 0;
    virtual bool CanClose() = 0;
    virtual bool IsDesignEditor() = 0;
    virtual AString GetEditorDisplayName() = 0;
    virtual bool IsEditingInstance(IDesignInstance* instance) = 0;
    // The desktop's help context of the editor.
    virtual int GetHelpContext() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual AString GetEditorTypeName() = 0;
    virtual IEditorFactory* GetEditorFactory() const = 0;
    virtual void PlaceComponent(const AString& name) = 0;
    virtual const std::vector<MUndoableObject*>* GetSelectedObjects(IDesignInstance* instance) = 0;
    virtual void SetSelectionsAndRefresh(const std::vector<MUndoableObject*>* selected,
                                         const std::vector<MUndoableObject*>* deselected,
                                         const VantrelCommand* command) = 0;
    // Tells the editor that its design has changed.
    virtual void OnDesignChanged() = 0;
    virtual void OnInstanceAdded(IDesignInstance* instance) = 0;
    virtual void OnInstanceRemoved(IDesignInstance* instance) = 0;
    virtual CCmdTarget* GetActiveCommandTarget(IDesignInstance* instance) = 0;
    virtual bool CanCloseInstance(IDesignInstance* instance, bool prompt) = 0;
    virtual IDesignInstance* GetActiveInstance() = 0;
    virtual VantrelCommandContext* GetCommandContext(VantrelCommand* command) = 0;
    virtual void OnIdle() = 0;
    virtual bool HasUnsavedChanges() const = 0;
    virtual bool ProcessAccelerator(MSG* message) = 0;
};

// A factory of the desktop: reference counted, initialised once with the desktop, asked for its menus and
// its environment block when the desktop loads or saves a project.
class IFactory : public IUnknown {
public:
    static constexpr GUID uuid = MakeGuid("{8BC9E5C1-17F4-11D3-9591-0000C0DB3E0F}");

    virtual bool InitializeFactory(IDesktop* desktop) = 0;
    virtual void UninitializeFactory() = 0;
    // Appends the factory's menu of the type to `menus` when it has one.
    virtual bool CollectMenu(MenuType type, std::vector<CMenu*>& menus,
                             std::vector<CCmdTarget*>& targets) = 0;
    virtual bool GetMenu(MenuType type, CMenu*& menu, std::vector<CCmdTarget*>& targets) = 0;
    virtual AString GetFactoryName() = 0;
    virtual AString GetFactoryTitle() = 0;
    virtual io::ReadError ReadEnvironment(const io::CBlock& block) = 0;
    virtual bool WriteEnvironment(io::CBlock& parent) const = 0;
    virtual void ExtensionHookA(void* data) = 0;
    virtual void ExtensionHookB(void* data) = 0;

protected:
    ~IFactory() = default;
};

class IEditorFactory : public IFactory {
public:
    static constexpr GUID uuid = MakeGuid("{B5035D70-6DB5-11D4-BC6C-0010A40A9614}");

    // The editor of the design, or null.
    virtual IEditor* CreateEditor(IDesign* design) = 0;
    // Sets *object to the factory's extension object of the kind (none: null).
    virtual void GetExtensionObject(int kind, void** object) = 0;
    virtual void CreateEditorInstance(VantrelCommand* command, ICircuitInstance* instance, bool activate) = 0;
    // The name under which the factory's toolbars are kept.
    virtual AString GetToolbarOwnerName() = 0;

protected:
    ~IEditorFactory() = default;
};
