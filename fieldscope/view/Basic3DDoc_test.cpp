// The 3D document and its document-based windows: the preferences block through its bytes (round trips,
// packing, damaged and missing items, bounded light counts, the settings store left alone), windows of one
// document sharing drag mode and background on their pixels, the visibility commands driven through the
// frames' command messages, closing all windows, the reference view, and the view context's answers.
#include "fieldscope/view/Basic3DDoc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/view/BasicDocBased3DView.h"
#include "fieldscope/view/FieldscopeContext.h"
#include "fieldscope/view/testing/DocFixtures.h"
#include "platform/mfc/WinApp.h"
#include "platform/zorvik/Assert.h"
#include "platform/zorvik/Block.h"

using ::testing::ElementsAre;
using namespace testing_view;

namespace testing_view {
// Windows are opened from the view's runtime class, as RUNTIME_CLASS(FixtureDocView) below, so the
// fixtures need runtime creation. The macros define members of the classes and therefore stand in
// the fixtures' namespace.
IMPLEMENT_DYNCREATE(FixtureDoc, Basic3DDoc)
IMPLEMENT_DYNCREATE(FixtureDocView, BasicDocBased3DView)
} // namespace testing_view

namespace {

using Color = std::array<float, 3>;

// Every preference value of a document, for comparing two documents.
struct Prefs {
    bool plain = true, needLights = true;
    // Zeroed, so the second colour of a plain document, which Of never fills, is the same in every
    // snapshot.
    Color first{}, second{}, ambient{};
    std::vector<std::pair<Color, Color>> lights;

    // Reads through the public getters only, so a snapshot shows what a view would get. The light
    // list is as long as the document's count, which lets tests compare counts by its size.
    static Prefs Of(const Basic3DDoc& doc) {
        Prefs p;
        p.plain = doc.IsPlainBackground();
        if (p.plain)
            doc.GetPlainBakColor(p.first.data());
        else
            doc.GetGradientBakColor(p.first.data(), p.second.data());
        p.needLights = doc.GetNeedLights();
        doc.GetAmbientLight(p.ambient.data());
        for (short i = 0; i < doc.GetNumDistantLights(); ++i) {
            Color c{}, pos{};
            doc.GetDistantLight(i, c.data(), pos.data());
            p.lights.push_back({c, pos});
        }
        return p;
    }
};

// Allows one byte step, since packing truncates: 0.5 is stored as 127 and returns as about 0.498,
// off by 0.002 where 1/255 is about 0.0039.
void ExpectColorNear(const Color& a, const Color& b, const char* what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1.0 / 255 + 1e-6) << what << " component " << i;
}

// Serialises and parses again, so the reading side sees only what survives in the stored bytes and
// no object of the writer.
io::CBlock ThroughBytes(const io::CBlock& block) {
    return io::CBlock::FromBytes(block.ToBytes());
}

// The named block inside a parent written by a document.
io::CBlock PrefsBlockOf(const io::CBlock& parent) {
    // The extraction looks the block up by the name given here. A missing block is reported by the
    // expectation below, and the test still goes on.
    io::CBlock block{AString(Basic3DDoc::kPreferencesBlock)};
    parent >> block;
    EXPECT_TRUE(parent.GetStatus());
    return block;
}

// ---- The preferences block

