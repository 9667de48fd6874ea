// The host desktop's door into the editor framework. The host derives the factory, constructs one with its
// version numbers and its document class, hands it the desktop once (InitializeFactory) and then asks it
// for one 3D editor per design (CreateEditor). The factory owns the document template through which every
// editor window is made, the library's base accelerator table, and a command target that opens the 3D UI
// options sheet; while initialising it creates the two toolbars of the library in the desktop. Its version
// numbers travel with the project as the factory environment block.
#pragma once

#include <vector>

#include "platform/mfc/AfxMenu.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/talmek/EditorInterfaces.h"
#include "platform/talmek/ToolbarService.h"
#include "platform/zorvik/LocalVersion.h"

class CEditor3D;
class Editor3DFactory;

// The resources of the library that the factory and the editor use.
namespace editor3d_resources {
constexpr UINT kEditMenu = 4038;
constexpr UINT kEdit3DMenu = 4016;
constexpr UINT kOptionsMenu = 4022;
constexpr UINT kImportMenu = 4027;
constexpr UINT kBaseAccelerator = 4025;
} // namespace editor3d_resources

// Adds the editor's menus and the base accelerator table to the resources of the module current now.
void InstallEditor3DResources();

class IEditor3DFactory : public IEditorFactory {
protected:
    ~IEditor3DFactory() = default;
};

// Opens the 3D UI options sheet (command 41059); nothing in the library routes commands to it, the host
// does.
class CEditor3DFactoryCmdTarget : public CCmdTarget {
    DECLARE_DYNCREATE(CEditor3DFactoryCmdTarget)
public:
    CEditor3DFactoryCmdTarget() = default;
    ~CEditor3DFactoryCmdTarget() override = default;

    void SetFactory(Editor3DFactory* factory) { m_factory = factory; }
    Editor3DFactory* GetFactory() const { return m_factory; }

    afx_msg void On3DUIOptions();

protected:
    DECLARE_MESSAGE_MAP()

private:
    Editor3DFactory* m_factory = nullptr;
};

class Editor3DFactory : public IEditor3DFactory {
public:
    // The button tables of the library's toolbars, each ended by a row of zeros.
    class ToolbarHelper {
    public:
        static const ToolBarIDs* GetVisibilityToolbarButtons();
        static const ToolBarIDs* Get3DInteractionToolbarButtons();
        // The 3D table without the rotations; for hosts, the library does not use it.
        static const ToolBarIDs* Get2DInteractionToolbarButtons();
    };

    // ---- IUnknown ----
    // The factory itself for IUnknown, IFactory and IEditorFactory (with a reference); a null out pointer
    // answers E_POINTER.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    uint32_t AddRef() override;
    // The release that brings the count to 0 (or finds it there) deletes the factory.
    uint32_t Release() override;

    // ---- IFactory ----
    bool InitializeFactory(IDesktop* desktop) override;
    void UninitializeFactory() override {}
    bool CollectMenu(MenuType type, std::vector<CMenu*>& menus, std::vector<CCmdTarget*>& targets) override;
    bool GetMenu(MenuType, CMenu*&, std::vector<CCmdTarget*>&) override { return false; }
    AString GetFactoryTitle() override { return GetFactoryName(); }
    // Takes the version numbers from the block's version entry; a missing number stays as it was.
    io::ReadError ReadEnvironment(const io::CBlock& block) override;
    // Appends the block GetFactoryName() with the version entry to `parent`.
    bool WriteEnvironment(io::CBlock& parent) const override;
    void ExtensionHookA(void*) override {}
    void ExtensionHookB(void*) override {}

    // ---- IEditorFactory ----
    IEditor* CreateEditor(IDesign* design) override;
    void GetExtensionObject(int, void** object) override {
        if (object) *object = nullptr;
    }
    void CreateEditorInstance(VantrelCommand*, ICircuitInstance*, bool) override {}

    virtual ~Editor3DFactory();
    // The host's 3D editor of the design.
    virtual CEditor3D* CreateEditor3D(IDesign* design) = 0;

    CMultiDocTemplate* GetDocTemplate() const { return m_docTemplate; }
    IDesktop* GetDesktopCallbacks() const { return m_desktop; }
    HACCEL GetBaseAccelerator() const { return m_baseAccelerator; }
    const LocalVersion& GetVersion() const { return m_version; }
    CEditor3DFactoryCmdTarget& GetCmdTarget() { return m_cmdTarget; }
    uint32_t GetReferenceCount() const { return m_refCount; }
    // Accelerator table 4025 of the module chain; null (and reported) when no module has it.
    static HACCEL LoadBaseAccelerator();

    // Gives the template to the host's application, which then deletes it; otherwise the factory does.
    void HandTemplateToApplication();

protected:
    // docClass is required; a null viewClass means CEditor3DView, a null frameClass CMDIVantrelChildWnd.
    Editor3DFactory(int version1, int version2, CRuntimeClass* docClass, CRuntimeClass* viewClass = nullptr,
                    CRuntimeClass* frameClass = nullptr);
    Editor3DFactory(const Editor3DFactory&) = delete;
    Editor3DFactory& operator=(const Editor3DFactory&) = delete;

    // Replaces `table` with one that holds its entries followed by the base table's; without a base table,
    // or when the new table cannot be made, `table` stays.
    virtual void AddBaseAccelerator(HACCEL& table);

private:
    void InternalCreateToolbars();

    uint32_t m_refCount = 0;
    IDesktop* m_desktop = nullptr;
    CMultiDocTemplate* m_docTemplate = nullptr;
    bool m_templateHandedOver = false;
    LocalVersion m_version;
    CMenu m_menu;
    CEditor3DFactoryCmdTarget m_cmdTarget;
    HACCEL m_baseAccelerator = nullptr;
};
