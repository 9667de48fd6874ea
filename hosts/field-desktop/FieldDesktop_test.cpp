// The sample desktop: settings of each type through the file and a fresh desktop (in another process),
// defaults for absent or mistyped values, failed object reads, malformed files and message boxes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "hosts/field-desktop/FieldDesktop.h"
#include "platform/win32/Errors.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "platform/zorvik/ByteForm.h"
#include "platform/zorvik/DebugLog.h"

namespace fs = std::filesystem;

namespace {

// Drives CFieldDesktop through its public calls, with a settings file in a folder made for each
// test. One test writes in a forked child and reads in the parent, so the values can only travel
// through the file. The others cover defaults for missing or mistyped settings, damaged files that
// are set aside, and message boxes answered from a queue. Two small object types with different
// layouts supply both a good round trip and a read that fails halfway.
const AString kAttribs(L"Fieldscope\\Default Attributes");
const AString kUser(L"Fieldscope\\UserOrientations");

struct Orientation : io::CStreamio_object {
    AString name;
    float x = 0, y = 0, z = 0;
    // Reading must follow the order WriteToStream uses: the name, then x, y and z.
    void ReadFromStream(io::CAbstract_istream& in) override { in >> name >> x >> y >> z; }
    void WriteToStream(io::CAbstract_ostream& out) const override { out << name << x << y << z; }
};

// A different object that happens to start with a string: reading it as an Orientation fails halfway.
struct NameOnly : io::CStreamio_object {
    AString name;
    void ReadFromStream(io::CAbstract_istream& in) override { in >> name; }
    void WriteToStream(io::CAbstract_ostream& out) const override { out << name; }
};

class FieldDesktopTest : public win32::testing::HeadlessTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so it surrounds the work on the
        // folder.
        HeadlessTest::SetUp();
        // The process id keeps simultaneous runs apart, and the test's name keeps tests within one
        // run apart.
        m_dir = fs::temp_directory_path() / ("field-desktop-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Only the path is set here; SetUp creates no file, so a test starts without stored
        // settings.
        m_file = (m_dir / "settings.fdst").string();
    }
    void TearDown() override {
        fs::remove_all(m_dir);
        HeadlessTest::TearDown();
    }
    // Opening truncates the file, so each call replaces it entirely. The stream closes on return,
    // which makes the bytes visible to a desktop constructed next.
    void WriteFile(const std::vector<uint8_t>& bytes) {
        std::ofstream out(m_file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path m_dir;
    std::string m_file;
};

} // namespace

TEST_F(FieldDesktopTest, SettingsOfEachTypeSurviveANewProcess) {
    // The child has its own copy of memory, so nothing its desktop caches can make the parent's
    // reads pass.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CFieldDesktop desktop(m_file, "/opt/fieldscope/");
        // The value is above the largest int, so it is stored as a negative number; the parent
        // casts it back to unsigned to compare the bits.
        desktop.WriteIntSetting(0, kAttribs, L"PlainBakColor", int(0xFF00FF80u)); // all 32 bits
        desktop.WriteIntSetting(0, kAttribs, L"NumLevels", 16);
        desktop.WriteStringSetting(0, L"Desktop\\Settings\\CompanyLogo", L"CompanyLogo", L"logo \u00E9.bmp");
        Orientation o;
        o.name = L"Iso";
        o.x = 1;
        o.y = -2.5f;
        o.z = 3;
        desktop.WriteObjectSetting(0, kUser, L"User0", o);
        desktop.WriteIntSetting(0, kAttribs, L"NumLevels", 32); // replaces
        // Leaving through _exit keeps the child from returning into the test runner and from
        // running TearDown, which would delete the folder the parent is about to read. No
        // destructors run either, so the settings must already have reached the file. Status 1
        // tells the parent that a write failed.
        _exit(desktop.Store().WriteError().empty() ? 0 : 1);
    }
    int status = 0;
    // Waiting ensures that the child has finished writing before the parent opens the file.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The section is a key in the one file, not a folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

