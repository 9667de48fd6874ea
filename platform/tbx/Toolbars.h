// Docks and toolbars. A dock is a strip along an edge of its parent that lines up the toolbars docked in
// it; a toolbar is one window that lays out, paints and hit-tests its items itself. Items bind to actions
// like controls do: the action's caption, hint, image, checked, enabled and visible states show on the
// item, and clicking the item executes the action.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

namespace tbx {

class TToolbar;

class TItem : public vcl::TComponent, public vcl::TActionClient {
public:
    explicit TItem(vcl::TComponent* AOwner);
    ~TItem() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t v);
    vcl::TNotifyEvent OnClick;
    virtual bool IsSeparator() const { return false; }

    vcl::TBasicAction* Action() const { return FActionLink.Action(); }
    void SetAction(vcl::TBasicAction* action) { FActionLink.SetAction(action); }
    void ActionChange(vcl::TBasicAction* sender, bool checkDefaults) override;

    // Executes the action, else OnClick; nothing while disabled.
    virtual void Click();
    TToolbar* Toolbar() const { return FToolbar; }

    void BeforeDestruction() override;

private:
    friend class TToolbar;
    void Changed(bool layout);

    std::string FCaption;
    std::string FHint;
    bool FEnabled = true;
    bool FVisible = true;
    bool FChecked = false;
    int32_t FImageIndex = -1;
    TToolbar* FToolbar = nullptr;
    vcl::TActionLink FActionLink{this};
};

class TSeparatorItem : public TItem {
public:
    explicit TSeparatorItem(vcl::TComponent* AOwner) : TItem(AOwner) {}
    bool IsSeparator() const override { return true; }
};

enum class TDockPosition { dpTop, dpBottom, dpLeft, dpRight };

class TDock : public vcl::TCustomControl {
public:
    explicit TDock(vcl::TComponent* AOwner);

    TDockPosition Position() const { return FPosition; }
    // Also aligns the dock to that edge of its parent.
    void SetPosition(TDockPosition position);
    bool Horizontal() const {
        return FPosition == TDockPosition::dpTop || FPosition == TDockPosition::dpBottom;
    }
    int32_t ToolbarCount() const;
    TToolbar* Toolbars(int32_t index) const;
    // Lines the toolbars up and sizes the dock to hold them (0 across when empty).
    void ArrangeToolbars();

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void AlignControls(vcl::TControl* control, vcl::TRect& rect) override;
    void Paint() override;

private:
    TDockPosition FPosition = TDockPosition::dpTop;
    bool FArranging = false;
};

class TToolbar : public vcl::TCustomControl {
public:
    explicit TToolbar(vcl::TComponent* AOwner);
    ~TToolbar() override;

    vcl::TCustomImageList* Images = nullptr;
    TDock* CurrentDock() const { return dynamic_cast<TDock*>(Parent()); }
    void SetCurrentDock(TDock* dock);

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TItem* Items(int32_t index) const;
    void Add(TItem* item) { Insert(Count(), item); }
    void Insert(int32_t index, TItem* item);
    void Remove(TItem* item);
    int32_t IndexOf(const TItem* item) const;

    // Where a (visible) item sits in the toolbar's client area; empty for a hidden one.
    vcl::TRect ItemRect(int32_t index) const;
    // The visible item at a client point, or null.
    TItem* ItemAt(int32_t x, int32_t y) const;
    // The size the toolbar needs for its visible items, laid along its dock.
    vcl::TPoint NeededSize() const;
    bool Horizontal() const;
    TItem* HotItem() const { return FHot; }
    TItem* PressedItem() const { return FPressed; }

    // Space before the first item (the grip), around the items, and the separators' thickness.
    static constexpr int32_t GripSize = 9;
    static constexpr int32_t Border = 2;
    static constexpr int32_t SeparatorSize = 6;
    static constexpr int32_t ButtonPadding = 7;

    // Used by the items.
    void ItemChanged(TItem* item, bool layout);
    void BeforeDestruction() override;

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseMove(vcl::TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int32_t x, int32_t y) override;
    void Dispatch(vcl::TMessage& message) override;
    void Paint() override;

private:
    vcl::TPoint ButtonSize() const;
    // An item's width and height: a button without an image is as large as its caption needs.
    vcl::TPoint ItemSize(const TItem* item) const;
    // The toolbar's depth across its length: the deepest item.
    int32_t Across() const;
    void UpdateSize();
    void SetHot(TItem* item);

    std::vector<TItem*> FItems;
    TItem* FHot = nullptr;
    TItem* FPressed = nullptr;
};

// The toolbar pack's popup menu: the class library's, with items that may be bound to actions.
class TPopupMenu : public vcl::TPopupMenu {
public:
    explicit TPopupMenu(vcl::TComponent* AOwner) : vcl::TPopupMenu(AOwner) {}
};

} // namespace tbx
