// Assertions, the debug log, part ids and the 3D types.
#include <gtest/gtest.h>

#include "platform/zorvik/Assert.h"
#include "platform/zorvik/DebugLog.h"
#include "platform/zorvik/Geom3D.h"
#include "platform/zorvik/Ids.h"
#include "platform/zorvik/MessageManager.h"

namespace {
// Returns twice its argument whether or not the assertion fails, so a result of -2 for -1 proves
// that the failed check did not leave the function.
int CheckPositive(int v) {
    CORE_ASSERT_IN("VkiPosition", v > 0);
    return v * 2; // execution goes on after a report
}
} // namespace

TEST(Assert, ReportsContinueAndSitesCanBeSilenced) {
    CAssertCapture capture;
    EXPECT_EQ(CheckPositive(-1), -2);
    EXPECT_EQ(CheckPositive(3), 6);
    ASSERT_EQ(capture.Reports().size(), 1u);
    EXPECT_EQ(capture.Reports()[0].file, "VkiPosition");
    EXPECT_TRUE(capture.Has("v > 0"));

    // The earlier report came before silencing was on, so this site reports once more and only the
    // second call is dropped: 1 + 1 = 2 reports.
    capture.m_silenceSites = true;
    CheckPositive(-1);
    CheckPositive(-1); // silenced after the report above
    EXPECT_EQ(capture.Reports().size(), 2u);

    // This flag is global and outlives the capture, so it must go back to false or later tests
    // would lose their reports.
    IgnoreAllAsserts_G = true;
    CORE_ASSERT(1 == 2);
    IgnoreAllAsserts_G = false;
    EXPECT_EQ(capture.Reports().size(), 2u);
}

TEST(Assert, DefaultReporterWritesTheDebugLog) {
    CDebugLogCapture log;
    CORE_ASSERT(false && "unreachable");
    VtlDebug(1, L"CFieldscope::RefreshMono aborted!\n");
    VtlDebug(1, L"[%s] %d\n", AString(L"x"), 5);
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_NE(log.Lines()[0].text.wstr().find(L"false && \"unreachable\""), std::wstring::npos);
    EXPECT_EQ(log.Lines()[1].text, L"CFieldscope::RefreshMono aborted!\n");
    EXPECT_EQ(log.Lines()[2].level, 1);
    EXPECT_EQ(log.Lines()[2].text, L"[x] 5\n");
}

TEST(Geometry, VectorsTransformsAndZero) {
    EXPECT_EQ(id::invalidID, -1L);
    EXPECT_TRUE(core::IsZero(0.0));
    // Half of DBL_MIN counts as zero, while DBL_MIN itself does not because the comparison is
    // strict.
    EXPECT_TRUE(core::IsZero(-DBL_MIN / 2));
    EXPECT_FALSE(core::IsZero(DBL_MIN));

    CUnitVector3D_T<double> u(3, 0, 4);
    EXPECT_DOUBLE_EQ(u.x(), 0.6);
    EXPECT_DOUBLE_EQ(u.Length(), 1.0);
    {
        CAssertCapture capture;
        CUnitVector3D_T<double> zero(0, 0, 0);
        EXPECT_TRUE(capture.Has("norm > 0.0"));
        EXPECT_EQ(zero, CVec3D_T<double>(0, 0, 0));
    }
    CVec3D_T<double> x(1, 0, 0), y(0, 1, 0);
    EXPECT_EQ(x.Cross(y), CVec3D_T<double>(0, 0, 1));
    EXPECT_EQ(-x, CVec3D_T<double>(-1, 0, 0));
    EXPECT_EQ(x.Dot(y), 0.0);

    CTransf3D t = coordinate_transf(CPos3D_T<double>(1, 2, 3), CUnitVector3D_T<double>(0, 1, 0),
                                    CUnitVector3D_T<double>(0, 0, 1));
    // Local axes (y, z, x): the local point (1, 0, 0) lies one unit along world y from the origin.
    EXPECT_EQ(t.Transform(CPos3D_T<double>(1, 0, 0)), CPos3D_T<double>(1, 3, 3));
    // The third row is y x z = (1, 0, 0), so local (0, 0, 1) gives (1, 0, 0) + (1, 2, 3) = (2, 2,
    // 3).
    EXPECT_EQ(t.Transform(CPos3D_T<double>(0, 0, 1)), CPos3D_T<double>(2, 2, 3));
    float m[16];
    t.GetTransformation4x4Matrix(m);
    // Each axis fills three floats and a 0: m[1] is the y part of the first axis (0, 1, 0), and
    // m[12] is the x of the origin.
    EXPECT_EQ(m[1], 1.0f);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST(MessageManager, KeepsMessagesWithTheirArgumentsInOrder) {
    IMessageManager* manager = GetGlobalIMessageManager();
    ASSERT_EQ(manager, GetGlobalIMessageManager());
    // The manager is one shared object, so messages left by earlier code would upset the counts
    // below.
    manager->ClearMessages();
    auto first = std::make_unique<VantrelMessage>(2, 0, 24464, 1, 6, AString(), AString());
    first->AddArg(AString(L"one "), 0);
    first->AddArg(AString(L"two"), 3);
    manager->AddMessage(std::move(first));
    // A null message is dropped, which is why the next one lands at index 1.
    manager->AddMessage(nullptr);
    manager->AddMessage(std::make_unique<VantrelMessage>(1, 4, 5, 6, 7, AString(L"s"), AString(L"d")));

    const auto& messages = manager->GetMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]->GetSeverity(), 2);
    EXPECT_EQ(messages[0]->GetMessageId(), 24464);
    EXPECT_EQ(messages[0]->GetElementType(), 6);
    EXPECT_EQ(messages[0]->GetArgText(), AString(L"one two"));
    ASSERT_EQ(messages[0]->GetArgs().size(), 2u);
    EXPECT_EQ(messages[0]->GetArgs()[1].flags, 3);
    EXPECT_EQ(messages[1]->GetSource(), AString(L"s"));
    EXPECT_EQ(messages[1]->GetDetail(), AString(L"d"));
    manager->ClearMessages();
    EXPECT_TRUE(manager->GetMessages().empty());
}
