/*
 * Builds what the host needs to open 3D editors: a document template, a base accelerator table and
 * two toolbars. InstallEditor3DResources has to run before a factory is constructed, because the
 * constructor loads the accelerator table from those resources. InitializeFactory then passes the
 * desktop to the units, the shared holder and the defaults, and creates the toolbars through that
 * holder. CreateEditor wraps the host's CreateEditor3D and restores the view attributes before the
 * editor is handed out. The destructor frees what the constructor made, apart from a template that
 * the application has taken over.
 */
#include "fieldscope/view/Editor3DFactory.h"

#include <vector>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/HostDesktop.h"
#include "fieldscope/view/Editor3D.h"
#include "fieldscope/view/Editor3DDoc.h"
#include "fieldscope/view/Editor3DView.h"
#include "platform/mfc/Module.h"
#include "platform/mfc/WinApp.h"
#include "platform/talmek/VantrelView.h"
#include "platform/win32/ModuleResources.h"
#include "platform/win32/WinUser.h"
#include "platform/zorvik/Assert.h"
#include "platform/zorvik/Units.h"

IMPLEMENT_DYNCREATE(CEditor3DFactoryCmdTarget, CCmdTarget)

BEGIN_MESSAGE_MAP(CEditor3DFactoryCmdTarget, CCmdTarget)
ON_COMMAND(41059, On3DUIOptions)
END_MESSAGE_MAP()

namespace {
constexpr const char* kSource = "Editor3DFactory";
constexpr int kButton = 4;

// The tables are handed out as bare pointers without a length, so kEnd must stay the last row of
// each. Separators are rows too: the 3D table has 9 buttons and 2 separators, 11 rows before the
// end.
constexpr ToolBarIDs kSeparator{-1, -1, kButton, 0};
constexpr ToolBarIDs kEnd{0, 0, 0, 0};

const ToolBarIDs kVisibilityButtons[] = {{41054, 4035, kButton, 0}, kSeparator, {41072, 4043, kButton, 0},
                                         {41071, 4050, kButton, 0}, kSeparator, {41082, 4045, kButton, 0},
                                         {41083, 4051, kButton, 0}, kEnd};

const ToolBarIDs k3DInteractionButtons[] = {
    {41002, 4029, kButton, 0}, {41001, 4030, kButton, 0}, {41081, 4037, kButton, 0},
    {41080, 4038, kButton, 0}, {41003, 4031, kButton, 0}, kSeparator,
    {41013, 4032, kButton, 0}, {41014, 4033, kButton, 0}, kSeparator,
    {41005, 4034, kButton, 0}, {41076, 4036, kButton, 0}, kEnd};

const ToolBarIDs k2DInteractionButtons[] = {{41002, 4029, kButton, 0}, {41003, 4031, kButton, 0}, kSeparator,
                                            {41013, 4032, kButton, 0}, {41014, 4033, kButton, 0}, kSeparator,
                                            {41005, 4034, kButton, 0}, {41076, 4036, kButton, 0}, kEnd};

using win32::MenuTemplateItem;
MenuTemplateItem Command(UINT id, const wchar_t* text) {
    return {MF_STRING, id, text, {}};
}
MenuTemplateItem Popup(const wchar_t* text, std::vector<MenuTemplateItem> items) {
    return {MF_POPUP, 0, text, std::move(items)};
}
} // namespace

void InstallEditor3DResources() {
    using namespace editor3d_resources;
    // Entries are assigned by id in the current module's resources, so a second call replaces them
    // instead of adding duplicates.
    win32::ModuleResources& resources = win32::Resources(AfxGetResourceHandle());
    resources.Menus[kEditMenu] = {Popup(L"&Edit", {Command(41062, L"&Copy Image")})};
    resources.Menus[kEdit3DMenu] = {Popup(L"Edit&3D", {Command(41061, L"&Export...")})};
    resources.Menus[kImportMenu] = {Popup(L"Edit", {Command(41063, L"&Import...")})};
    resources.Menus[kOptionsMenu] = {Popup(L"&Options", {Command(41059, L"3D UI Options...")})};
    // FVIRTKEY makes the key field a virtual-key code, which for a letter equals its uppercase
    // character, hence WORD('D') and not 'd'.
    constexpr BYTE virtKey = FVIRTKEY | FNOINVERT;
    resources.Accelerators[kBaseAccelerator] = {{virtKey, WORD(VK_ESCAPE), 41077},
                                                {virtKey | FCONTROL, WORD('D'), 41005},
                                                {virtKey | FCONTROL, WORD('E'), 41084},
                                                {virtKey | FCONTROL, WORD('F'), 41085},
                                                {virtKey | FCONTROL, WORD('H'), 41072}};
}

