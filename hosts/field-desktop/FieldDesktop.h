// The sample host desktop: the IDesktop that the sample host and the tests hand to Fieldscope. Settings
// live in a CSettingsStore file, message boxes go to the window system, and every call is recorded so tests
// can see what the library asked.
#pragma once

#include <string>
#include <vector>

#include "fieldscope/render/HostDesktop.h"
#include "hosts/field-desktop/SettingsStore.h"

class CFieldDesktop : public IDesktop {
public:
    // settingsFile: the store's file; applicationFolder: reported without a trailing separator.
    // Message boxes are the window system's, so its responder answers them.
    CFieldDesktop(std::string settingsFile, std::string applicationFolder);

    ToolbarService* GetToolbarService() override;
    AString GetApplicationFolder() override;
    int ReadIntSetting(int reserved, const AString& section, const AString& name, int defaultValue) override;
    AString ReadStringSetting(int reserved, const AString& section, const AString& name,
                              const AString& defaultValue) override;
    bool ReadObjectSetting(int reserved, const AString& section, const AString& name,
                           io::CStreamio_object& object) override;
    void WriteStringSetting(int reserved, const AString& section, const AString& name,
                            const AString& value) override;
    void WriteIntSetting(int reserved, const AString& section, const AString& name, int value) override;
    void WriteObjectSetting(int reserved, const AString& section, const AString& name,
                            const io::CStreamio_object& object) override;
    MessageService* GetMessageService() override { return &m_messages; }
    bool GetDesktopFlag() override;
    IDesignInstance* GetActiveDesignInstance() override;

    void SetDesktopFlag(bool flag) { m_desktopFlag = flag; }
    void SetActiveDesignInstance(IDesignInstance* instance) { m_activeInstance = instance; }
    CSettingsStore& Store() { return m_store; }
    // One line per call: the operation and its section, name and result.
    const std::vector<AString>& Calls() const { return m_calls; }
    int UpdateMessagesCount() const { return m_messages.m_updates; }

    // Message boxes are captioned with the application's name.
    static constexpr const wchar_t* kCaption = L"Fieldscope";

private:
    class CMessages : public MessageService {
    public:
        explicit CMessages(CFieldDesktop& desktop) : m_desktop(desktop) {}
        void UpdateMessages(VantrelCommandContext* context) override;
        int ShowMessageBox(const AString& text, unsigned style, int reserved, bool flag) override;
        CFieldDesktop& m_desktop;
        int m_updates = 0;
    };

    void Record(const AString& line) { m_calls.push_back(line); }

    CSettingsStore m_store;
    AString m_applicationFolder;
    CMessages m_messages{*this};
    bool m_desktopFlag = true;
    IDesignInstance* m_activeInstance = nullptr;
    std::vector<AString> m_calls;
};
