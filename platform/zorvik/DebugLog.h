// The debug log: one formatted line per call. Lines go to standard error unless a sink is set; tests
// capture them with CDebugLogCapture.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/zorvik/AString.h"

using DebugLogSink = std::function<void(int level, const AString& line)>;
// Installs the sink (empty: standard error); answers the previous one.
DebugLogSink SetDebugLogSink(DebugLogSink sink);
void WriteDebugLog(int level, const AString& line);

// Formats with the wide printf rules of AString::Format and writes the result to the debug log.
template <class... Args> void VtlDebug(int level, const wchar_t* format, const Args&... args) {
    AString line;
    if (line.Format(format, args...) < 0) line = AString(L"(unformattable debug line) ") + format;
    WriteDebugLog(level, line);
}

class CDebugLogCapture {
public:
    struct Line {
        int level;
        AString text;
    };
    CDebugLogCapture();
    ~CDebugLogCapture();
    CDebugLogCapture(const CDebugLogCapture&) = delete;
    CDebugLogCapture& operator=(const CDebugLogCapture&) = delete;
    const std::vector<Line>& Lines() const { return m_lines; }

private:
    std::vector<Line> m_lines;
    DebugLogSink m_previous;
};