TEST_F(DocTest, GradientWithTwoLightsRoundTripsThroughTheBlocksBytes) {
    const float lower[3] = {0.2f, 0.4f, 0.6f}, upper[3] = {1.0f, 0.0f, 0.5f}, ambient[3] = {0.3f, 0.3f, 0.1f};
    const float c0[3] = {1, 0.5f, 0}, p0[3] = {1, 2, 3}, c1[3] = {0, 0, 1}, p1[3] = {-4.5f, 0, 0.25f};
    doc->SetGradientBakColor(lower, upper);
    doc->SetNeedLights(false);
    doc->SetAmbientLight(ambient);
    // Drops the lights the document started with; setting lights 0 and 1 afterwards raises the
    // count to two.
    doc->SetNumDistantLights(0);
    doc->SetDistantLight(0, c0, p0);
    doc->SetDistantLight(1, c1, p1);

    io::CBlock parent(AString(L"Project"));
    EXPECT_TRUE(doc->Write(parent));
    const io::CBlock block = PrefsBlockOf(ThroughBytes(parent));
    // Items in their stored order, with their stored names.
    std::vector<std::wstring> names;
    // An item is either a named value or a vector, and As answers null for the other kind, so each
    // item adds at most one name.
    for (const auto& item : block.Items()) {
        if (auto* v = item.As<io::CBlock_named_value>()) names.push_back(v->GetName().c_str());
        if (auto* v = item.As<io::CBlock_vec>()) names.push_back(v->GetName().c_str());
    }
    EXPECT_THAT(names, ElementsAre(L"Plane Background", L"BackgroundColor1", L"BackgroundColor2",
                                   L"Need Lights", L"Ambient Light", L"Num Lights", L"Light0", L"Light1"));
    const auto* upperItem = block.Items()[2].As<io::CBlock_named_value>();
    ASSERT_NE(upperItem, nullptr);
    // The upper colour (1, 0, 0.5) packs to 255 in red, 0 in green and 127 (0x7F) in blue.
    unsigned long upperWord = 0;
    EXPECT_TRUE(upperItem->GetValue().Query(upperWord));
    EXPECT_EQ(upperWord, 0x7F00FFul) << "red in the low byte, blue above green";

    // A second document with its own attributes, so matching values can only have come through the
    // block.
    FixtureDoc other;
    other.Initialize(&desktop);
    io::CBlock read = ThroughBytes(parent);
    EXPECT_EQ(other.Read(read), io::eReadOK);
    const Prefs a = Prefs::Of(*doc), b = Prefs::Of(other);
    EXPECT_FALSE(b.plain);
    EXPECT_FALSE(b.needLights);
    ExpectColorNear(a.first, b.first, "lower");
    ExpectColorNear(a.second, b.second, "upper");
    ExpectColorNear(a.ambient, b.ambient, "ambient");
    ASSERT_EQ(b.lights.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ExpectColorNear(a.lights[i].first, b.lights[i].first, "light colour");
        // Floats are widened to double when written and narrowed when read, which loses nothing,
        // so equality is exact here where the colours need a tolerance.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a.lights[i].second[k], b.lights[i].second[k]) << "positions exact";
    }
}

TEST_F(DocTest, PlainBackgroundWritesZeroAsSecondColourAndReadsBackPlain) {
    const float lower[3] = {0, 0, 1}, upper[3] = {0, 1, 0}, plain[3] = {0.5f, 0.25f, 1};
    doc->SetPlainBakColor(plain);
    io::CBlock parent(AString(L"Project"));
    doc->Write(parent);
    const io::CBlock block = PrefsBlockOf(parent);
    // Starts at 1, so a query that left it untouched could not pass for a stored zero.
    unsigned long second = 1;
    EXPECT_TRUE(block.Items()[2].As<io::CBlock_named_value>()->GetValue().Query(second));
    EXPECT_EQ(second, 0ul);

    FixtureDoc other;
    other.Initialize(&desktop);
    // The reader begins with a gradient; ending up plain proves that the flag in the block
    // switched the kind.
    other.SetGradientBakColor(lower, upper);
    other.Read(ThroughBytes(parent));
    EXPECT_TRUE(other.IsPlainBackground());
    Color got{};
    other.GetPlainBakColor(got.data());
    ExpectColorNear(got, {0.5f, 0.25f, 1}, "plain");
}

