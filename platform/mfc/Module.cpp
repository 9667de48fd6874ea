/*
 * Keeps a table of run-time classes by module key and the chains in which classes and resources
 * are looked up. Static AFX_CLASSINIT objects fill the table, InitExtensionModule copies one key's
 * classes into a record, and a CDynLinkLibrary built from that record joins the current state's
 * chain. Lookups ask the current module first and then its chain in joining order, so the same
 * call can answer differently under another AFX_MAINTAIN_STATE guard. The record must be
 * initialised before its CDynLinkLibrary is built, because the constructor copies its handles and
 * class list.
 */
#include "platform/mfc/Module.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/win32/ModuleResources.h"
#include "platform/win32/System.h"

namespace {

struct ClassRegistry {
    std::map<std::string, std::vector<CRuntimeClass*>> ByModule;
};

// Built on first use, because static AFX_CLASSINIT objects in other source files may register
// before this file's own statics exist. It also outlives them, so their destructors can still take
// entries out.
ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

// Null means that no guard has chosen a state; AfxGetModuleState then falls back to the program's.
AFX_MODULE_STATE*& Current() {
    static AFX_MODULE_STATE* current = nullptr;
    return current;
}

int& Depth() {
    static int depth = 0;
    return depth;
}

// Compares names exactly, case included, and leaves found untouched when nothing matches.
bool Has(const std::vector<CRuntimeClass*>& list, const char* name, CRuntimeClass*& found) {
    for (CRuntimeClass* c : list)
        if (std::strcmp(c->m_lpszClassName, name) == 0) {
            found = c;
            return true;
        }
    return false;
}

} // namespace

// ---- Run-time classes ------------------------------------------------------------------------------------

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                                       nullptr};
static const AFX_CLASSINIT _init_CObject(&CObject::classCObject, "");

CRuntimeClass* CObject::GetRuntimeClass() const {
    return &CObject::classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass, const char* moduleKey)
    : m_pClass(pNewClass), m_moduleKey(moduleKey ? moduleKey : "") {
    Registry().ByModule[m_moduleKey].push_back(pNewClass);
}

// Takes the class out of the table only. Lists copied earlier by ClassesOfModule still hold the
// pointer.
AFX_CLASSINIT::~AFX_CLASSINIT() {
    auto it = Registry().ByModule.find(m_moduleKey);
    if (it == Registry().ByModule.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), m_pClass), list.end());
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// Walks the base links by address, not by name. A class counts as derived from itself: for
// CExtThing the walk tests CExtThing, then CObject, then ends at the null base.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    if (!pBaseClass) return false;
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass) return true;
    return false;
}

CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName) {
    if (!lpszClassName) return nullptr;
    AFX_MODULE_STATE* state = AfxGetModuleState();
    CRuntimeClass* found = nullptr;
    // The current module's classes are read from the table at each call, while a library's come
    // from the list copied into it, so the current module wins when both have the name.
    if (Has(afx::ClassesOfModule(state->m_moduleKey), lpszClassName, found)) return found;
    for (const auto& lib : state->m_libraryList)
        if (Has(lib->m_classList, lpszClassName, found)) return found;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(const char* lpszClassName) {
    CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

namespace afx {

// Returns a copy, empty for an unknown key; classes registered later do not appear in it.
std::vector<CRuntimeClass*> ClassesOfModule(const std::string& moduleKey) {
    auto it = Registry().ByModule.find(moduleKey);
    return it == Registry().ByModule.end() ? std::vector<CRuntimeClass*>() : it->second;
}

bool InitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule, const char* moduleKey) {
    if (!hModule) return false;
    state.hModule = hModule;
    state.hResource = hModule;
    state.m_moduleKey = moduleKey ? moduleKey : "";
    // The program's own classes stay the program's even when a library shares its key by mistake.
    state.m_classList =
        state.m_moduleKey.empty() ? std::vector<CRuntimeClass*>() : ClassesOfModule(state.m_moduleKey);
    state.bInitialized = true;
    return true;
}

int ManagedStateDepth() {
    return Depth();
}

} // namespace afx

// ---- Module states ---------------------------------------------------------------------------------------

AFX_MODULE_STATE::AFX_MODULE_STATE() = default;
// Each library's destructor searches the current and the program's chain, which may be this very
// one. Moving the vector out first gives it an empty list to search.
AFX_MODULE_STATE::~AFX_MODULE_STATE() {
    // The libraries leave the chain as they go; the chain must not be the vector being destroyed.
    auto libraries = std::move(m_libraryList);
    m_libraryList.clear();
    libraries.clear();
}

AFX_MODULE_STATE* AfxGetAppModuleState() {
    static AFX_MODULE_STATE app;
    // The handles are filled on the first call. Later calls skip this, so a resource handle set by
    // AfxSetResourceHandle is kept.
    if (!app.m_hCurrentInstanceHandle) {
        app.m_hCurrentInstanceHandle = GetModuleHandle(nullptr);
        app.m_hCurrentResourceHandle = app.m_hCurrentInstanceHandle;
    }
    return &app;
}

AFX_MODULE_STATE* AfxGetModuleState() {
    AFX_MODULE_STATE* current = Current();
    return current ? current : AfxGetAppModuleState();
}

// Saves the raw pointer, null included, so that closing the outermost guard returns to the
// fallback. A null pNewState keeps the state already in force but still counts as a level. Guards
// must close in reverse order of opening, as scopes do.
AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pNewState) : m_pPrevModuleState(Current()) {
    Current() = pNewState ? pNewState : AfxGetModuleState();
    ++Depth();
}

AFX_MAINTAIN_STATE::~AFX_MAINTAIN_STATE() {
    Current() = m_pPrevModuleState;
    --Depth();
}

// ---- Extension modules -----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CObject)

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, bool bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_classList(state.m_classList),
      m_bSystem(bSystem) {
    // The chain's unique_ptr takes ownership here, so the object must come from new.
    AfxGetModuleState()->m_libraryList.emplace_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
    // Leaves whichever chain still holds it (when deleted directly rather than by its chain).
    for (AFX_MODULE_STATE* s : {AfxGetModuleState(), AfxGetAppModuleState()}) {
        auto& list = s->m_libraryList;
        // Releasing the pointer before the erase keeps the chain from deleting an object that is
        // already being destroyed.
        for (auto& p : list)
            if (p.get() == this) p.release();
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }
}

// Matches by module handle, so several CDynLinkLibrary objects of one module go together. When the
// current state is the program's, the second pass finds nothing left.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, bool) {
    for (AFX_MODULE_STATE* s : {AfxGetModuleState(), AfxGetAppModuleState()}) {
        auto& list = s->m_libraryList;
        std::vector<std::unique_ptr<CDynLinkLibrary>> gone;
        for (auto& p : list)
            if (p && p->m_hModule == state.hModule) gone.push_back(std::move(p));
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        // Freed after the chain no longer names them.
        gone.clear();
    }
}

// ---- Resources -------------------------------------------------------------------------------------------

HINSTANCE AfxGetInstanceHandle() {
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}

HINSTANCE AfxGetResourceHandle() {
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}

// Affects the current module state alone; under a guard, the program's handle stays as it was.
void AfxSetResourceHandle(HINSTANCE hInstResource) {
    AfxGetModuleState()->m_hCurrentResourceHandle = hInstResource;
}

// Tests the current resource handle before the libraries, so a resource there hides one with the
// same name and type in a library.
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType) {
    AFX_MODULE_STATE* state = AfxGetModuleState();
    if (win32::FindModuleResource(state->m_hCurrentResourceHandle, lpszName, lpszType))
        return state->m_hCurrentResourceHandle;
    for (const auto& lib : state->m_libraryList)
        if (lib && win32::FindModuleResource(lib->m_hResource, lpszName, lpszType)) return lib->m_hResource;
    return state->m_hCurrentResourceHandle;
}
