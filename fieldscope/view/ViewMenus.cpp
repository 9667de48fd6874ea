/*
 * Builds the menus as nested values and stores them by id in the current module's resources. Small
 * helpers make commands, separators and popups, and each menu is a list with one popup that holds
 * its items. Both large menus use the same command ids for the same actions, so a changed id must
 * be changed in both.
 */
#include "fieldscope/view/ViewMenus.h"

#include "platform/mfc/Module.h"
#include "platform/win32/ModuleResources.h"

namespace {

using win32::MenuTemplateItem;

// The empty braces are the child items, which only a popup has.
MenuTemplateItem Command(UINT id, const wchar_t* text) {
    return {MF_STRING, id, text, {}};
}
MenuTemplateItem Separator() {
    return {MF_SEPARATOR, 0, L"", {}};
}
// A popup sends no command of its own, hence the id 0.
MenuTemplateItem Popup(const wchar_t* text, std::vector<MenuTemplateItem> items) {
    return {MF_POPUP, 0, text, std::move(items)};
}

// One popup holding "&View" and a separator; the view puts its escape item in front and the common items
// after.
std::vector<MenuTemplateItem> ViewInteraction() {
    return {Popup(
        L"View Interaction",
        {Popup(L"&View", {Command(41001, L"&Rotate"), Command(41002, L"Pa&n"), Command(41003, L"&Zoom"),
                          Separator(), Command(41013, L"Zoom &In"), Command(41014, L"Zoom &Out"), Separator(),
                          Command(41005, L"&Fit All\tCtrl+D"), Command(41076, L"Fi&t Selection"), Separator(),
                          Command(41072, L"&Hide Selection"), Command(41082, L"Sh&ow Selection"), Separator(),
                          Command(41004, L"&Spin"), Command(41006, L"&Animate...")}),
         Separator()})};
}

// Texts here depend on the popup above them: 41005 reads "Active View" under "Fit All", but "Fit
// All" in the interaction popup. The five "All Views" items likewise have five different ids. What
// follows a tab character is only the shortcut's label; the menu does not make the key work.
std::vector<MenuTemplateItem> ViewMenu() {
    return {Popup(
        L"&View",
        {Popup(L"Modify &Attributes",
               {Command(41007, L"&Orientation..."), Command(41008, L"&Lighting..."),
                Command(41009, L"&Projection..."), Command(41021, L"&Background Color...")}),
         Separator(),
         Popup(L"&Rotate", {Command(41001, L"&Rotate Model Center"), Command(41080, L"Rotate Screen &Center"),
                            Command(41081, L"Rotate Current &Axis")}),
         Command(41002, L"Pa&n"),
         Command(41003, L"&Zoom"),
         Separator(),
         Command(41013, L"Zoom &In"),
         Command(41014, L"Zoom &Out"),
         Separator(),
         Popup(L"&Fit All", {Command(41015, L"&All Views"), Command(41005, L"Active &View\tCtrl+D")}),
         Popup(L"Fi&t Selection", {Command(41075, L"&All Views"), Command(41076, L"Active &View")}),
         Popup(L"&Hide Selection", {Command(41071, L"&All Views"), Command(41072, L"Active &View\tCtrl+H")}),
         Popup(L"Show Selection", {Command(41083, L"&All Views"), Command(41082, L"Active &View")}),
         Popup(L"Sho&w All", {Command(41073, L"&All Views"), Command(41074, L"Active &View")}),
         Command(41054, L"Active View &Visibility..."),
         Separator(),
         Command(41004, L"&Spin"),
         Command(41006, L"&Animate..."),
         Separator(),
         Command(41079, L"Op&tions...")})};
}

} // namespace

void InstallFieldscopeViewMenus() {
    using namespace fieldscope_menus;
    // Held by reference, so the assignments reach the module's own table. Each one replaces the
    // entry for its id, so a second call adds no duplicates.
    auto& menus = win32::Resources(AfxGetResourceHandle()).Menus;
    menus[kViewInteraction] = ViewInteraction();
    menus[kViewMenu] = ViewMenu();
    menus[kColorKey] = {Popup(L"ColorKey", {Command(41058, L"&Hide"), Command(41057, L"&Modify...")})};
    menus[kViewInteraction2] = {Popup(L"View Interaction2", {Command(41062, L"&Copy Image")})};
    // Stored with its %s unfilled; the text must be formatted before it is shown.
    menus[kEscape] = {Popup(L"Escape", {Command(41077, L"&Escape %s Mode\tEsc")})};
}