TEST(Basic3DDocPacking, ComponentsAreTruncatedNotRounded) {
    struct Case {
        float value;
        // 0.999 scales to 254.745 and 0.5 to 127.5, which rounding would turn into 255 and 128.
        // The float nearest to 1/255 lies just above it, so it still reaches 1.
        unsigned long byte;
    } cases[] = {{0.0f, 0}, {0.999f, 254}, {1.0f, 255}, {0.5f, 127}, {1.0f / 255, 1}};
    for (const Case& c : cases) {
        // The same value in red and blue with green at zero shows the byte positions as well: 0.5
        // must give 0x7F007F.
        const float rgb[3] = {c.value, 0, c.value};
        EXPECT_EQ(Basic3DDoc::PackColor(rgb), c.byte | (c.byte << 16)) << c.value;
    }
    // NaN and infinity fall in the two low bytes, which the mask keeps. The -1 in blue is finite
    // and packs to the byte 1, so that byte is left out of the comparison.
    const float odd[3] = {NAN, INFINITY, -1};
    EXPECT_EQ(Basic3DDoc::PackColor(odd) & 0xFFFFul, 0ul) << "values that are no number pack as 0";
    float back[3];
    // The low three bytes are FF, 00 and FF; everything above them must have no effect on the
    // result.
    Basic3DDoc::UnpackColor(0xFFFFFFFFFF00FFul, back);
    EXPECT_FLOAT_EQ(back[0], 1.0f);
    EXPECT_FLOAT_EQ(back[1], 0.0f);
    EXPECT_FLOAT_EQ(back[2], 1.0f) << "bits above blue are ignored";
}

TEST_F(DocTest, LightCountsFromNoneToAllRoundTrip) {
    // The two ends of the accepted range. With no lights the loops in Write and Read do not run at
    // all; with eight every light is stored.
    for (short count : {short(0), short(8)}) {
        FixtureDoc source;
        source.Initialize(&desktop);
        source.SetNumDistantLights(0);
        for (short i = 0; i < count; ++i) {
            const float c[3] = {i / 8.0f, 0, 1}, p[3] = {float(i), 1, -1};
            source.SetDistantLight(i, c, p);
        }
        io::CBlock parent(AString(L"Project"));
        source.Write(parent);
        // Six fixed items come before the lights, so the block has 6 items for no lights and 14
        // for eight.
        EXPECT_EQ(PrefsBlockOf(parent).Items().size(), 6u + count);
        FixtureDoc target;
        target.Initialize(&desktop);
        // Three lights beforehand, so reading must shrink the list in one case and grow it in the
        // other.
        target.SetNumDistantLights(3);
        target.Read(ThroughBytes(parent));
        EXPECT_EQ(target.GetNumDistantLights(), count);
        for (short i = 0; i < count; ++i) {
            Color c{}, p{};
            target.GetDistantLight(i, c.data(), p.data());
            EXPECT_EQ(p[0], float(i));
        }
    }
}

TEST_F(DocTest, NoPreferencesBlockAnswersNotFoundAndChangesNothing) {
    const float plain[3] = {0.1f, 0.2f, 0.3f};
    doc->SetPlainBakColor(plain);
    const Prefs before = Prefs::Of(*doc);
    io::CBlock parent(AString(L"Project"));
    // Another block is present, so the answer depends on the name and not merely on an empty
    // parent.
    parent << io::CBlock(AString(L"Other Preferences"));
    EXPECT_EQ(doc->Read(ThroughBytes(parent)), io::eReadNotFound);
    const Prefs after = Prefs::Of(*doc);
    ExpectColorNear(before.first, after.first, "plain");
    EXPECT_EQ(before.lights.size(), after.lights.size());
}

