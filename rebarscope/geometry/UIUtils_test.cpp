// The platform helpers: message boxes as the responder sees them, the program folder, and folding a tree
// view to a level.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <utility>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/System.h"
#include "platform/win32/Text.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/geometry/UIUtils.h"

using namespace rebarscope;

namespace {

class UIUtilsTest : public win32::testing::HeadlessTest {};

} // namespace

TEST_F(UIUtilsTest, MessageBoxesReachTheResponderWithCaptionAndFlags) {
    win32::Responder& r = win32::GetResponder();
    r.AnswerMessageBox(IDOK, "读取失败");
    ShowErrorBox("读取失败");
    r.AnswerMessageBox(IDNO);
    ShowMessageBox("保存吗?", "提示", MB_YESNO | MB_ICONQUESTION);
    ASSERT_EQ(r.Log().size(), 2u);
    const win32::WaitRecord& err = r.Log()[0];
    EXPECT_EQ(err.Request.Kind, win32::WaitKind::MessageBox);
    EXPECT_EQ(err.Request.Caption, "错误");
    EXPECT_EQ(err.Request.Caption, std::string("\xB4\xED\xCE\xF3")); // GBK bytes
    EXPECT_EQ(err.Request.Text, "读取失败");
    EXPECT_EQ(err.Request.Flags, 16u);
    EXPECT_TRUE(err.Answered);
    EXPECT_EQ(err.Request.Owner, vcl::Application->Handle()); // no form is active
    const win32::WaitRecord& ask = r.Log()[1];
    EXPECT_EQ(ask.Request.Caption, "提示");
    EXPECT_EQ(ask.Request.Flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(ask.Result, IDNO);
    // Nobody to press a button: the box is reported, never waited on.
    EXPECT_THROW(ShowErrorBox("无人应答"), win32::UnansweredWaitError);
}

TEST_F(UIUtilsTest, AppDirIsTheProgramsFolder) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const std::string exe(self, static_cast<size_t>(n));
    EXPECT_EQ(GetAppDir(), exe.substr(0, exe.rfind('/') + 1));

    win32::Services().ProgramPath = [] { return std::string("/opt/host/bin/host-program"); };
    EXPECT_EQ(GetAppDir(), "/opt/host/bin/");
    // Longer than the first buffer: the folder still comes out whole.
    const std::string deep = "/" + std::string(300, 'd') + "/" + std::string(200, 'e') + "/host";
    win32::Services().ProgramPath = [deep] { return deep; };
    EXPECT_EQ(GetAppDir(), deep.substr(0, deep.size() - 4));
}

namespace {

// r1 (r1a (r1a1), r1b), r2, r3 (r3a)
struct Tree {
    vcl::TTreeView View;
    Tree() {
        vcl::TTreeNodes& t = View.Items();
        vcl::TTreeNode* r1 = t.Add(nullptr, "r1");
        vcl::TTreeNode* r1a = t.AddChild(r1, "r1a");
        t.AddChild(r1a, "r1a1");
        t.AddChild(r1, "r1b");
        t.Add(nullptr, "r2");
        vcl::TTreeNode* r3 = t.Add(nullptr, "r3");
        t.AddChild(r3, "r3a");
    }
    // Expanded nodes in tree order.
    std::string Expanded() const {
        std::string s;
        for (vcl::TTreeNode* n = View.Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Expanded()) s += n->Text + " ";
        return s;
    }
};

} // namespace

TEST(ExpandTreeToLevel, ExpandsExactlyTheNodesAboveTheLevel) {
    struct Case {
        int32_t Level;
        const char* Expanded;
    };
    const Case cases[] = {
        {-1, "r1 r1a r1a1 r1b r2 r3 r3a "}, {0, ""},  {1, "r1 r2 r3 "}, {2, "r1 r1a r1b r2 r3 r3a "},
        {9, "r1 r1a r1a1 r1b r2 r3 r3a "},  {-2, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Level);
        for (const bool startExpanded : {false, true}) {
            Tree t;
            if (startExpanded) t.View.FullExpand();
            ExpandTreeToLevel(&t.View, k.Level);
            EXPECT_EQ(t.Expanded(), k.Expanded);
        }
    }
    // Every call starts from a collapsed tree, so a shallower level closes what a deeper one opened.
    Tree t;
    ExpandTreeToLevel(&t.View, 2);
    ExpandTreeToLevel(&t.View, 1);
    EXPECT_EQ(t.Expanded(), "r1 r2 r3 ");

    ExpandTreeToLevel(nullptr, 1);
    vcl::TTreeView empty;
    ExpandTreeToLevel(&empty, -1);
    EXPECT_EQ(empty.Items().Count(), 0);
}

