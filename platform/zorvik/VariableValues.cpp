// Variable values and the scope that makes a set current.
#include "platform/zorvik/VariableValues.h"

#include <algorithm>
#include <vector>

#include "platform/zorvik/Assert.h"

namespace {
// The living scopes, innermost last; everything runs on the user-interface thread.
std::vector<const VariableValuesContext*>& Scopes() {
    static std::vector<const VariableValuesContext*> scopes;
    return scopes;
}
} // namespace

bool VariableValues::GetValue(const AString& name, double& value) const {
    const auto it = m_values.find(name);
    if (it == m_values.end()) return false;
    value = it->second;
    return true;
}

const VariableValues* VariableValues::GetCurrent() {
    return Scopes().empty() ? nullptr : &Scopes().back()->GetValues();
}

VariableValuesContext::VariableValuesContext(const VariableValues& values) : m_values(values) {
    Scopes().push_back(this);
}

VariableValuesContext::~VariableValuesContext() {
    // A scope that ends before an inner one is a fault of its owner; it only leaves the stack, so no
    // current set ever belongs to a dead scope.
    auto& scopes = Scopes();
    CORE_ASSERT_IN("VariableValues", !scopes.empty() && scopes.back() == this);
    scopes.erase(std::remove(scopes.begin(), scopes.end(), this), scopes.end());
}
