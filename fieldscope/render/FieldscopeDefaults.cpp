// The defaults' single instance and the desktop holder.
#include "fieldscope/render/FieldscopeDefaults.h"

namespace {
CFieldscopeDefaults* viewDefaults = nullptr;
IDesktop* factoryDesktop = nullptr;
} // namespace

CFieldscopeDefaults::CFieldscopeDefaults() : m_attribs(GetDefaultRegistryPath()) {}

AString CFieldscopeDefaults::GetDefaultRegistryPath() {
    // Built on first use, so no other start-up code can see it before it exists.
    static const AString path(L"Fieldscope\\Default Attributes");
    return path;
}

CFieldscopeDefaults& CFieldscopeDefaults::GetDefaults() {
    if (!viewDefaults) viewDefaults = new CFieldscopeDefaults;
    return *viewDefaults;
}

void CFieldscopeDefaults::ResetDefaultsForTests() {
    delete viewDefaults;
    viewDefaults = nullptr;
}

IDesktop* GetFactoryDesktop() {
    return factoryDesktop;
}

void SetFactoryDesktop(IDesktop* desktop) {
    factoryDesktop = desktop;
}