    CFieldDesktop desktop(m_file, "/opt/fieldscope/");
    EXPECT_TRUE(desktop.Store().LoadError().empty());
    EXPECT_EQ(desktop.GetApplicationFolder(), L"/opt/fieldscope");
    EXPECT_EQ(static_cast<uint32_t>(desktop.ReadIntSetting(0, kAttribs, L"PlainBakColor", 0)), 0xFF00FF80u);
    // 16 was written first and 32 second under the same key, so the later value must win.
    EXPECT_EQ(desktop.ReadIntSetting(0, kAttribs, L"NumLevels", 0), 32);
    EXPECT_EQ(desktop.ReadStringSetting(0, L"Desktop\\Settings\\CompanyLogo", L"CompanyLogo", L""),
              L"logo \u00E9.bmp");
    Orientation o;
    ASSERT_TRUE(desktop.ReadObjectSetting(0, kUser, L"User0", o));
    EXPECT_EQ(o.name, L"Iso");
    // -2.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(o.y, -2.5f);
    EXPECT_EQ(desktop.Calls().back(), L"ReadObjectSetting(Fieldscope\\UserOrientations, User0) = true");
}

TEST_F(FieldDesktopTest, AbsentOrMistypedValuesGiveTheDefaultAndLeaveObjectsAlone) {
    CDebugLogCapture log;
    CFieldDesktop desktop(m_file, "/app");
    desktop.WriteStringSetting(0, kAttribs, L"AsString", L"12");
    desktop.WriteIntSetting(0, kAttribs, L"AsInt", 12);
    NameOnly shortObject;
    shortObject.name = L"Other";
    // Stored under an object key but holding only a name, this gives a later Orientation read a
    // valid start and no floats.
    desktop.WriteObjectSetting(0, kUser, L"User1", shortObject);

    EXPECT_EQ(desktop.ReadIntSetting(0, kAttribs, L"Missing", -7), -7);
    // AsInt exists under another section, so this fails if the lookup ignores the section.
    EXPECT_EQ(desktop.ReadIntSetting(0, L"Fieldscope", L"AsInt", -7), -7); // another section
    EXPECT_EQ(desktop.ReadIntSetting(0, kAttribs, L"AsString", -7), -7);
    EXPECT_EQ(desktop.ReadStringSetting(0, kAttribs, L"AsInt", L"dflt"), L"dflt");
    EXPECT_EQ(desktop.ReadStringSetting(0, kAttribs, L"Missing", L"dflt"), L"dflt");

    Orientation o;
    o.name = L"Keep";
    o.x = 4;
    EXPECT_FALSE(desktop.ReadObjectSetting(0, kUser, L"Missing", o));
    // The stored value is an integer, so this fails on its type before any object reading starts.
    EXPECT_FALSE(desktop.ReadObjectSetting(0, kAttribs, L"AsInt", o));
    // Reads the name, then finds no float: the object comes back as it was.
    EXPECT_FALSE(desktop.ReadObjectSetting(0, kUser, L"User1", o));
    EXPECT_EQ(o.name, L"Keep");
    EXPECT_EQ(o.x, 4.0f);
    // Four reads above each log a line: a string read as an integer, an integer read as a string,
    // an integer read as an object, and the object that ends early. Missing settings log nothing.
    EXPECT_GE(log.Lines().size(), 4u);
}

