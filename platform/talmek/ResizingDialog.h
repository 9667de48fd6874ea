// A dialog the user can make larger by dragging its frame, whose controls follow its size: along each axis
// a registered control stays, stretches with the dialog or moves with its right (bottom) edge. The dialog
// never gets smaller than it was when sizing was allowed.
#pragma once

#include <vector>

#include "platform/mfc/Dialog.h"

class CResizingDialog : public CDialog {
    DECLARE_DYNAMIC(CResizingDialog)
public:
    // What a control (or the dialog, for AllowSizing) does along one axis as the dialog changes size.
    enum SizeType {
        kSizeNone = 0,   // keeps its place and size (the dialog: not sizable along the axis)
        kSizeResize = 1, // stretches with the dialog (the dialog: sizable along the axis)
        kSizeMove = 2,   // moves with the dialog's far edge, keeping its size
    };

    explicit CResizingDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CResizingDialog() override;

    // Makes the dialog sizable along the axes of type kSizeResize (its frame takes drags there); the size it
    // has now is its smallest and the one the controls' places are measured from.
    void AllowSizing(int horizontal, int vertical);
    bool IsSizingInitialized() const { return m_sizingInitialized; }
    // Registers a control with its types along each axis; with repaint it is redrawn whenever it is placed.
    // False for a control the dialog does not have, or before AllowSizing.
    bool AddControl(int id, int horizontal, int vertical, bool repaint);
    // The dialog's icon: the given one, or with none the icon of the application's main window's class.
    void SetDialogIcon(HICON icon = nullptr);
    HICON GetDialogIcon() const { return m_hIcon; }
    CSize GetMinimumSize() const { return m_minimum; }
    // Where a registered control goes for a client size; empty for one that is not registered.
    CRect PlaceFor(int id, int clientWidth, int clientHeight) const;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    LRESULT OnNcLButtonDownMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

private:
    struct Control {
        int id = 0;
        int horizontal = kSizeNone;
        int vertical = kSizeNone;
        bool repaint = false;
        CRect start; // in client coordinates when registered
    };
    void LayOut();
    // A drag of the frame: which edges move (hit-test code), where it started and the window rectangle then.
    void Track(CPoint screen);

    bool m_sizingInitialized = false;
    bool m_sizableX = false, m_sizableY = false;
    CSize m_minimum;
    CSize m_startClient;
    std::vector<Control> m_controls;
    HICON m_hIcon = nullptr;
    LRESULT m_dragHit = 0;
    CPoint m_dragStart;
    CRect m_dragRect;
};
