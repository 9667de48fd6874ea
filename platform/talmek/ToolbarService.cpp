/*
 * Keeps a list of toolbars that are first created and then registered. A zero-terminated button
 * table is turned into a vector of rows, and that copy is both stored at creation and compared at
 * registration. Creation has to come first, because registering only marks an entry that already
 * exists. Titles are listed per owner from the marked entries.
 */
#include "platform/talmek/ToolbarService.h"

#include <algorithm>

namespace {
bool SameButtons(const std::vector<ToolBarIDs>& a, const std::vector<ToolBarIDs>& b) {
    // The four-iterator form also compares lengths, so a table that is only the beginning of the
    // other does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ToolBarIDs& x, const ToolBarIDs& y) {
        return x.commandId == y.commandId && x.bitmapId == y.bitmapId && x.flags == y.flags &&
               x.reserved == y.reserved;
    });
}
} // namespace

std::vector<ToolBarIDs> talmek::ToolbarRows(const ToolBarIDs* table) {
    std::vector<ToolBarIDs> rows;
    if (!table) return rows;
    // All four fields must be zero to end the table; a separator row {-1, -1, 4, 0} does not stop
    // the loop.
    for (const ToolBarIDs* row = table;
         row->commandId != 0 || row->bitmapId != 0 || row->flags != 0 || row->reserved != 0; ++row)
        rows.push_back(*row);
    return rows;
}

bool CToolbarRegistry::CreateToolbar(const AString& title, const ToolBarIDs* table, const AString& owner,
                                     AFX_MODULE_STATE* moduleState, int kind) {
    if (!table || title.empty() || Find(owner, title)) return false;
    m_toolbars.push_back({title, owner, talmek::ToolbarRows(table), moduleState, kind, false});
    return true;
}

bool CToolbarRegistry::RegisterToolbar(const AString& owner, const AString& title, const ToolBarIDs* table) {
    for (Toolbar& toolbar : m_toolbars)
        if (toolbar.owner == owner && toolbar.title == title) {
            // Returning at once is enough, since CreateToolbar admits one entry per owner and
            // title.
            if (!SameButtons(toolbar.buttons, talmek::ToolbarRows(table))) return false;
            toolbar.registered = true;
            return true;
        }
    return false;
}

// The pointer refers into m_toolbars, so a later CreateToolbar may invalidate it.
const CToolbarRegistry::Toolbar* CToolbarRegistry::Find(const AString& owner, const AString& title) const {
    for (const Toolbar& toolbar : m_toolbars)
        if (toolbar.owner == owner && toolbar.title == title) return &toolbar;
    return nullptr;
}

std::vector<AString> CToolbarRegistry::TitlesOf(const AString& owner) const {
    std::vector<AString> titles;
    for (const Toolbar& toolbar : m_toolbars)
        if (toolbar.owner == owner && toolbar.registered) titles.push_back(toolbar.title);
    return titles;
}
