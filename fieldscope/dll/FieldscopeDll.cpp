#include "fieldscope/dll/FieldscopeDll.h"

#include "fieldscope/render/FieldscopeStrings.h"
#include "fieldscope/view/Editor3DFactory.h"
#include "fieldscope/view/LightsDlg.h"
#include "fieldscope/view/OrientationsDlg.h"
#include "fieldscope/view/ProjectionTypeDlg.h"
#include "fieldscope/view/VisibilityDlg.h"
#include "platform/vki/Error.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Wgl.h"
#include "platform/zorvik/DebugLog.h"

namespace {

// The handler the kit had before ours, put back when the library goes so that the kit never calls into
// unloaded code.
vut_ErrorHandler& PreviousHandler() {
    static vut_ErrorHandler previous = nullptr;
    return previous;
}
bool& ReporterInstalled() {
    static bool installed = false;
    return installed;
}

void UninstallVkiErrorReporter() {
    if (!ReporterInstalled()) return;
    const vut_ErrorHandler current = vut_ErrorSetHandler(nullptr);
    // A handler someone installed after ours stays.
    vut_ErrorSetHandler(current == &VkiErrorReporter ? PreviousHandler() : current);
    ReporterInstalled() = false;
    PreviousHandler() = nullptr;
}

// The library asks for a pixel format once while loading, so that the system's OpenGL driver is loaded
// before the first view needs it; the answer is not used.
void ProbePixelFormat() {
    HDC dc = CreateCompatibleDC(nullptr);
    PIXELFORMATDESCRIPTOR pfd{};
    DescribePixelFormat(dc, 1, sizeof(PIXELFORMATDESCRIPTOR), &pfd);
    if (dc) DeleteDC(dc);
}

} // namespace

AFX_EXTENSION_MODULE& FieldscopeExtensionModule() {
    static AFX_EXTENSION_MODULE module;
    return module;
}

int FieldscopeDllMain(HINSTANCE hInstance, DWORD dwReason, void*) {
    switch (dwReason) {
    case DLL_PROCESS_ATTACH:
        if (!AfxInitExtensionModule(FieldscopeExtensionModule(), hInstance)) return 0;
        // The chain owns and frees it.
        new CDynLinkLibrary(FieldscopeExtensionModule(), false);
        InstallFieldscopeParts();
        ProbePixelFormat();
        return 1;
    case DLL_PROCESS_DETACH:
        UninstallVkiErrorReporter();
        AfxTermExtensionModule(FieldscopeExtensionModule(), false);
        return 1;
    default:
        return 1;
    }
}

void InstallFieldscopeParts() {
    InstallFieldscopeStrings();
    InstallEditor3DResources();
    // Each modeless view dialog joins the view's dialog holder here.
    OrientationsDlg::Plug();
    ProjectionTypeDlg::Plug();
    CVisibilityDlg::Plug();
    CLightsDlg::Plug();
}

extern "C" void InitFieldscopeDll() {
    // Joins the chain of the module state current now, so that the caller's class library finds the
    // library's classes and resources.
    new CDynLinkLibrary(FieldscopeExtensionModule(), false);
    InstallVkiErrorReporter();
}

void InstallVkiErrorReporter() {
    VtlDebug(1, L"Fieldscope: Installing VtlDebug error reporter\n");
    const vut_ErrorHandler previous = vut_ErrorSetHandler(&VkiErrorReporter);
    if (previous != &VkiErrorReporter) PreviousHandler() = previous;
    ReporterInstalled() = true;
}

void VkiErrorReporter(const char* function, int32_t errorFlag, const char* message) {
    const AString name(function ? function : "");
    const AString error(vut_ErrorString(errorFlag));
    const AString text(message ? message : "");
    AString line;
    line.Format(L"[%s] %s : %s \n", name, error, text);
    WriteVkiErrorLine(line);
}

void WriteVkiErrorLine(const AString& line) {
    WriteDebugLog(1, line);
}
