// The core library's messages: what a library tells the user outside a message box (warnings, errors,
// notes), collected by one process-wide message manager that the desktop shows in its message window. A
// message carries its severity, its numbers, the kind of element it is about and its arguments, the texts
// that fill it in.
#pragma once

#include <memory>
#include <vector>

#include "platform/zorvik/AString.h"

class ArgumentManager {
public:
    struct Argument {
        AString text;
        int flags = 0;
    };
    virtual ~ArgumentManager() = default;

    void AddArg(const AString& text, int flags);
    const std::vector<Argument>& GetArgs() const { return m_args; }
    // Every argument's text, in order, one after the other.
    AString GetArgText() const;

private:
    std::vector<Argument> m_args;
};

class VantrelMessage : public ArgumentManager {
public:
    // Severities as the desktop ranks them.
    enum Severity { kInformation = 0, kWarning = 1, kError = 2 };

    VantrelMessage(int severity, int category, int messageId, int count, int elementType,
                   const AString& source, const AString& detail);

    int GetSeverity() const { return m_severity; }
    int GetCategory() const { return m_category; }
    int GetMessageId() const { return m_messageId; }
    int GetCount() const { return m_count; }
    int GetElementType() const { return m_elementType; }
    const AString& GetSource() const { return m_source; }
    const AString& GetDetail() const { return m_detail; }

private:
    int m_severity;
    int m_category;
    int m_messageId;
    int m_count;
    int m_elementType;
    AString m_source;
    AString m_detail;
};

class IMessageManager {
public:
    virtual ~IMessageManager() = default;
    // Takes the message over; a null message is ignored.
    virtual void AddMessage(std::unique_ptr<VantrelMessage> message) = 0;
    virtual const std::vector<std::unique_ptr<VantrelMessage>>& GetMessages() const = 0;
    virtual void ClearMessages() = 0;
};

// The process-wide manager; it lives as long as the process.
IMessageManager* GetGlobalIMessageManager();