// A block built by hand: each item either as written, left out, or of a wrong type.
TEST_F(DocTest, MissingOrWrongTypedItemsKeepTheDocumentsValues) {
    enum class Form { Missing, WrongType };
    // The background colours are not in this list; they are always written intact, so the colour
    // checks below hold in every round.
    const wchar_t* items[] = {L"Plane Background", L"Need Lights", L"Ambient Light", L"Num Lights"};
    for (const wchar_t* damaged : items) {
        for (Form form : {Form::Missing, Form::WrongType}) {
            SCOPED_TRACE(testing::Message() << std::string(damaged, damaged + wcslen(damaged))
                                            << (form == Form::Missing ? " missing" : " wrong type"));
            FixtureDoc target;
            target.Initialize(&desktop);
            // These values differ from those put in the block, so each result shows whether it
            // came from the block or was kept: ambient 0.2 grey is the document's, pure blue the
            // block's.
            const float lower[3] = {0, 0, 0.4f}, upper[3] = {0.4f, 0, 0}, ambient[3] = {0.2f, 0.2f, 0.2f};
            const float c[3] = {1, 1, 1}, p[3] = {0, 0, 5};
            target.SetGradientBakColor(lower, upper);
            target.SetNeedLights(true);
            target.SetAmbientLight(ambient);
            target.SetNumDistantLights(0);
            target.SetDistantLight(0, c, p);

            io::CBlock block{AString(Basic3DDoc::kPreferencesBlock)};
            // Adds the item as given unless it is the damaged one, which is left out or replaced
            // by a short under the same name.
            auto put = [&](const wchar_t* name, io::CBlock_value value) {
                if (AString(name) != AString(damaged))
                    block << io::CBlock_named_value(AString(name), value);
                else if (form == Form::WrongType)
                    block << io::CBlock_named_value(AString(name), io::CBlock_value(short(7)));
            };
            put(L"Plane Background", io::CBlock_value(false));
            put(L"BackgroundColor1", io::CBlock_value(0x0000FFul));
            put(L"BackgroundColor2", io::CBlock_value(0x00FF00ul));
            put(L"Need Lights", io::CBlock_value(false));
            put(L"Ambient Light", io::CBlock_value(0xFF0000ul));
            // A short is the right type for this item, so its wrong-typed form has to be something
            // else, here a bool.
            if (AString(damaged) == AString(L"Num Lights") && form == Form::WrongType)
                block << io::CBlock_named_value(AString(L"Num Lights"), io::CBlock_value(true));
            else
                put(L"Num Lights", io::CBlock_value(short(1)));
            io::CBlock_vec light(AString(L"Light0"));
            light << 0x00FF00ul << 1.0 << 2.0 << 3.0;
            block << light;
            io::CBlock parent(AString(L"Project"));
            parent << block;

            EXPECT_EQ(target.Read(ThroughBytes(parent)), io::eReadOK);
            const Prefs got = Prefs::Of(target);
            EXPECT_FALSE(got.plain) << "the document's own kind is a gradient, as is the block's";
            ExpectColorNear(got.first, {1, 0, 0}, "lower");
            // The block says false and the document true, so true is expected only when this very
            // item is the damaged one.
            EXPECT_EQ(got.needLights, AString(damaged) == AString(L"Need Lights"))
                << "a missing flag keeps the document's, not the background's";
            ExpectColorNear(got.ambient,
                            AString(damaged) == AString(L"Ambient Light") ? Color{0.2f, 0.2f, 0.2f}
                                                                          : Color{0, 0, 1},
                            "ambient");
            // One light either way: the block stores 1 and the document already has one. Light0 is
            // therefore read even when the count is damaged.
            ASSERT_EQ(got.lights.size(), 1u);
            ExpectColorNear(got.lights[0].first, {0, 1, 0}, "light colour");
            EXPECT_EQ(got.lights[0].second[2], 3.0f);
        }
    }
}

