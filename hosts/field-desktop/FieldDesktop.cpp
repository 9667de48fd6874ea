// The sample desktop's settings, folder, message and recording operations.
#include "hosts/field-desktop/FieldDesktop.h"

#include "platform/win32/Responder.h"
#include "platform/zorvik/DebugLog.h"

namespace {
// Answers the library's calls to its host from a settings store and a few fields, adding a line to
// m_calls for the operations defined here. Reads look up a section and name and accept the value
// only if it is stored as the requested type; otherwise the caller gets its default, or false for
// an object. Writes return nothing, so a store failure goes to the debug log. Message calls arrive
// through the nested service, which records into the desktop that owns it.
AString Key(const wchar_t* op, const AString& section, const AString& name) {
    return AString(op) + L"(" + section + L", " + name + L")";
}
} // namespace

CFieldDesktop::CFieldDesktop(std::string settingsFile, std::string applicationFolder)
    : m_store(std::move(settingsFile)) {
    // Stopping at one character keeps a root of "/" intact, while "/opt/fieldscope/" becomes
    // "/opt/fieldscope".
    while (applicationFolder.size() > 1 &&
           (applicationFolder.back() == '/' || applicationFolder.back() == '\\'))
        applicationFolder.pop_back();
    m_applicationFolder = AString(applicationFolder);
}

ToolbarService* CFieldDesktop::GetToolbarService() {
    Record(L"GetToolbarService");
    return nullptr; // the sample desktop has no toolbars of its own
}

AString CFieldDesktop::GetApplicationFolder() {
    Record(L"GetApplicationFolder");
    return m_applicationFolder;
}

int CFieldDesktop::ReadIntSetting(int, const AString& section, const AString& name, int defaultValue) {
    const CSettingsStore::Value* v = m_store.Find(section, name);
    // The pointer is null both for an absent setting and for one of another type. Only the second,
    // where v is set, is logged; both give the default.
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    if (v && !i) VtlDebug(1, L"Setting %s\\%s is not an integer\n", section, name);
    int result = i ? *i : defaultValue;
    AString line;
    line.Format(L"%s = %d", Key(L"ReadIntSetting", section, name), result);
    Record(line);
    return result;
}

AString CFieldDesktop::ReadStringSetting(int, const AString& section, const AString& name,
                                         const AString& defaultValue) {
    const CSettingsStore::Value* v = m_store.Find(section, name);
    const AString* s = v ? std::get_if<AString>(v) : nullptr;
    if (v && !s) VtlDebug(1, L"Setting %s\\%s is not a string\n", section, name);
    Record(Key(L"ReadStringSetting", section, name));
    return s ? *s : defaultValue;
}

bool CFieldDesktop::ReadObjectSetting(int, const AString& section, const AString& name,
                                      io::CStreamio_object& object) {
    const CSettingsStore::Value* v = m_store.Find(section, name);
    // Objects are kept as packed bytes, so an integer or string under this key is reported as a
    // mistyped value and never parsed.
    const auto* bytes = v ? std::get_if<std::vector<uint8_t>>(v) : nullptr;
    bool ok = false;
    if (bytes) {
        std::string error;
        ok = object.ReadFromBytesOrKeep(*bytes, &error);
        if (!ok) VtlDebug(1, L"Setting %s\\%s cannot be read: %S\n", section, name, error.c_str());
    } else if (v) {
        VtlDebug(1, L"Setting %s\\%s is not an object\n", section, name);
    }
    Record(Key(L"ReadObjectSetting", section, name) + (ok ? L" = true" : L" = false"));
    return ok;
}

void CFieldDesktop::WriteStringSetting(int, const AString& section, const AString& name,
                                       const AString& value) {
    // Recorded before the store is touched, so a failed write still appears in Calls().
    Record(Key(L"WriteStringSetting", section, name));
    if (!m_store.Set(section, name, value))
        VtlDebug(1, L"Settings store: %S\n", m_store.WriteError().c_str());
}

void CFieldDesktop::WriteIntSetting(int, const AString& section, const AString& name, int value) {
    AString line;
    // The value is part of this line, unlike string and object writes, which record only their
    // key.
    line.Format(L"%s = %d", Key(L"WriteIntSetting", section, name), value);
    Record(line);
    if (!m_store.Set(section, name, int32_t(value)))
        VtlDebug(1, L"Settings store: %S\n", m_store.WriteError().c_str());
}

void CFieldDesktop::WriteObjectSetting(int, const AString& section, const AString& name,
                                       const io::CStreamio_object& object) {
    Record(Key(L"WriteObjectSetting", section, name));
    // The packed bytes are the type ReadObjectSetting looks for, so an object written here can be
    // read back there.
    if (!m_store.Set(section, name, object.BinaryPack()))
        VtlDebug(1, L"Settings store: %S\n", m_store.WriteError().c_str());
}

bool CFieldDesktop::GetDesktopFlag() {
    Record(L"GetDesktopFlag");
    return m_desktopFlag;
}

IDesignInstance* CFieldDesktop::GetActiveDesignInstance() {
    Record(L"GetActiveDesignInstance");
    // Null until SetActiveDesignInstance is called. The desktop only holds the pointer and does
    // not delete the instance.
    return m_activeInstance;
}

void CFieldDesktop::CMessages::UpdateMessages(VantrelCommandContext*) {
    ++m_updates;
    m_desktop.Record(L"UpdateMessages");
}

int CFieldDesktop::CMessages::ShowMessageBox(const AString& text, unsigned style, int, bool) {
    // The box comes before the record because the line includes its answer. If the call throws, as
    // it does in a headless test with no answer queued, nothing is recorded. Style 0x24 answered
    // with 6 ends the line in ", 0x24) = 6".
    const int answer = MessageBoxW(nullptr, text.c_str(), kCaption, style);
    AString line;
    line.Format(L"ShowMessageBox(%s, 0x%X) = %d", text, style, answer);
    m_desktop.Record(line);
    return answer;
}
