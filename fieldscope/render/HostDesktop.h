// The host desktop as Fieldscope sees it: the settings store, the application folder, message boxes,
// the toolbar service and the host's current design instance. The host implements it; Fieldscope keeps
// a pointer and never owns or releases it. Operations are declared in the order the desktop declares them.
#pragma once

#include "platform/zorvik/AString.h"
#include "platform/zorvik/Streamio.h"

class IDesignInstance;
class ToolbarService;        // the desktop's toolbar service (UI core)
class VantrelCommandContext; // the command context of the UI core

// Message-box styles and answers used with ShowMessageBox.
constexpr unsigned kMbIconError = 0x10;       // stop sign
constexpr unsigned kMbIconQuestion = 0x20;    // question with OK
constexpr unsigned kMbYesNoQuestion = 0x24;   // question with Yes and No
constexpr unsigned kMbIconExclamation = 0x30; // warning
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

class MessageService {
public:
    // Called after every message the library posts and while animation frames are made; context may be null.
    virtual void UpdateMessages(VantrelCommandContext* context) = 0;
    // Shows the box modally and answers the id of the pressed button (kIdYes for Yes).
    virtual int ShowMessageBox(const AString& text, unsigned style, int reserved, bool flag) = 0;

protected:
    virtual ~MessageService() = default;
};

class IDesktop {
public:
    virtual ToolbarService* GetToolbarService() = 0;
    // The application's folder, without a trailing separator.
    virtual AString GetApplicationFolder() = 0;
    // Settings: the first argument is always 0; a value is addressed by section ("A\B", a key, never a
    // folder) and value name together. Reads answer the caller's default when the value is absent.
    virtual int ReadIntSetting(int reserved, const AString& section, const AString& name,
                               int defaultValue) = 0;
    virtual AString ReadStringSetting(int reserved, const AString& section, const AString& name,
                                      const AString& defaultValue) = 0;
    // True when the value was found and streamed into the object; false leaves the object untouched.
    virtual bool ReadObjectSetting(int reserved, const AString& section, const AString& name,
                                   io::CStreamio_object& object) = 0;
    virtual void WriteStringSetting(int reserved, const AString& section, const AString& name,
                                    const AString& value) = 0;
    virtual void WriteIntSetting(int reserved, const AString& section, const AString& name, int value) = 0;
    virtual void WriteObjectSetting(int reserved, const AString& section, const AString& name,
                                    const io::CStreamio_object& object) = 0;
    virtual MessageService* GetMessageService() = 0;
    virtual bool GetDesktopFlag() = 0;
    virtual IDesignInstance* GetActiveDesignInstance() = 0;

protected:
    virtual ~IDesktop() = default;
};
