// Keeps a window's controls in place as the window changes size. Each control is registered under a
// name with anchor flags: a control anchored left and right stretches with the window's width, one
// anchored only right moves with the right edge, one anchored only left stays where it is, and one with
// neither keeps its place in the middle; the same holds for top and bottom. The shares rectangle says how
// much of the window's growth, in percent, reaches each edge that follows it (left, top, right, bottom):
// 100 everywhere follows the window exactly.
//
// The first control registered records the window's client size; Resize places every control for the
// client size the window has now, from the rectangles they had when they were registered.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/Geometry.h"

class CWnd;

// Anchor flags of a control.
constexpr unsigned kAnchorLeft = 1;
constexpr unsigned kAnchorRight = 2;
constexpr unsigned kAnchorTop = 4;
constexpr unsigned kAnchorBottom = 8;

class CDlgItemResizer {
public:
    CDlgItemResizer() = default;

    // Registers the child control `id` of the window; false (and nothing registered) when the window has
    // no such control or the window is another one than the controls registered before belong to.
    bool Add(CWnd* window, const std::string& name, int id, unsigned anchors, const CRect& shares);
    // Places every registered control for the window's client size now.
    void Resize();
    // Forgets every control and the window.
    void Clear();

    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The id of the control registered under the name; 0 when there is none.
    int FindId(const std::string& name) const;
    // Where the control goes for a client size, in the window's client coordinates; empty for a name that
    // is not registered.
    CRect PlaceFor(const std::string& name, int clientWidth, int clientHeight) const;

private:
    struct Item {
        std::string name;
        int id = 0;
        unsigned anchors = 0;
        CRect shares;
        CRect start; // in the window's client coordinates when registered
    };
    CRect Place(const Item& item, int clientWidth, int clientHeight) const;

    CWnd* m_window = nullptr;
    CSize m_startClient;
    std::vector<Item> m_items;
};
