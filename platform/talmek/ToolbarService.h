// The desktop's toolbar service: a factory creates its toolbars in the desktop from button tables and
// registers them under an owner name, so the desktop can show, hide and save them by owner. A button table
// is a run of ToolBarIDs rows ended by a row of four zeros.
#pragma once

#include <vector>

#include "platform/zorvik/AString.h"

struct AFX_MODULE_STATE;

// One toolbar button: command id and bitmap resource id of the factory's module (both -1 for a separator),
// the button flags, and a reserved word.
struct ToolBarIDs {
    int commandId;
    int bitmapId;
    int flags;
    int reserved;
};

namespace talmek {
// The rows of a table before its end row; a null table has none.
std::vector<ToolBarIDs> ToolbarRows(const ToolBarIDs* table);
inline bool IsSeparator(const ToolBarIDs& row) {
    return row.commandId == -1;
}
} // namespace talmek

class ToolbarService {
public:
    // Creates the toolbar `title` of `owner` with the buttons of `table`, whose bitmaps are the resources of
    // the module whose state is given; `kind` 1 docks it with the desktop's other tool bars.
    virtual bool CreateToolbar(const AString& title, const ToolBarIDs* table, const AString& owner,
                               AFX_MODULE_STATE* moduleState, int kind) = 0;
    // Files a created toolbar under its owner.
    virtual bool RegisterToolbar(const AString& owner, const AString& title, const ToolBarIDs* table) = 0;

protected:
    virtual ~ToolbarService() = default;
};

// The toolbar service of a desktop that keeps its toolbars itself: each created toolbar with its buttons in
// order, and the titles registered under each owner.
class CToolbarRegistry : public ToolbarService {
public:
    struct Toolbar {
        AString title;
        AString owner;
        std::vector<ToolBarIDs> buttons;
        AFX_MODULE_STATE* moduleState = nullptr;
        int kind = 0;
        bool registered = false;
    };

    ~CToolbarRegistry() override = default;

    // A second toolbar of the same owner and title is refused.
    bool CreateToolbar(const AString& title, const ToolBarIDs* table, const AString& owner,
                       AFX_MODULE_STATE* moduleState, int kind) override;
    // Only a created toolbar of that owner and title, with the same buttons, can be registered.
    bool RegisterToolbar(const AString& owner, const AString& title, const ToolBarIDs* table) override;

    const std::vector<Toolbar>& Toolbars() const { return m_toolbars; }
    const Toolbar* Find(const AString& owner, const AString& title) const;
    // The registered titles of an owner, in creation order.
    std::vector<AString> TitlesOf(const AString& owner) const;

private:
    std::vector<Toolbar> m_toolbars;
};
