// The editor factory: initialisation against the desktop (holder, defaults, units, toolbars in order),
// the interface queries and the reference count, the toolbar and accelerator tables, the environment
// block, and the editors it makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fieldscope/view/Editor3DView.h"
#include "fieldscope/view/ViewMenus.h"
#include "fieldscope/view/testing/EditorHost.h"
#include "fieldscope/view/testing/ViewHost.h"
#include "platform/mfc/WinApp.h"
#include "platform/talmek/VantrelView.h"
#include "platform/win32/ModuleResources.h"
#include "platform/zorvik/Assert.h"

using namespace testing_view;
using ::testing::ElementsAre;

namespace {

// Gives each test a logging desktop of its own. The log is declared before the host that points to
// it, so it is built first and destroyed last.
class FactoryTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        InstallFieldscopeViewMenus();
        // Must run before a test constructs a factory, because the constructor loads the
        // accelerator table and asserts when it is missing.
        InstallEditor3DResources();
    }
    void TearDown() override {
        // InitializeFactory leaves the units pointing at this fixture's host, so they are reset
        // before the host is destroyed.
        Units::ResetUnits();
        ViewTest::TearDown();
    }

    CallLog log;
    TestDesktop host{&log};
};

// Turns a table into plain integer vectors that gmock can compare and print. Separators are kept
// as rows; the closing row of zeros is not part of the result.
std::vector<std::vector<int>> Rows(const ToolBarIDs* table) {
    std::vector<std::vector<int>> rows;
    for (const ToolBarIDs& row : talmek::ToolbarRows(table))
        rows.push_back({row.commandId, row.bitmapId, row.flags, row.reserved});
    return rows;
}

