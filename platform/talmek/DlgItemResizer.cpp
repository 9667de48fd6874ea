/*
 * Moves a window's child controls as its client area grows or shrinks. Add measures each control
 * and, on the first success, binds the object to that window and its client size. Resize works
 * from those starting values and moves the controls, while PlaceFor gives the same rectangle
 * without moving anything.
 */
#include "platform/talmek/DlgItemResizer.h"

#include <algorithm>

#include "platform/mfc/Wnd.h"

namespace {

// One axis: the two edges of a control for a growth of `grow` pixels.
void PlaceAxis(LONG& low, LONG& high, int grow, bool anchorLow, bool anchorHigh, LONG lowShare,
               LONG highShare) {
    // The product is formed in 64 bits and the division drops the fraction towards zero: growth 50
    // at share 33 gives 16, growth -50 gives -16.
    const auto part = [grow](LONG share) {
        return static_cast<LONG>(static_cast<long long>(grow) * share / 100);
    };
    if (anchorLow && anchorHigh) {
        high += part(highShare);
    } else if (anchorHigh) {
        low += part(lowShare);
        high += part(highShare);
    } else if (!anchorLow) {
        // Neither edge: the control keeps its place in the middle.
        low += part(lowShare) / 2;
        high += part(highShare) / 2;
    }
    // A shrinking window can push the edges past each other; the control then collapses to zero
    // size. Edges 10 and 60, both anchored, with growth -80 and share 100 come to 10 and -20, so
    // high becomes 10.
    high = std::max(high, low);
}

} // namespace

bool CDlgItemResizer::Add(CWnd* window, const std::string& name, int id, unsigned anchors,
                          const CRect& shares) {
    if (!window || !window->m_hWnd || (m_window && m_window != window)) return false;
    HWND control = ::GetDlgItem(window->m_hWnd, id);
    if (!control) return false;
    if (!m_window) {
        m_window = window;
        CRect client;
        window->GetClientRect(&client);
        m_startClient = CSize(client.Width(), client.Height());
    }
    Item item;
    item.name = name;
    item.id = id;
    item.anchors = anchors;
    item.shares = shares;
    ::GetWindowRect(control, &item.start);
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child relative to its
    // parent's client area.
    window->ScreenToClient(&item.start);
    m_items.push_back(item);
    return true;
}

CRect CDlgItemResizer::Place(const Item& item, int clientWidth, int clientHeight) const {
    // Starting from the registered rectangle keeps rounding losses from adding up over many
    // resizes.
    CRect r = item.start;
    PlaceAxis(r.left, r.right, clientWidth - m_startClient.cx, item.anchors & kAnchorLeft,
              item.anchors & kAnchorRight, item.shares.left, item.shares.right);
    PlaceAxis(r.top, r.bottom, clientHeight - m_startClient.cy, item.anchors & kAnchorTop,
              item.anchors & kAnchorBottom, item.shares.top, item.shares.bottom);
    return r;
}

void CDlgItemResizer::Resize() {
    if (!m_window || !m_window->m_hWnd || !::IsWindow(m_window->m_hWnd)) return;
    CRect client;
    m_window->GetClientRect(&client);
    for (const Item& item : m_items)
        if (HWND control = ::GetDlgItem(m_window->m_hWnd, item.id)) {
            const CRect r = Place(item, client.Width(), client.Height());
            ::MoveWindow(control, r.left, r.top, r.Width(), r.Height(), TRUE);
        }
}

// The next successful Add may bind another window and measures its client size afresh.
void CDlgItemResizer::Clear() {
    m_items.clear();
    m_window = nullptr;
}

int CDlgItemResizer::FindId(const std::string& name) const {
    for (const Item& item : m_items)
        if (item.name == name) return item.id;
    return 0;
}

CRect CDlgItemResizer::PlaceFor(const std::string& name, int clientWidth, int clientHeight) const {
    for (const Item& item : m_items)
        if (item.name == name) return Place(item, clientWidth, clientHeight);
    return CRect();
}
