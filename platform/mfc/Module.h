// Modules of the class library. The program is one module; every extension module (a library loaded into
// it) has a record that AfxInitExtensionModule fills, and a CDynLinkLibrary of that record joins the chain
// of the module state current at the time. Run-time classes by name and resources by id are found in the
// current module and then along its chain, so a library's classes and resources are seen only after its
// CDynLinkLibrary exists. AFX_MANAGE_STATE makes another module current for a scope.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/RuntimeClass.h"
#include "platform/win32/WinTypes.h"

class CWinApp;
class CDynLinkLibrary;

struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;
    CWinApp* m_pCurrentWinApp = nullptr;
    const char* m_lpszCurrentAppName = nullptr;
    bool m_bDLL = false;
    // The key under which this module's own classes were registered.
    std::string m_moduleKey;
    // The extension modules in this module's chain, the first joined first. Owned.
    std::vector<std::unique_ptr<CDynLinkLibrary>> m_libraryList;

    AFX_MODULE_STATE();
    ~AFX_MODULE_STATE();
    AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
    AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;
};

struct AFX_EXTENSION_MODULE {
    bool bInitialized = false;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
    // The module's classes, taken when it is initialised.
    std::vector<CRuntimeClass*> m_classList;
    std::string m_moduleKey;
};

// A loaded extension module in a chain: its resources and classes are found through it.
class CDynLinkLibrary : public CObject {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    // Joins the chain of the current module state, which owns it from then on.
    CDynLinkLibrary(AFX_EXTENSION_MODULE& state, bool bSystem = false);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule = nullptr;
    HMODULE m_hResource = nullptr;
    std::vector<CRuntimeClass*> m_classList;
    bool m_bSystem = false;
};

// The module state current now (the program's unless a guard switched it).
AFX_MODULE_STATE* AfxGetModuleState();
// The program's module state.
AFX_MODULE_STATE* AfxGetAppModuleState();

// Makes a module state current for the life of the guard and puts the former one back.
class AFX_MAINTAIN_STATE {
public:
    explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* pNewState);
    ~AFX_MAINTAIN_STATE();
    AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
    AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;

private:
    AFX_MODULE_STATE* m_pPrevModuleState;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE _ctlState(p)

namespace afx {
bool InitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule, const char* moduleKey);
// How many AFX_MANAGE_STATE guards are open now.
int ManagedStateDepth();
} // namespace afx

namespace {
// Takes the classes of the module that the calling code belongs to (its AFX_MODULE_KEY). False for a null
// module handle.
[[maybe_unused]] inline bool AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule) {
    return afx::InitExtensionModule(state, hModule, AFX_MODULE_KEY);
}
} // namespace

// Leaves the chain: the module's CDynLinkLibrary objects are freed.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, bool bAll = false);

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
// The first module of the chain (the current module, then its extension modules) that has the resource;
// the current resource handle when none has it (its loader then finds nothing).
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);