TEST_F(FactoryTest, InitializeHoldsTheDesktopReadsTheDefaultsAndMakesTheToolbarsInOrder) {
    // The setting is written and the defaults are reset before the factory is initialised, so the
    // false selection flag checked below can only come from reading this desktop's store.
    host.WriteIntSetting(0, CFieldscopeDefaults::GetDefaultRegistryPath(), L"SelectionVisible", 0);
    CFieldscopeDefaults::ResetDefaultsForTests();
    // Empties the shared holder, so that finding the host in it later proves InitializeFactory put
    // it there.
    SetFactoryDesktop(nullptr);
    auto* factory = new TestFactory(&log);
    // Raises the count from 0 to 1, which makes the single Release at the end the final one.
    factory->AddRef();
    ASSERT_TRUE(factory->InitializeFactory(&host));
    EXPECT_EQ(GetFactoryDesktop(), &host);
    EXPECT_EQ(factory->GetDesktopCallbacks(), &host);
    EXPECT_FALSE(CFieldscopeDefaults::GetDefaults().Attribs().GetIsSelectionVisible());
    EXPECT_TRUE(Units::IsInitialized());
    EXPECT_EQ(Units::GetApplication(), &host);
    EXPECT_EQ(Units::GetLengthUnitName(), AString(L"in"));
    // The order matters here: each toolbar is created before it is registered, and the interaction
    // toolbar comes before the visibility one.
    EXPECT_THAT(log, ElementsAre("create toolbar Test View Interaction of Test",
                                 "register toolbar Test View Interaction of Test",
                                 "create toolbar Test Visibility Interaction of Test",
                                 "register toolbar Test Visibility Interaction of Test"));
    // Three uses for each of the two toolbars: once in the title, once in the create call and once
    // in the register call.
    EXPECT_EQ(factory->ownerNameAsked, 6) << "the owner name is asked afresh for every use";
    EXPECT_THAT(host.toolbars.TitlesOf(AString(L"Test")),
                ElementsAre(AString(L"Test View Interaction"), AString(L"Test Visibility Interaction")));
    const auto* view = host.toolbars.Find(AString(L"Test"), AString(L"Test View Interaction"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->kind, 1);
    EXPECT_EQ(view->moduleState, AfxGetModuleState());
    // Nine buttons and two separators; the end row is not counted.
    EXPECT_EQ(view->buttons.size(), 11u);
    factory->Release();
    // The host dies with this test, so the holder goes back to the base fixture's desktop.
    SetFactoryDesktop(&desktop);
}

// Covers both early exits of InternalCreateToolbars: first no desktop at all, then a desktop that
// offers no toolbar service. Initialisation still answers true in both cases.
TEST_F(FactoryTest, NoDesktopOrNoToolbarServiceMakesNoToolbars) {
    auto* factory = new TestFactory(&log);
    EXPECT_TRUE(factory->InitializeFactory(nullptr));
    EXPECT_EQ(GetFactoryDesktop(), nullptr);
    EXPECT_TRUE(Units::IsInitialized());
    EXPECT_EQ(Units::GetApplication(), nullptr);
    // Without an application the length unit is "mm", whereas the host in the previous test
    // supplies "in".
    EXPECT_EQ(Units::GetLengthUnitName(), AString(L"mm"));
    host.offerToolbars = false;
    EXPECT_TRUE(factory->InitializeFactory(&host));
    // Checked before the release, because deleting the factory writes to the same log.
    EXPECT_TRUE(log.empty());
    factory->Release();
    SetFactoryDesktop(&desktop);
}

// Walks the count up through successful queries and back down to deletion, then covers a factory
// whose count was never raised.
TEST_F(FactoryTest, QueriesAndTheReferenceCount) {
    auto* factory = new TestFactory(&log);
    struct Case {
        GUID iid;
        HRESULT answer;
    };
    // The fourth id differs from the accepted third one only at its very end, so it shows that the
    // whole id is compared.
    const Case cases[] = {
        {IUnknown::uuid, S_OK},
        {MakeGuid("{B5035D70-6DB5-11D4-BC6C-0010A40A9614}"), S_OK},
        {MakeGuid("{8BC9E5C1-17F4-11D3-9591-0000C0DB3E0F}"), S_OK},
        {MakeGuid("{8BC9E5C1-17F4-11D3-9591-0000C0DB3E10}"), E_NOINTERFACE},
        {GUID_NULL, E_NOINTERFACE},
    };
    uint32_t count = 0;
    for (const Case& c : cases) {
        // A non-null marker makes it visible that a refused query really writes null to the out
        // pointer.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->QueryInterface(c.iid, &object), c.answer) << win32::GuidToString(c.iid);
        if (c.answer == S_OK) {
            EXPECT_EQ(object, static_cast<IEditor3DFactory*>(factory));
            ++count;
        } else {
            EXPECT_EQ(object, nullptr);
        }
        // Only a successful query adds a reference, so the expected count moves on the S_OK rows
        // alone and ends at 3.
        EXPECT_EQ(factory->GetReferenceCount(), count);
    }
    EXPECT_EQ(factory->QueryInterface(IUnknown::uuid, nullptr), E_POINTER);
    // The answer 4 also shows that the query with a null out pointer left the count at 3.
    EXPECT_EQ(factory->AddRef(), 4u);
    EXPECT_EQ(factory->Release(), 3u);
    EXPECT_EQ(factory->Release(), 2u);
    EXPECT_EQ(factory->Release(), 1u);
    // Drops earlier entries, so that the expectation after the last release sees nothing but the
    // deletion.
    log.clear();
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_THAT(log, ElementsAre("factory deleted"));

    // The host's creation reference: a release without an AddRef is the final one.
    auto* fresh = new TestFactory(&log);
    log.clear();
    EXPECT_EQ(fresh->Release(), 0u);
    EXPECT_THAT(log, ElementsAre("factory deleted"));
}

TEST_F(FactoryTest, ToolbarTables) {
    using H = Editor3DFactory::ToolbarHelper;
    const std::vector<int> sep{-1, -1, 4, 0};
    EXPECT_THAT(Rows(H::GetVisibilityToolbarButtons()),
                ElementsAre(std::vector<int>{41054, 4035, 4, 0}, sep, std::vector<int>{41072, 4043, 4, 0},
                            std::vector<int>{41071, 4050, 4, 0}, sep, std::vector<int>{41082, 4045, 4, 0},
                            std::vector<int>{41083, 4051, 4, 0}));
    const auto three = Rows(H::Get3DInteractionToolbarButtons());
    EXPECT_THAT(three,
                ElementsAre(std::vector<int>{41002, 4029, 4, 0}, std::vector<int>{41001, 4030, 4, 0},
                            std::vector<int>{41081, 4037, 4, 0}, std::vector<int>{41080, 4038, 4, 0},
                            std::vector<int>{41003, 4031, 4, 0}, sep, std::vector<int>{41013, 4032, 4, 0},
                            std::vector<int>{41014, 4033, 4, 0}, sep, std::vector<int>{41005, 4034, 4, 0},
                            std::vector<int>{41076, 4036, 4, 0}));
    // The 2D table is the 3D one without its rotations.
    auto withoutRotations = three;
    // Removing three of the 11 rows leaves 8, and both separators stay in place. Comparing with
    // the result ties the two tables together: a button added to one alone fails here.
    std::erase_if(withoutRotations,
                  [](const std::vector<int>& r) { return r[0] == 41001 || r[0] == 41080 || r[0] == 41081; });
    EXPECT_EQ(Rows(H::Get2DInteractionToolbarButtons()), withoutRotations);
}

TEST_F(FactoryTest, BaseAcceleratorMergesAfterTheHostsEntries) {
    auto* factory = new TestFactory(&log);
    HACCEL base = factory->GetBaseAccelerator();
    ASSERT_NE(base, nullptr);
    // The first call only asks for the size, the second fills a buffer of exactly that size.
    std::vector<ACCEL> baseEntries(size_t(CopyAcceleratorTable(base, nullptr, 0)));
    CopyAcceleratorTable(base, baseEntries.data(), int(baseEntries.size()));
    std::vector<std::pair<int, int>> keys;
    for (const ACCEL& e : baseEntries) {
        EXPECT_EQ(e.fVirt & (FVIRTKEY | FNOINVERT), FVIRTKEY | FNOINVERT);
        // Packs the key and the Ctrl flag into one number. Virtual-key codes fit below 0x10000, so
        // the flag cannot collide with them: Ctrl+D becomes 0x10044, a plain Escape stays 0x1B.
        keys.push_back({e.key | ((e.fVirt & FCONTROL) ? 0x10000 : 0), e.cmd});
    }
    EXPECT_THAT(keys, ElementsAre(std::pair{VK_ESCAPE, 41077}, std::pair{0x10000 | 'D', 41005},
                                  std::pair{0x10000 | 'E', 41084}, std::pair{0x10000 | 'F', 41085},
                                  std::pair{0x10000 | 'H', 41072}));

    const ACCEL own[3] = {{FVIRTKEY, 'A', 100}, {FVIRTKEY, 'B', 101}, {FVIRTKEY, 'C', 102}};
    HACCEL table = CreateAcceleratorTable(own, 3);
    // AddBaseAccelerator changes the handle in place, so the old value is kept to check what
    // became of it.
    HACCEL old = table;
    factory->AddBaseAccelerator(table);
    EXPECT_NE(table, old);
    // A destroyed table reports no entries, which is how the test sees that the old handle was
    // released.
    EXPECT_EQ(CopyAcceleratorTable(old, nullptr, 0), 0) << "the host's table was replaced";
    std::vector<ACCEL> merged(8);
    ASSERT_EQ(CopyAcceleratorTable(table, nullptr, 0), 8);
    CopyAcceleratorTable(table, merged.data(), 8);
    // Three host entries and five base entries make eight: indices 0 to 2 are the host's, 3 to 7
    // the base table's in its own order.
    EXPECT_EQ(merged[0].cmd, 100);
    EXPECT_EQ(merged[2].cmd, 102);
    EXPECT_EQ(merged[3].cmd, 41077);
    EXPECT_EQ(merged[7].cmd, 41072);
    // The merged table belongs to the caller; the factory destroys only its own base table.
    DestroyAcceleratorTable(table);
    factory->Release();
}

TEST_F(FactoryTest, AMissingAcceleratorIsReportedAndLeavesTheHostsTable) {
    // The table has to go before the factory is made, because it is loaded just once, in the
    // constructor. The next SetUp installs it again.
    win32::Resources(AfxGetResourceHandle()).Accelerators.erase(editor3d_resources::kBaseAccelerator);
    // Capturing starts before the construction, since the assertion fires inside the constructor.
    CAssertCapture asserts;
    auto* factory = new TestFactory(&log);
    EXPECT_TRUE(asserts.Has("hInst"));
    EXPECT_EQ(factory->GetBaseAccelerator(), nullptr);
    const ACCEL own[1] = {{FVIRTKEY, 'A', 100}};
    HACCEL table = CreateAcceleratorTable(own, 1);
    HACCEL old = table;
    factory->AddBaseAccelerator(table);
    // Without a base table the merge returns at once, so the handle is the same and still has to
    // be destroyed here.
    EXPECT_EQ(table, old);
    DestroyAcceleratorTable(table);
    factory->Release();
}

TEST_F(FactoryTest, EnvironmentRoundTripThroughBytes) {
    auto* writer = new TestFactory(&log, 7, 42);
    io::CBlock project(AString(L"Project"));
    ASSERT_TRUE(writer->WriteEnvironment(project));
    // Going through bytes checks the stored form and not merely the block in memory.
    const io::CBlock read = io::CBlock::FromBytes(project.ToBytes());
    // The name has to match GetFactoryName(), under which WriteEnvironment stored the block.
    io::CBlock environment(AString(L"TestFactory"));
    read >> environment;
    ASSERT_TRUE(read.GetStatus());

    // Starts from other numbers than the writer's, so 7 and 42 can only come from the block.
    auto* reader = new TestFactory(&log, 1, 2);
    EXPECT_EQ(reader->ReadEnvironment(environment), io::eReadOK);
    EXPECT_EQ(reader->GetVersion(), LocalVersion(7, 42));

    // A block without the entry, and an entry with only its first number, leave what is missing alone.
    auto* partial = new TestFactory(&log, 1, 2);
    EXPECT_EQ(partial->ReadEnvironment(io::CBlock(AString(L"TestFactory"))), io::eReadOK);
    EXPECT_EQ(partial->GetVersion(), LocalVersion(1, 2));
    io::CBlock half(AString(L"TestFactory"));
    io::CBlock_func entry(LocalVersion::kVersionKeyword);
    // Only the first number is written: 9 replaces the 1, while the second number keeps its 2.
    entry << int32_t(9);
    half << entry;
    EXPECT_EQ(partial->ReadEnvironment(half), io::eReadOK);
    EXPECT_EQ(partial->GetVersion(), LocalVersion(9, 2));
    writer->Release();
    reader->Release();
    partial->Release();
}

TEST_F(FactoryTest, MenusEditorsAndDefaultClasses) {
    auto* factory = new TestFactory(&log);
    std::vector<CMenu*> menus;
    std::vector<CCmdTarget*> targets;
    // The default GetMenu refuses, so CollectMenu must answer false and add nothing.
    EXPECT_FALSE(factory->CollectMenu(k_ViewMenu, menus, targets));
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(factory->GetFactoryTitle(), AString(L"TestFactory"));
    // Starts non-null, so the check below proves that the call cleared it.
    void* extension = &menus;
    factory->GetExtensionObject(1, &extension);
    EXPECT_EQ(extension, nullptr);

    CMultiDocTemplate* templ = factory->GetDocTemplate();
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->m_nIDResource, 1u);
    EXPECT_EQ(templ->m_pViewClass, RUNTIME_CLASS(CEditor3DView));
    EXPECT_EQ(templ->m_pFrameClass, RUNTIME_CLASS(CMDIVantrelChildWnd));
    EXPECT_EQ(templ->m_pDocClass, RUNTIME_CLASS(CEditor3DDoc));
    EXPECT_EQ(factory->GetCmdTarget().GetFactory(), factory);

    TestProject project(AString(L"P"));
    TestDesign design(AString(L"D"), &project);
    // Makes the host's CreateEditor3D answer null, which CreateEditor must pass on before it
    // restores any attributes.
    factory->makeEditors = false;
    EXPECT_EQ(factory->CreateEditor(&design), nullptr);
    factory->makeEditors = true;
    IEditor* editor = factory->CreateEditor(&design);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetEditorFactory(), factory);
    EXPECT_EQ(editor->GetEditorTypeName(), AString(L"Test"));
    // The editor refers to its factory, so it is deleted first.
    delete editor;
    factory->Release();

    // A factory without a document class is reported and still made; its editors get no document.
    CAssertCapture asserts;
    auto* broken = new TestFactory(&log, 1, 1, nullptr);
    EXPECT_TRUE(asserts.Has("pDocClass"));
    IEditor* lost = broken->CreateEditor(&design);
    EXPECT_TRUE(asserts.Has("doc"));
    // CreateEditor answers an IEditor, so the cast is needed to reach the concrete editor and ask
    // about its views.
    EXPECT_FALSE(dynamic_cast<CEditor3D*>(lost)->DoesEditorHaveAnyView());
    delete lost;
    broken->Release();
}

TEST_F(FactoryTest, TheTemplateGoesWithTheFactoryUnlessTheApplicationTookIt) {
    {
        // The inner scope ends the application's life before the second half, which needs to run
        // without one.
        CWinApp app("Field test");
        auto* factory = new TestFactory(&log);
        CMultiDocTemplate* templ = factory->GetDocTemplate();
        factory->HandTemplateToApplication();
        // The repeated call must change nothing; the single entry expected below would otherwise
        // be two.
        factory->HandTemplateToApplication();
        factory->Release();
        ASSERT_EQ(app.GetDocTemplates().size(), 1u);
        // The factory is already deleted here, so finding the same pointer in the list shows that
        // the template outlived it.
        EXPECT_EQ(app.GetDocTemplates()[0].get(), templ);
    }
    // Without an application the factory frees its own template (the leak check sees it).
    auto* alone = new TestFactory(&log);
    // With no application the call returns without marking the template as handed over, so the
    // destructor still deletes it.
    alone->HandTemplateToApplication();
    alone->Release();
}

} // namespace