// A count the attributes refuse keeps the document's count; the loop runs to the count they accepted.
TEST_F(DocTest, LightCountFromTheBlockStaysBoundedAndMissingLightsAreSkipped) {
    CAssertCapture asserts;
    struct Case {
        short stored;
        // A refused count is not clamped: 9 and -1 both leave the two lights the document had, not
        // 8 or 0. The 3 is within range and adds a light.
        short expected;
    } cases[] = {{9, 2}, {-1, 2}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FixtureDoc target;
        target.Initialize(&desktop);
        target.SetNumDistantLights(0);
        const float keep[3] = {0.2f, 0.4f, 0.6f}, at[3] = {7, 7, 7};
        // Setting light 1 on an empty list makes the count two, the number expected after a
        // refusal.
        target.SetDistantLight(1, keep, at);
        io::CBlock block{AString(Basic3DDoc::kPreferencesBlock)};
        block << io::CBlock_named_value(AString(L"Num Lights"), io::CBlock_value(c.stored));
        // Only the first light has its vector.
        io::CBlock_vec light(AString(L"Light0"));
        light << 0xFFFFFFul << 1.0 << 0.0 << 0.0;
        block << light;
        io::CBlock parent(AString(L"Project"));
        parent << block;
        EXPECT_EQ(target.Read(ThroughBytes(parent)), io::eReadOK);
        EXPECT_EQ(target.GetNumDistantLights(), c.expected);
        // Light1 has no vector in the block, so Read skips it and its colour and position must be
        // the ones set above.
        if (c.expected >= 2) {
            Color col{}, pos{};
            target.GetDistantLight(1, col.data(), pos.data());
            ExpectColorNear(col, {0.2f, 0.4f, 0.6f}, "a light without its vector keeps its colour");
            EXPECT_EQ(pos[0], 7.0f);
        }
    }
}

TEST_F(DocTest, ReadingWritesNothingToTheStoreWhileDirectionAndProjectionSaveAtOnce) {
    io::CBlock parent(AString(L"Project"));
    doc->Write(parent);
    // Counted after Write and before Read, so the comparison covers reading and the two setters
    // that follow. Background and lights belong to the project and must not touch the settings
    // store.
    const int saves = desktop.Saves();
    doc->Read(ThroughBytes(parent));
    const float plain[3] = {1, 0, 0};
    doc->SetPlainBakColor(plain);
    doc->SetNeedLights(false);
    EXPECT_EQ(desktop.Saves(), saves);
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"view direction",
         [&] {
             const float d[3] = {0, 0, -2};
             doc->SetViewDirection(d);
         }},
        {"orthographic", [&] { doc->SetProjectionTypeToOrtho(); }},
        {"perspective", [&] { doc->SetProjectionTypeToPerspective(2.5f); }},
    };
    for (const Case& c : cases) {
        const int before = desktop.Saves();
        c.act();
        // Exactly one save per call: none would lose the setting, and more would mean the same
        // change was stored repeatedly.
        EXPECT_EQ(desktop.Saves(), before + 1) << c.what;
    }
}

// ---- Windows of one document

TEST_F(DocTest, TwoWindowsShareDragModeAndBackground) {
    FixtureDocView* first = OpenWindow();
    FixtureDocView* second = OpenWindow();
    ASSERT_TRUE(first && second);
    // The document's mode is still 0 here, and the view reports that as 41000.
    EXPECT_EQ(first->GetDragMode(), 41000u) << "no mode set yet means the normal mode";
    // The view passes the mode on to the document, which is where the second window finds it.
    first->SetDragMode(41002);
    EXPECT_EQ(second->GetDragMode(), 41002u);
    EXPECT_EQ(doc->GetDragMode(), 41002u);

    float green[3] = {0, 1, 0};
    first->SetPlainBakColor(green);
    // Both windows are painted, though only the first was given the colour, because the background
    // lives in the shared document.
    for (CView* view : {static_cast<CView*>(first), static_cast<CView*>(second)}) {
        const Picture picture = PaintAndCapture(view);
        EXPECT_TRUE(Near(At(picture, 2, 2), Rgb(0, 255, 0))) << std::hex << At(picture, 2, 2);
    }
    float lower[3] = {0, 0, 0}, upper[3] = {1, 1, 1};
    second->SetGradientBakColor(lower, upper);
    for (CView* view : {static_cast<CView*>(first), static_cast<CView*>(second)}) {
        const Picture picture = PaintAndCapture(view);
        // Rows count upward in the capture: row 1 lies near the bottom edge and row 98 near the
        // top. The bounds leave room for the gradient's first steps.
        EXPECT_LT(At(picture, 60, 1) & 0xFF, 40u) << "dark at the bottom";
        EXPECT_GT(At(picture, 60, 98) & 0xFF, 215u) << "light at the top";
    }
}