// ---- Toolbar tables

const ToolBarIDs* Editor3DFactory::ToolbarHelper::GetVisibilityToolbarButtons() {
    return kVisibilityButtons;
}
const ToolBarIDs* Editor3DFactory::ToolbarHelper::Get3DInteractionToolbarButtons() {
    return k3DInteractionButtons;
}
const ToolBarIDs* Editor3DFactory::ToolbarHelper::Get2DInteractionToolbarButtons() {
    return k2DInteractionButtons;
}

// ---- Life

Editor3DFactory::Editor3DFactory(int version1, int version2, CRuntimeClass* pDocClass,
                                 CRuntimeClass* viewClass, CRuntimeClass* frameClass)
    : m_version(version1, version2) {
    // The assertion reports a null document class but does not stop construction; the template is
    // then made with the null class.
    CORE_ASSERT_IN(kSource, pDocClass);
    if (!viewClass) viewClass = RUNTIME_CLASS(CEditor3DView);
    if (!frameClass) frameClass = RUNTIME_CLASS(CMDIVantrelChildWnd);
    m_docTemplate = new CEditor3DDocTemplate(1, pDocClass, frameClass, viewClass);
    m_baseAccelerator = LoadBaseAccelerator();
    m_cmdTarget.SetFactory(this);
}

Editor3DFactory::~Editor3DFactory() {
    // Documents return this same handle from GetDefaultAccelerator, so it must not be used once
    // the factory is gone.
    if (m_baseAccelerator) DestroyAcceleratorTable(m_baseAccelerator);
    m_baseAccelerator = nullptr;
    m_cmdTarget.SetFactory(nullptr);
    if (m_menu.m_hMenu) m_menu.DestroyMenu();
    // Nobody else frees the template unless the host's application took it over.
    if (!m_templateHandedOver) delete m_docTemplate;
    m_docTemplate = nullptr;
}

void Editor3DFactory::HandTemplateToApplication() {
    CWinApp* app = AfxGetApp();
    // Ownership moves once; the flag keeps a second call from registering the same template again.
    // Without an application it stays false, and the destructor deletes the template.
    if (!app || !m_docTemplate || m_templateHandedOver) return;
    app->AddDocTemplate(m_docTemplate);
    m_templateHandedOver = true;
}

HACCEL Editor3DFactory::LoadBaseAccelerator() {
    LPCSTR name = MAKEINTRESOURCE(editor3d_resources::kBaseAccelerator);
    HINSTANCE hInst = AfxFindResourceHandle(name, RT_ACCELERATOR);
    // AfxFindResourceHandle falls back to a default module when no module has the resource, so a
    // non-null handle proves nothing and the table is looked up again in that module.
    const bool found = hInst && win32::FindModuleResource(hInst, name, RT_ACCELERATOR);
    if (!found) hInst = nullptr;
    CORE_ASSERT_IN(kSource, hInst);
    return hInst ? LoadAccelerators(hInst, name) : nullptr;
}

// ---- IUnknown

