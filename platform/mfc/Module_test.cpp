// Extension modules: a library's classes, menus and strings are found once its CDynLinkLibrary joined the
// current chain and no longer after it left; module-state guards nest and put the former state back.
// This file's classes belong to the library "testext".
#define AFX_MODULE_KEY "testext"

#include "platform/mfc/Module.h"

#include <gtest/gtest.h>

#include "platform/mfc/Afx.h"
#include "platform/win32/ModuleResources.h"
#include "platform/win32/testing/HeadlessTest.h"

namespace {

class CExtThing : public CObject {
    DECLARE_DYNCREATE(CExtThing)
};
IMPLEMENT_DYNCREATE(CExtThing, CObject)

// A class that reaches an interface through a virtual base, as views with host interfaces do.
struct IShape {
    virtual ~IShape() = default;
    virtual int Corners() const = 0;
};
class CShapeTarget : public CCmdTarget, public virtual IShape {
    DECLARE_DYNCREATE(CShapeTarget)
public:
    int Corners() const override { return 4; }
};
IMPLEMENT_DYNCREATE(CShapeTarget, CCmdTarget)

class MfcModuleTest : public win32::testing::HeadlessTest {};

TEST_F(MfcModuleTest, ALibrarysClassesAndResourcesAreFoundOnlyWhileItIsInTheChain) {
    HINSTANCE lib = win32::CreateModuleHandle("testext");
    win32::ModuleResources& res = win32::Resources(lib);
    res.Menus[77] = {{MF_STRING, 0, L"&Lib", {{MF_STRING, 5, L"Item", {}}}}};
    res.Strings[9001] = L"From the library";

    CMenu menu;
    CString text;
    EXPECT_EQ(CRuntimeClass::FromName("CExtThing"), nullptr);
    EXPECT_FALSE(menu.LoadMenu(77));
    EXPECT_FALSE(text.LoadString(9001));

    AFX_EXTENSION_MODULE ext;
    EXPECT_FALSE(AfxInitExtensionModule(ext, nullptr));
    ASSERT_TRUE(AfxInitExtensionModule(ext, lib));
    EXPECT_EQ(CRuntimeClass::FromName("CExtThing"), nullptr); // initialised is not yet joined

    new CDynLinkLibrary(ext);
    ASSERT_EQ(CRuntimeClass::FromName("CExtThing"), RUNTIME_CLASS(CExtThing));
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CExtThing"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CExtThing)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_TRUE(menu.LoadMenu(77));
    EXPECT_TRUE(text.LoadString(9001));
    EXPECT_EQ(text, "From the library");
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(9001), RT_STRING), lib);

    std::unique_ptr<CObject> shape(CRuntimeClass::CreateObject("CShapeTarget"));
    ASSERT_NE(shape, nullptr);
    CShapeTarget* target = DYNAMIC_DOWNCAST(CShapeTarget, shape.get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(dynamic_cast<IShape*>(target)->Corners(), 4);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CWnd, shape.get()), nullptr);

    AfxTermExtensionModule(ext);
    EXPECT_EQ(CRuntimeClass::FromName("CExtThing"), nullptr);
    CString again;
    EXPECT_FALSE(again.LoadString(9001));
    // The program's own classes are never a library's.
    EXPECT_EQ(CRuntimeClass::FromName("CWnd"), RUNTIME_CLASS(CWnd));
}

TEST_F(MfcModuleTest, ManagedStatesNestAndRestoreAndEachHasItsOwnChain) {
    AFX_MODULE_STATE* app = AfxGetAppModuleState();
    ASSERT_EQ(AfxGetModuleState(), app);
    AFX_MODULE_STATE other;
    other.m_moduleKey = "testext";
    HINSTANCE lib = win32::CreateModuleHandle("another");
    other.m_hCurrentInstanceHandle = other.m_hCurrentResourceHandle = lib;
    {
        AFX_MANAGE_STATE(&other);
        EXPECT_EQ(AfxGetModuleState(), &other);
        EXPECT_EQ(AfxGetInstanceHandle(), lib);
        EXPECT_EQ(afx::ManagedStateDepth(), 1);
        // The module's own classes are found while it is current.
        EXPECT_EQ(CRuntimeClass::FromName("CExtThing"), RUNTIME_CLASS(CExtThing));
        {
            AFX_MANAGE_STATE(app);
            EXPECT_EQ(AfxGetModuleState(), app);
            EXPECT_EQ(afx::ManagedStateDepth(), 2);
            EXPECT_EQ(CRuntimeClass::FromName("CExtThing"), nullptr);
        }
        EXPECT_EQ(AfxGetModuleState(), &other);

        AFX_EXTENSION_MODULE ext;
        ASSERT_TRUE(AfxInitExtensionModule(ext, win32::CreateModuleHandle("joined")));
        new CDynLinkLibrary(ext); // joins the chain of `other`, which frees it
        EXPECT_EQ(other.m_libraryList.size(), 1u);
        EXPECT_TRUE(app->m_libraryList.empty());
    }
    EXPECT_EQ(AfxGetModuleState(), app);
    EXPECT_EQ(afx::ManagedStateDepth(), 0);
}

} // namespace