TEST_F(DocTest, SelectionCommandsWithoutAnActive3DViewDoNothing) {
    FixtureDocView* view = OpenWindow();
    ASSERT_NE(view, nullptr);
    NamedFixture* a = AddDrawing("a", 1, 0, 0);
    a->selected = true;
    view->ShowDrawing(a);
    Activate(nullptr);
    // The all-views commands are among these: they too stop when there is no active 3D view,
    // before the selection is cleared, hence no deselection below.
    for (UINT id : {41071u, 41072u, 41082u, 41083u})
        Command(frames[0], id);
    EXPECT_TRUE(view->IsDisplayed(a));
    EXPECT_TRUE(a->selected);
    EXPECT_EQ(doc->deselects, 0);
    // A view of another document as the active one counts as none.
    FixtureDoc otherDoc;
    CFrameWnd* otherFrame = OpenDocWindow(&otherDoc, 50, 50, RUNTIME_CLASS(FixtureDocView));
    ASSERT_NE(otherFrame, nullptr);
    Activate(otherFrame->GetActiveView());
    // The active view is a 3D view, but it is not in this document's list, and that alone makes
    // the answer null.
    EXPECT_EQ(doc->GetActive3DView(), nullptr);
    Command(frames[0], 41071);
    EXPECT_TRUE(view->IsDisplayed(a));
    // Closed by hand before the local document goes out of scope, so its view does not outlive it.
    otherFrame->DestroyWindow();
}

TEST_F(DocTest, HideSelectedInAllViewsDeselectsAndHidesInEveryView) {
    FixtureDocView* first = OpenWindow();
    FixtureDocView* second = OpenWindow();
    ASSERT_TRUE(first && second);
    NamedFixture* red = AddDrawing("red", 1, 0, 0);
    NamedFixture* fixed = AddDrawing("fixed", 0, 0, 1);
    // Moved well away from the middle, so the pixel checked below shows either the red drawing or
    // the background.
    fixed->quad.x0 = fixed->quad.y0 = -3;
    fixed->quad.x1 = fixed->quad.y1 = -2.5f;
    red->selected = fixed->selected = true;
    fixed->changeable = false;
    for (FixtureDocView* v : {first, second}) {
        // A white background without lighting gives pure colours, so the pixel can be compared
        // with plain red and plain white.
        float white[3] = {1, 1, 1};
        v->SetPlainBakColor(white);
        v->SetNeedLights(false);
        v->ShowDrawing(std::vector<const INamedDrawing3D*>{red, fixed});
        EXPECT_TRUE(Near(At(PaintAndCapture(v), 60, 50), Rgb(255, 0, 0)));
    }
    Activate(first);
    EXPECT_EQ(doc->GetActive3DView(), first);
    CCmdUI state;
    state.m_nID = 41071;
    // A true result means the document's message map has an update handler for this command.
    EXPECT_TRUE(doc->OnCmdMsg(41071, CN_UPDATE_COMMAND_UI, &state, nullptr));
    Command(frames[0], 41071);
    EXPECT_EQ(doc->deselects, 1);
    EXPECT_FALSE(red->selected);
    for (FixtureDocView* v : {first, second}) {
        EXPECT_FALSE(v->IsDisplayed(red));
        EXPECT_TRUE(v->IsDisplayed(fixed)) << "a drawing that cannot change visibility stays";
        EXPECT_TRUE(Near(At(PaintAndCapture(v), 60, 50), Rgb(255, 255, 255)));
        // The first entry is the showing of both drawings, the second the hiding of one: the
        // unchangeable drawing was filtered out before the views were called.
        EXPECT_THAT(v->updates,
                    ElementsAre(std::pair<size_t, bool>{2, true}, std::pair<size_t, bool>{1, false}));
    }
}

