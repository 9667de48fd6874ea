// The values of a design's variables at one moment, by name, and the scope that makes such a set the
// current one. Drawings and frame generators read the current set to know for which values they draw or
// compute; the view makes its design instance's values current while it creates or plays frames.
#pragma once

#include <map>

#include "platform/zorvik/AString.h"

class VariableValues {
public:
    void SetValue(const AString& name, double value) { m_values[name] = value; }
    // False, with value untouched, when the set has no variable of that name.
    bool GetValue(const AString& name, double& value) const;
    bool HasValue(const AString& name) const { return m_values.count(name) != 0; }
    void RemoveValue(const AString& name) { m_values.erase(name); }
    size_t GetCount() const { return m_values.size(); }
    bool IsEmpty() const { return m_values.empty(); }
    void Clear() { m_values.clear(); }
    const std::map<AString, double>& GetValues() const { return m_values; }

    friend bool operator==(const VariableValues& a, const VariableValues& b) {
        return a.m_values == b.m_values;
    }

    // The set the innermost living VariableValuesContext holds; null when none lives.
    static const VariableValues* GetCurrent();

private:
    std::map<AString, double> m_values;
};

// Makes a copy of the values current while it lives and puts back the set that was current before. Scopes
// nest (the innermost wins) and are meant for the stack, ending in the reverse order of their making.
class VariableValuesContext {
public:
    explicit VariableValuesContext(const VariableValues& values);
    ~VariableValuesContext();
    VariableValuesContext(const VariableValuesContext&) = delete;
    VariableValuesContext& operator=(const VariableValuesContext&) = delete;

    const VariableValues& GetValues() const { return m_values; }

private:
    VariableValues m_values;
};
