// The debug log's sink and capture.
#include "platform/zorvik/DebugLog.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex& LogMutex() {
    static std::mutex m;
    return m;
}
// Callers hold LogMutex while they use the reference.
DebugLogSink& Sink() {
    static DebugLogSink sink;
    return sink;
}
} // namespace

DebugLogSink SetDebugLogSink(DebugLogSink sink) {
    std::lock_guard<std::mutex> lock(LogMutex());
    DebugLogSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

void WriteDebugLog(int level, const AString& line) {
    DebugLogSink sink;
    {
        std::lock_guard<std::mutex> lock(LogMutex());
        // Copies the sink so that it can be called after the lock is released; a sink that logs or
        // swaps the sink would otherwise deadlock on this mutex.
        sink = Sink();
    }
    if (sink) {
        sink(level, line);
        return;
    }
    std::string text = line.OEM();
    std::fwrite(text.data(), 1, text.size(), stderr);
}

CDebugLogCapture::CDebugLogCapture() {
    m_previous = SetDebugLogSink([this](int level, const AString& line) {
        m_lines.push_back({level, line});
    });
}

CDebugLogCapture::~CDebugLogCapture() {
    // The installed sink holds this object's address, so it must be removed before the object
    // goes; nested captures have to end in reverse order.
    SetDebugLogSink(std::move(m_previous));
}