TEST_F(DocTest, ShowAllInTheActiveViewShowsDefaultDrawingsThereOnly) {
    FixtureDocView* first = OpenWindow();
    FixtureDocView* second = OpenWindow();
    ASSERT_TRUE(first && second);
    NamedFixture* shown = AddDrawing("shown", 1, 0, 0);
    NamedFixture* hidden = AddDrawing("hidden", 0, 1, 0);
    hidden->shownByDefault = false;
    // The second window is activated so that a command acting on the first view in the list would
    // be noticed.
    Activate(second);
    Command(frames[1], 41074);
    EXPECT_THAT(second->GetVisibleDrawings(), ElementsAre(shown));
    EXPECT_TRUE(first->GetVisibleDrawings().empty());
    // The same command for all views now reaches the first window too, and the drawing not shown
    // by default stays out there as well.
    Command(frames[1], 41073);
    EXPECT_THAT(first->GetVisibleDrawings(), ElementsAre(shown));
}

TEST_F(DocTest, SelectionUpdateRulesFollowTheQueries) {
    NamedFixture* a = AddDrawing("a", 1, 0, 0);
    for (bool selected : {false, true}) {
        a->selected = selected;
        for (UINT id : {41071u, 41072u, 41082u, 41083u}) {
            struct Probe : CCmdUI {
                void Enable(BOOL on) override { enabled = on; }
                // Starts at -1, so a handler that never calls Enable is told apart from one that
                // disables the item with 0.
                int enabled = -1;
            } probe;
            probe.m_nID = id;
            EXPECT_TRUE(doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr));
            EXPECT_EQ(probe.enabled, selected ? 1 : 0) << id;
        }
    }
}

TEST_F(DocTest, CloseAllWindowsDestroysEveryFrameAndKeepsTheDocument) {
    OpenWindow();
    OpenWindow();
    ASSERT_EQ(doc->GetViewCount(), 2);
    // The handles are copied first, because the frames cannot be asked for them once they are
    // destroyed.
    std::vector<HWND> windows;
    for (CFrameWnd* f : frames)
        windows.push_back(f->m_hWnd);
    doc->CloseAllWindows();
    // The fixture's list still points to the destroyed frames, so it is emptied before anything
    // can use them.
    frames.clear();
    EXPECT_EQ(doc->GetViewCount(), 0);
    for (HWND w : windows)
        EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(doc->view_begin(), doc->view_end());
    // With this flag off, closing the last view does not delete the document, which the checks
    // here still use.
    EXPECT_FALSE(doc->m_bAutoDelete);
}

TEST_F(DocTest, NewViewTakesAndClearsTheReferenceView) {
    FixtureDocView* first = OpenWindow();
    doc->SetReferenceView(first);
    FixtureDocView* second = OpenWindow();
    ASSERT_NE(second, nullptr);
    // The new window used up the reference view, so a window opened later does not copy from it
    // again.
    EXPECT_EQ(doc->GetReferenceView(), nullptr);
    ASSERT_NE(second->GetContext(), nullptr);
    // The cast matters: the interface part of the view can lie at another address than the view
    // itself, so the pointers are compared as the same type.
    EXPECT_EQ(second->GetContext()->GetIFieldscope(), static_cast<const IFieldscope*>(second));
    // Views are walked in the order in which their windows were opened.
    std::vector<CView*> views(doc->view_begin(), doc->view_end());
    EXPECT_THAT(views, ElementsAre(first, second));
}