HRESULT Editor3DFactory::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IUnknown::uuid || iid == IEditorFactory::uuid || iid == IFactory::uuid) {
        *object = static_cast<IEditor3DFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

uint32_t Editor3DFactory::AddRef() {
    return ++m_refCount;
}

uint32_t Editor3DFactory::Release() {
    // The host's creation reference is not counted: a release at 0 is the final one, not a wrap-around.
    if (m_refCount > 1) return --m_refCount;
    m_refCount = 0;
    // No member may be touched after this, so the answer is a literal 0.
    delete this;
    return 0;
}

// ---- IFactory

bool Editor3DFactory::InitializeFactory(IDesktop* desktop) {
    m_desktop = desktop;
    // dynamic_cast turns a null desktop into a null application, so the units are initialised even
    // without a desktop.
    Units::InitializeUnits(dynamic_cast<IVantrelApplication*>(desktop));
    // This must come before InternalCreateToolbars, which takes the desktop from the shared holder
    // and not from m_desktop.
    SetFactoryDesktop(desktop);
    CFieldscopeDefaults::GetDefaults().Initialize(desktop);
    InternalCreateToolbars();
    return true;
}

void Editor3DFactory::InternalCreateToolbars() {
    IDesktop* desktop = GetFactoryDesktop();
    if (!desktop) return;
    ToolbarService* service = desktop->GetToolbarService();
    if (!service) return;
    AFX_MODULE_STATE* state = AfxGetModuleState();
    // With the owner name "Test" the title becomes "Test View Interaction". The same title is used
    // to create and to register the toolbar.
    const AString title1 = GetToolbarOwnerName() + L" View Interaction";
    service->CreateToolbar(title1, ToolbarHelper::Get3DInteractionToolbarButtons(), GetToolbarOwnerName(),
                           state, 1);
    service->RegisterToolbar(GetToolbarOwnerName(), title1, ToolbarHelper::Get3DInteractionToolbarButtons());
    const AString title2 = GetToolbarOwnerName() + L" Visibility Interaction";
    service->CreateToolbar(title2, ToolbarHelper::GetVisibilityToolbarButtons(), GetToolbarOwnerName(), state,
                           1);
    service->RegisterToolbar(GetToolbarOwnerName(), title2, ToolbarHelper::GetVisibilityToolbarButtons());
}

bool Editor3DFactory::CollectMenu(MenuType type, std::vector<CMenu*>& menus,
                                  std::vector<CCmdTarget*>& targets) {
    CMenu* menu = nullptr;
    const bool answer = GetMenu(type, menu, targets);
    // The menu is added only on a true answer, so a refusing GetMenu never puts a null pointer in
    // the list.
    if (answer) menus.push_back(menu);
    return answer;
}

io::ReadError Editor3DFactory::ReadEnvironment(const io::CBlock& block) {
    m_version.ReadFrom(block);
    return io::eReadOK;
}

bool Editor3DFactory::WriteEnvironment(io::CBlock& parent) const {
    // GetFactoryName is not const, although this method is; the cast bridges the two.
    io::CBlock block(const_cast<Editor3DFactory*>(this)->GetFactoryName());
    block << m_version.ToEntry();
    parent << block;
    return true;
}

// ---- IEditorFactory

IEditor* Editor3DFactory::CreateEditor(IDesign* design) {
    CEditor3D* editor = CreateEditor3D(design);
    if (!editor) return nullptr;
    editor->RestoreViewAttribsFromRegistry();
    // The static_cast checks nothing at run time: kind 3 has to answer a pointer that really is
    // the editor's IEditor.
    return static_cast<IEditor*>(editor->GetInterfaceOfKind(3));
}

void Editor3DFactory::AddBaseAccelerator(HACCEL& table) {
    if (!m_baseAccelerator) return;
    // With a null destination CopyAcceleratorTable copies nothing and returns the number of
    // entries. A host table of 3 and a base table of 5 give 8 entries, the base ones starting at
    // index 3.
    const int own = table ? CopyAcceleratorTable(table, nullptr, 0) : 0;
    const int base = CopyAcceleratorTable(m_baseAccelerator, nullptr, 0);
    std::vector<ACCEL> entries(size_t(own + base));
    if (own > 0) CopyAcceleratorTable(table, entries.data(), own);
    if (base > 0) CopyAcceleratorTable(m_baseAccelerator, entries.data() + own, base);
    HACCEL merged = CreateAcceleratorTable(entries.data(), int(entries.size()));
    if (!merged) return;
    // The old table is destroyed only after the merged one exists, so a failure above leaves the
    // caller's handle valid. After success, other copies of the old handle are dead.
    if (table) DestroyAcceleratorTable(table);
    table = merged;
}