namespace {

void SetFace(vcl::TFont& f, const std::string& Name, int32_t Points) {
    f.SetName(Name);
    f.SetSize(Points);
}

std::pair<int32_t, int32_t> MeasuredSize(vcl::TFont* Font, const std::string& Text) {
    SIZE s;
    GetTextSize(Font, Text, s);
    return {s.cx, s.cy};
}

} // namespace

TEST_F(UIUtilsTest, TextIsMeasuredWithTheFontAndWholeCharacters) {
    SIZE s{7, 7};
    GetTextSize(nullptr, "钢筋", s);
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.cy, 0);
    EXPECT_EQ(GetTextWidth(nullptr, "abc"), 0);
    EXPECT_EQ(GetTextHeight(nullptr, "abc"), 0);

    // The fixed test face: every Latin character has one advance, every Chinese character another.
    vcl::TFont fixed;
    SetFace(fixed, "Test Fixed", 12);
    const int32_t single = GetTextWidth(&fixed, "a"), dbl = GetTextWidth(&fixed, "钢");
    ASSERT_GT(single, 0);
    ASSERT_GT(dbl, 0);
    struct Case {
        const char* Text;
        int32_t Width;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3 * single},
        {"钢筋", 2 * dbl},
        {"a钢b筋", 2 * single + 2 * dbl}, // characters start at odd bytes too
        {"钢筋ab", 2 * dbl + 2 * single},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GetTextWidth(&fixed, k.Text), k.Width) << k.Text;

    // A real Chinese face.
    for (const char* face : {"宋体", "MS Sans Serif"}) {
        SCOPED_TRACE(face);
        vcl::TFont f;
        SetFace(f, face, 12);
        const std::string chinese = "钢筋ab", latin = "ab";
        EXPECT_GT(GetTextWidth(&f, chinese), GetTextWidth(&f, latin));
        // Measuring in pieces at character boundaries adds up: no double-byte character is cut in two.
        EXPECT_EQ(GetTextWidth(&f, chinese),
                  GetTextWidth(&f, "钢") + GetTextWidth(&f, "筋") + GetTextWidth(&f, "ab"));
        EXPECT_EQ(GetTextWidth(&f, "a钢"), GetTextWidth(&f, "a") + GetTextWidth(&f, "钢"));

        // The height is the font's cell height, the same for any text.
        HDC dc = GetDesktopDC();
        ASSERT_NE(dc, nullptr);
        HGDIOBJ old = SelectObject(dc, f.Handle());
        TEXTMETRICA tm;
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        SelectObject(dc, old);
        ReleaseDesktopDC(dc);
        EXPECT_EQ(GetTextHeight(&f, chinese), tm.tmHeight);
        EXPECT_EQ(GetTextHeight(&f, "x"), tm.tmHeight);

        // A copy measures alike with a handle of its own; a larger font makes a new handle and measures
        // larger.
        vcl::TFont copy;
        copy.Assign(&f);
        EXPECT_NE(copy.Handle(), f.Handle());
        EXPECT_EQ(MeasuredSize(&copy, chinese), MeasuredSize(&f, chinese));
        const HFONT before = f.Handle();
        const int32_t w12 = GetTextWidth(&f, chinese), h12 = GetTextHeight(&f, chinese);
        f.SetSize(24);
        EXPECT_NE(f.Handle(), before);
        EXPECT_GT(GetTextWidth(&f, chinese), w12);
        EXPECT_GT(GetTextHeight(&f, chinese), h12);
    }
}
