// The user orientations in the sample desktop's settings file: what one desktop stores, a fresh desktop and
// list read back; a stored count far beyond the entries and entries that are no orientation load safely.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/Orientation.h"
#include "hosts/field-desktop/FieldDesktop.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kSection = L"Fieldscope\\UserOrientations";

std::vector<std::wstring> Names() {
    std::vector<std::wstring> names;
    for (const Orientation& o : Orientations::GetInstance())
        names.push_back(o.GetName().wstr());
    return names;
}

class StoredOrientationsTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_dir = fs::temp_directory_path() / ("fieldscope-orientations-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = (m_dir / "settings.fdst").string();
        Orientations::ResetForTests();
    }
    void TearDown() override {
        Orientations::ResetForTests();
        SetFactoryDesktop(nullptr);
        m_desktop.reset();
        fs::remove_all(m_dir);
        HeadlessTest::TearDown();
    }
    // A new desktop over the same file and a new list over it, as a new session has.
    void NewSession() {
        Orientations::ResetForTests();
        SetFactoryDesktop(nullptr);
        m_desktop = std::make_unique<CFieldDesktop>(m_file, m_dir.string());
        SetFactoryDesktop(m_desktop.get());
    }

    fs::path m_dir;
    std::string m_file;
    std::unique_ptr<CFieldDesktop> m_desktop;
};

TEST_F(StoredOrientationsTest, AFreshDesktopReadsBackTheUserOrientations) {
    NewSession();
    AString message;
    Orientations& list = Orientations::GetInstance();
    ASSERT_TRUE(list.AddOrientation(L"Iso", -1, -1, -1, message));
    ASSERT_TRUE(list.AddOrientation(L"Corner", 1, 1, -1, message));
    ASSERT_TRUE(list.AddOrientation(L"Up", 0, 0.5f, 1, message));
    ASSERT_TRUE(list.RemoveOrientation(L"corner", message));

    NewSession();
    const std::vector<std::wstring> expected = {L"Iso",   L"Up",   L"Top",   L"Bottom",
                                                L"Right", L"Left", L"Front", L"Back"};
    EXPECT_EQ(Names(), expected);
    const Orientation* up = Orientations::GetInstance().FindByName(L"Up");
    ASSERT_NE(up, nullptr);
    EXPECT_FALSE(up->IsDefault());
    EXPECT_EQ(up->GetDirection()[1], 0.5f);
    EXPECT_FLOAT_EQ(up->GetLength(), std::sqrt(1.25f));
    EXPECT_EQ(m_desktop->ReadIntSetting(0, kSection, L"NumberOfUserViewDirection", -1), 2);
    // What the first session wrote last is what the file holds: the third value is left over, unread.
    EXPECT_NE(m_desktop->Store().Find(kSection, L"User2"), nullptr);
}

TEST_F(StoredOrientationsTest, AHugeCountAndBadEntriesLoadSafely) {
    NewSession();
    Orientation good(L"Good", 1.0f, 2.0f, 3.0f, false);
    m_desktop->WriteObjectSetting(0, kSection, L"User0", good);
    m_desktop->WriteStringSetting(0, kSection, L"User1", L"not an object");
    ASSERT_TRUE(
        m_desktop->Store().Set(kSection, L"User2", std::vector<uint8_t>{0x04, 0xFF, 0xFF, 0xFF, 0x7F}));
    m_desktop->WriteObjectSetting(0, kSection, L"User3", Orientation(L"Empty", 0.0f, 0.0f, 0.0f, false));
    m_desktop->WriteObjectSetting(0, kSection, L"User4", Orientation(L"Inf", INFINITY, 0.0f, 0.0f, false));
    m_desktop->WriteObjectSetting(0, kSection, L"User5", Orientation(L"Last", -3.0f, 0.0f, 1.0f, false));
    m_desktop->WriteIntSetting(0, kSection, L"NumberOfUserViewDirection", 2147483647);

    NewSession();
    const std::vector<std::wstring> expected = {L"Good",  L"Last", L"Top",   L"Bottom",
                                                L"Right", L"Left", L"Front", L"Back"};
    EXPECT_EQ(Names(), expected);
    // Saving again writes what the list holds, and the entries stored before stay readable.
    AString message;
    ASSERT_TRUE(Orientations::GetInstance().AddOrientation(L"New", 0, -1, 1, message));
    NewSession();
    EXPECT_EQ(Orientations::GetInstance().size(), 9u);
    EXPECT_EQ(m_desktop->ReadIntSetting(0, kSection, L"NumberOfUserViewDirection", -1), 3);
}

} // namespace
