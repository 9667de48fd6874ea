// The assertion reporter and its test capture.
#include "platform/zorvik/Assert.h"

#include "platform/zorvik/DebugLog.h"

// Keeps one reporter for the whole process and sends each failure to it, or to the debug log when
// it is empty. A capture swaps itself in and puts the previous reporter back at its end, so nested
// captures must end in reverse order.
bool IgnoreAllAsserts_G = false;

namespace {
AssertReporter& Reporter() {
    // Built on first use, so an assertion in another unit's static initialiser finds it ready.
    static AssertReporter reporter;
    return reporter;
}
} // namespace

void ProcessAssertFailure_G(const char* file, int line, const char* expression, bool& ignoreSite) {
    if (Reporter()) {
        Reporter()(file, line, expression, ignoreSite);
        return;
    }
    VtlDebug(1, L"Assertion failed: %S, %S(%d)\n", expression ? expression : "", file ? file : "", line);
}

AssertReporter SetAssertReporter_G(AssertReporter reporter) {
    AssertReporter previous = std::move(Reporter());
    // Assigning also gives the moved-from function a definite state again.
    Reporter() = std::move(reporter);
    return previous;
}

CAssertCapture::CAssertCapture() {
    m_previous =
        SetAssertReporter_G([this](const char* file, int line, const char* expression, bool& ignore) {
            m_reports.push_back({file ? file : "", line, expression ? expression : ""});
            if (m_silenceSites) ignore = true;
        });
}

CAssertCapture::~CAssertCapture() {
    SetAssertReporter_G(std::move(m_previous));
}

bool CAssertCapture::Has(const std::string& expression) const {
    for (const Report& r : m_reports)
        if (r.expression == expression) return true;
    return false;
}
