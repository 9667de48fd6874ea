// The shared library's load and unload: the system's loader runs these after the libraries this one needs
// are loaded, and the library's own constants are function-local statics made on first use, so the entry
// routine runs after everything it relies on exists and before anything of the library is used.
#include <cstdio>

#include "fieldscope/dll/FieldscopeDll.h"
#include "platform/win32/ModuleResources.h"

namespace {

HINSTANCE& LibraryInstance() {
    static HINSTANCE instance = nullptr;
    return instance;
}

__attribute__((constructor)) void LoadFieldscope() {
    LibraryInstance() = win32::CreateModuleHandle("libfieldscope.so");
    // A failed start-up cannot fail the load on this system; the library says so and its classes stay
    // out of every chain.
    if (!FieldscopeDllMain(LibraryInstance(), DLL_PROCESS_ATTACH, nullptr))
        std::fputs("libfieldscope.so: the extension module could not be initialised\n", stderr);
}

__attribute__((destructor)) void UnloadFieldscope() {
    FieldscopeDllMain(LibraryInstance(), DLL_PROCESS_DETACH, nullptr);
}

} // namespace