TEST_F(FieldDesktopTest, MalformedFilesAreSetAsideWithAClearError) {
    std::vector<uint8_t> good;
    {
        // The desktop writes a valid file whose bytes become the base for the cut and altered
        // cases below.
        CFieldDesktop desktop(m_file, "/app");
        desktop.WriteIntSetting(0, kAttribs, L"NumLevels", 5);
        desktop.WriteStringSetting(0, kAttribs, L"Name", L"x");
        std::ifstream in(m_file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Builds the ten bytes that open a file: four letters, a 16-bit version and a 32-bit entry
    // count. Each case appends its own entries, or none.
    auto header = [](uint32_t count) {
        io::CByteWriter w;
        for (char c : {'F', 'D', 'S', 'T'})
            w.U8(static_cast<uint8_t>(c));
        w.U16(1);
        w.U32(count);
        return w;
    };
    io::CByteWriter wrongType = header(1);
    wrongType.String(kAttribs);
    wrongType.String(L"X");
    wrongType.U8(0x02); // a double: not a setting type
    // The count of 2 matches the entries that follow, so the repeated key is the only thing wrong;
    // the values 0 and 1 differ.
    io::CByteWriter duplicate = header(2);
    for (int i = 0; i < 2; ++i) {
        duplicate.String(kAttribs);
        duplicate.String(L"X");
        duplicate.Tagged(io::Tag::Int32);
        duplicate.I32(i);
    }
    io::CByteWriter hugeObject = header(1);
    hugeObject.String(kAttribs);
    hugeObject.String(L"X");
    hugeObject.Tagged(io::Tag::Object);
    // The length claims nearly 4 GiB while no bytes follow it.
    hugeObject.U32(0xFFFFFFF0u);
    struct Case {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // The first case loses only its last byte, the second is too short for even the four opening
    // letters, and the third promises 2147483647 entries but has none.
    std::vector<Case> cases = {
        {std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size()) - 1), "truncated"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 3), "not a settings file"},
        {header(0x7FFFFFFF).Take(), "exceeds"},
        {wrongType.Take(), "cannot hold a double"},
        {duplicate.Take(), "twice"},
        {hugeObject.Take(), "exceeds"},
    };
    cases.push_back({good, ""});
    // Byte 4 follows the four letters and is the low byte of the version, so 1 becomes 9 and the
    // rest of the file stays valid.
    cases.back().bytes[4] = 9;
    cases.back().error = "version 9";
    CDebugLogCapture log;
    for (const Case& c : cases) {
        WriteFile(c.bytes);
        // The file is loaded during construction, so LoadError can be checked straight away.
        CFieldDesktop desktop(m_file, "/app");
        EXPECT_NE(desktop.Store().LoadError().find(c.error), std::string::npos)
            << desktop.Store().LoadError();
        // The valid file holds NumLevels = 5, yet its damaged copies must also give 99: no entry
        // of a rejected file is used.
        EXPECT_EQ(desktop.ReadIntSetting(0, kAttribs, L"NumLevels", 99), 99);
        // The unreadable file is kept aside, and a new write does not destroy it.
        desktop.WriteIntSetting(0, kAttribs, L"NumLevels", 1);
        std::ifstream aside(m_file + ".corrupt", std::ios::binary);
        // The extra parentheses around the first iterator stop this from being parsed as a
        // function declaration.
        std::vector<uint8_t> kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, c.bytes);
        // Without this removal the copy set aside for one case would still be there during the
        // next.
        fs::remove(m_file + ".corrupt");
    }
}

TEST_F(FieldDesktopTest, MessageBoxesGoThroughTheResponder) {
    CFieldDesktop desktop(m_file, "/app");
    MessageService* messages = desktop.GetMessageService();
    // Two answers are queued for the three boxes shown below, so the third finds none left.
    win32::GetResponder().AnswerMessageBox(kIdYes, "distant light");
    win32::GetResponder().AnswerMessageBox(kIdOk);
    EXPECT_EQ(messages->ShowMessageBox(L"Would you like to delete selected distant light?", kMbYesNoQuestion,
                                       0, false),
              kIdYes);
    EXPECT_EQ(
        messages->ShowMessageBox(L"Colorkey levels should be between 2 and 250", kMbIconError, 0, false),
        kIdOk);
    // Nothing queued: the box fails at once with its text instead of waiting for a person.
    try {
        messages->ShowMessageBox(L"Sure?", kMbYesNoQuestion, 0, false);
        ADD_FAILURE() << "an unanswered box must not pass";
    } catch (const win32::UnansweredWaitError& e) {
        EXPECT_NE(std::string(e.what()).find("Sure?"), std::string::npos) << e.what();
    }
    const auto& log = win32::GetResponder().Log();
    // The unanswered box is logged too, which makes three entries for two answers.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].Request.Caption, "Fieldscope");
    EXPECT_EQ(log[0].Request.Text, "Would you like to delete selected distant light?");
    EXPECT_EQ(log[1].Request.Flags, unsigned(kMbIconError));
    EXPECT_FALSE(log[2].Answered);
    messages->UpdateMessages(nullptr);
    EXPECT_EQ(desktop.UpdateMessagesCount(), 1);
    // GetMessageService records nothing, so the first box is the first line. 0x24 is the style
    // passed in and 6 is kIdYes.
    EXPECT_EQ(desktop.Calls()[0],
              L"ShowMessageBox(Would you like to delete selected distant light?, 0x24) = 6");
    EXPECT_TRUE(desktop.GetDesktopFlag());
    EXPECT_EQ(desktop.GetActiveDesignInstance(), nullptr);
    EXPECT_EQ(desktop.GetToolbarService(), nullptr);
}
