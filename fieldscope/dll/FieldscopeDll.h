// What runs when the Fieldscope library is loaded and unloaded, and the start-up call a host makes after
// loading it. The entry routine joins the library to the class library's chain of extension modules; the
// start-up call joins it to the caller's chain as well and routes the graphics kit's errors into the debug
// log.
#pragma once

#include <cstdint>

#include "platform/mfc/Module.h"
#include "platform/win32/WinTypes.h"
#include "platform/zorvik/AString.h"

// The reasons the entry routine is called for.
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// The library's extension-module record, one per process.
AFX_EXTENSION_MODULE& FieldscopeExtensionModule();

// The entry routine: 1 for success, 0 makes the load fail (a module record that cannot be initialised).
int FieldscopeDllMain(HINSTANCE hInstance, DWORD dwReason, void* lpReserved);

// The host calls it once after loading the library; calling it again joins once more and installs again.
extern "C" void InitFieldscopeDll();

// Writes the installing line and makes VkiErrorReporter the kit's error handler.
void InstallVkiErrorReporter();
// The kit's handler: one debug line "[function] error text : message \n".
void VkiErrorReporter(const char* function, int32_t errorFlag, const char* message);
// The line goes to the debug log as it stands: percent signs in it are text, never a format.
void WriteVkiErrorLine(const AString& line);

// The library's own start-up beyond the class library: its strings, the editor's menus and accelerators,
// and the modeless view dialogs that plug into the view's dialog holder. Calling it again changes nothing.
void InstallFieldscopeParts();
