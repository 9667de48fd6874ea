// The core library's messages and the process-wide manager that keeps them in arrival order.
#include "platform/zorvik/MessageManager.h"

void ArgumentManager::AddArg(const AString& text, int flags) {
    m_args.push_back({text, flags});
}

AString ArgumentManager::GetArgText() const {
    AString text;
    for (const Argument& a : m_args)
        text += a.text;
    return text;
}

VantrelMessage::VantrelMessage(int severity, int category, int messageId, int count, int elementType,
                               const AString& source, const AString& detail)
    : m_severity(severity), m_category(category), m_messageId(messageId), m_count(count),
      m_elementType(elementType), m_source(source), m_detail(detail) {}

namespace {

class CMessageManager : public IMessageManager {
public:
    // Ownership moves into the list. The null check means that a reader of GetMessages finds a
    // message behind every entry.
    void AddMessage(std::unique_ptr<VantrelMessage> message) override {
        if (message) m_messages.push_back(std::move(message));
    }
    // Hands out the live list, not a copy. A later AddMessage may move the list's storage and
    // ClearMessages destroys the messages, so no reference or iterator may be kept across either
    // call.
    const std::vector<std::unique_ptr<VantrelMessage>>& GetMessages() const override { return m_messages; }
    void ClearMessages() override { m_messages.clear(); }

private:
    std::vector<std::unique_ptr<VantrelMessage>> m_messages;
};

} // namespace

IMessageManager* GetGlobalIMessageManager() {
    // Built once, on the first call, even when several threads arrive together. Callers share this
    // object and must not delete it.
    static CMessageManager manager;
    return &manager;
}