TEST_F(DocTest, ViewDirectionBelowTheModelsBoundIsRefused) {
    FixtureDocView* view = OpenWindow();
    ASSERT_NE(view, nullptr);
    float before[3];
    doc->GetViewDirection(before);
    const int saves = desktop.Saves();
    CAssertCapture asserts;
    // Zero, a length close to zero and NaN cannot be normalised to a direction; each must leave
    // both the stored direction and the save count alone.
    for (float tiny : {0.0f, 1e-30f, NAN}) {
        float d[3] = {tiny, 0, 0};
        view->SetViewDirection(d);
    }
    float after[3];
    doc->GetViewDirection(after);
    EXPECT_EQ(desktop.Saves(), saves);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(before[i], after[i]);
    // Length 3 along y becomes (0, 1, 0), written back to the caller's array, kept by the document
    // and saved once.
    float d[3] = {0, 3, 0};
    view->SetViewDirection(d);
    EXPECT_FLOAT_EQ(d[1], 1.0f) << "normalised in the caller's array";
    doc->GetViewDirection(after);
    EXPECT_FLOAT_EQ(after[1], 1.0f);
    EXPECT_EQ(desktop.Saves(), saves + 1);
}

TEST_F(DocTest, SelectionStaysVisibleWhereItAppliesWhateverTheVisibilitySettings) {
    FixtureDocView* view = OpenWindow();
    ASSERT_NE(view, nullptr);
    NamedFixture* a = AddDrawing("a", 1, 0, 0);
    NamedFixture* elsewhere = AddDrawing("elsewhere", 0, 1, 0);
    a->selected = elsewhere->selected = true;
    // Selected as well, but not applicable in this view, so selection alone must not bring it into
    // the list.
    elsewhere->inContext = false;
    CFieldscope::DrawingList list;
    view->GetVisibleDrawingList(list);
    // Neither drawing was ever shown with ShowDrawing; this one is listed only because it is
    // selected.
    EXPECT_THAT(list, ElementsAre(a));
    EXPECT_TRUE(view->IsDrawingVisible(a));
    CFieldscopeDefaults::GetDefaults().SetIsSelectionVisible(false);
    // The list still holds the earlier result; finding it empty also shows that the call replaces
    // the contents and does not append.
    view->GetVisibleDrawingList(list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(view->IsDrawingVisible(a));
}

// ---- The view context

TEST_F(DocTest, ContextAnswersFollowTheDefaultsNotTheDocument) {
    FixtureDocView* view = OpenWindow();
    ASSERT_NE(view, nullptr);
    const IFieldscopeContext* context = view->GetContext();
    ASSERT_NE(context, nullptr);
    auto& defaults = CFieldscopeDefaults::GetDefaults().Attribs();
    // Set after the context was obtained, so the answers below show that it reads the defaults
    // when asked and keeps no copy from its creation.
    defaults.SetIsEmphasizedSelection(false);
    defaults.SetDeEmphasisTransparency(0.25f);
    defaults.SetHasSelectionTransparency(false);
    defaults.SetSelectionTransparency(0.75f);
    EXPECT_FALSE(context->GetIsEmphasizedSelection());
    EXPECT_FLOAT_EQ(context->GetDeEmphasisTransparency(), 0.25f);
    EXPECT_FALSE(context->GetHasSelectionTransparency());
    EXPECT_FLOAT_EQ(context->GetSelectionTransparency(), 0.75f);
    EXPECT_EQ(context->GetDesignInstance(), nullptr);

    // Selected somewhere in the document, nothing shown here.
    AddDrawing("a", 1, 0, 0)->selected = true;
    CFieldscopeDefaults::GetDefaults().SetIsSelectionVisible(true);
    // With the selection made visible, a selected drawing counts although this view was never told
    // to show it.
    EXPECT_TRUE(context->IsAnythingSelectedInView());
    CFieldscopeDefaults::GetDefaults().SetIsSelectionVisible(false);
    EXPECT_FALSE(context->IsAnythingSelectedInView());
    // With that setting off, the selected drawing has to be displayed in this view before it
    // counts.
    view->ShowDrawing(doc->drawings[0]);
    EXPECT_TRUE(context->IsAnythingSelectedInView());

    // A context without a view must still answer: no interface, and nothing selected.
    CFieldscopeContext detached(nullptr);
    EXPECT_EQ(detached.GetIFieldscope(), nullptr);
    EXPECT_FALSE(detached.IsAnythingSelectedInView());
}

} // namespace
