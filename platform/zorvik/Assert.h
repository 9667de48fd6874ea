// The core library's assertion reporter. A failed assertion is reported and execution goes on: each site
// owns a flag that the reporter may set to silence it, and IgnoreAllAsserts_G silences every site.
// The default reporter writes the failure to the debug log; tests install a capture instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

// When true, no assertion is reported at all.
extern bool IgnoreAllAsserts_G;

// Reports one failed assertion; the reporter may set ignoreSite to silence this site from now on.
void ProcessAssertFailure_G(const char* file, int line, const char* expression, bool& ignoreSite);

// The reporter that ProcessAssertFailure_G calls; an empty one restores the default. Answers the previous.
using AssertReporter =
    std::function<void(const char* file, int line, const char* expression, bool& ignoreSite)>;
AssertReporter SetAssertReporter_G(AssertReporter reporter);

// Reports `expr` (as text) when it is false; the statement completes either way.
#define CORE_ASSERT(expr)                                                                                    \
    do {                                                                                                     \
        static bool coreAssertIgnored_ = false;                                                              \
        if (!coreAssertIgnored_ && !IgnoreAllAsserts_G && !(expr))                                           \
            ProcessAssertFailure_G(__FILE__, __LINE__, #expr, coreAssertIgnored_);                           \
    } while (0)

// The same with the file name given by the caller (the unit's name, as reports show it).
#define CORE_ASSERT_IN(file, expr)                                                                           \
    do {                                                                                                     \
        static bool coreAssertIgnored_ = false;                                                              \
        if (!coreAssertIgnored_ && !IgnoreAllAsserts_G && !(expr))                                           \
            ProcessAssertFailure_G(file, __LINE__, #expr, coreAssertIgnored_);                               \
    } while (0)

// Records every report while it lives (and does not log them); for tests.
class CAssertCapture {
public:
    struct Report {
        std::string file;
        int line;
        std::string expression;
    };
    CAssertCapture();
    ~CAssertCapture();
    CAssertCapture(const CAssertCapture&) = delete;
    CAssertCapture& operator=(const CAssertCapture&) = delete;
    const std::vector<Report>& Reports() const { return m_reports; }
    bool Has(const std::string& expression) const;
    // When set, every reported site is silenced after its first report.
    bool m_silenceSites = false;

private:
    std::vector<Report> m_reports;
    AssertReporter m_previous;
};
