// A host desktop for view tests: settings kept in memory (each save of the view defaults counted), message
// boxes shown through the window system so that its responder answers and logs them, and a count of the
// message-window updates.
#pragma once

#include <map>
#include <utility>

#include "fieldscope/render/HostDesktop.h"
#include "platform/win32/Responder.h"

namespace testing_view {

class FakeDesktop : public IDesktop {
public:
    ToolbarService* GetToolbarService() override { return nullptr; }
    AString GetApplicationFolder() override { return AString(L"/tmp"); }
    int ReadIntSetting(int, const AString& section, const AString& name, int defaultValue) override {
        const auto it = m_ints.find({section, name});
        return it == m_ints.end() ? defaultValue : it->second;
    }
    AString ReadStringSetting(int, const AString& section, const AString& name,
                              const AString& defaultValue) override {
        const auto it = m_strings.find({section, name});
        return it == m_strings.end() ? defaultValue : it->second;
    }
    bool ReadObjectSetting(int, const AString&, const AString&, io::CStreamio_object&) override {
        return false;
    }
    void WriteStringSetting(int, const AString& section, const AString& name, const AString& value) override {
        m_strings[{section, name}] = value;
    }
    void WriteIntSetting(int, const AString& section, const AString& name, int value) override {
        // Every save of the view attributes starts with this value.
        if (name == AString(L"IsPlainBackground")) ++m_saves;
        m_ints[{section, name}] = value;
    }
    void WriteObjectSetting(int, const AString&, const AString&, const io::CStreamio_object&) override {}
    MessageService* GetMessageService() override { return &m_messages; }
    bool GetDesktopFlag() override { return true; }
    IDesignInstance* GetActiveDesignInstance() override { return nullptr; }

    // How often the view attributes were written to the store.
    int Saves() const { return m_saves; }
    int Updates() const { return m_messages.m_updates; }

private:
    class Messages : public MessageService {
    public:
        void UpdateMessages(VantrelCommandContext*) override { ++m_updates; }
        int ShowMessageBox(const AString& text, unsigned style, int, bool) override {
            return MessageBoxW(nullptr, text.c_str(), L"Fieldscope", style);
        }
        int m_updates = 0;
    };

    std::map<std::pair<AString, AString>, int> m_ints;
    std::map<std::pair<AString, AString>, AString> m_strings;
    Messages m_messages;
    int m_saves = 0;
};

} // namespace testing_view
