// The menus of the 3D view as compiled-in resources of the current module: the context menus (4000 the
// interaction popup, 4017 a colour key's, 4026 the items every context menu ends with, 4037 the escape
// item) and 4014, the full view menu whose item texts the view's menus borrow.
#pragma once

namespace fieldscope_menus {

constexpr unsigned kViewInteraction = 4000;
constexpr unsigned kViewMenu = 4014;
constexpr unsigned kColorKey = 4017;
constexpr unsigned kViewInteraction2 = 4026;
constexpr unsigned kEscape = 4037;

} // namespace fieldscope_menus

// Adds the menus to the resources of the module current now; again is harmless.
void InstallFieldscopeViewMenus();
