// Menus: menu items in a tree, bound to actions like controls are, and the popup menu. A popup is a wait
// for the user, so it goes through the window system's responder: the answer names the chosen item by
// its command number or by its caption, and that item is clicked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Classes.h"

namespace vcl {

class TCustomImageList;
class TMenu;

class TMenuItem : public TComponent, public TActionClient {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { FCaption = v; }
    bool Checked = false;
    bool Enabled = true;
    bool Visible = true;
    bool RadioItem = false;
    bool Default = false;
    bool AutoCheck = false;
    int32_t GroupIndex = 0;
    int32_t ImageIndex = -1;
    uint16_t ShortCut = 0;
    std::string Hint;
    TNotifyEvent OnClick;

    // A caption of "-" makes a separator line.
    bool IsLine() const { return FCaption == "-"; }
    // A number unique among the items that exist, as the window system's menu command.
    uint32_t Command() const { return FCommand; }

    // Sub-items; the item frees the ones it holds.
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TMenuItem* Items(int32_t index) const;
    void Add(TMenuItem* item);
    void Insert(int32_t index, TMenuItem* item);
    void Delete(int32_t index);
    void Remove(TMenuItem* item);
    void Clear();
    int32_t IndexOf(const TMenuItem* item) const;
    TMenuItem* Parent() const { return FParent; }
    TMenuItem* Find(const std::string& caption) const;

    TBasicAction* Action() const { return FActionLink.Action(); }
    void SetAction(TBasicAction* action) { FActionLink.SetAction(action); }
    void ActionChange(TBasicAction* sender, bool checkDefaults) override;

    // What choosing the item does: its action, else OnClick (AutoCheck toggles first).
    virtual void Click();

    void BeforeDestruction() override;

private:
    std::string FCaption;
    uint32_t FCommand;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    TActionLink FActionLink{this};
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;

    TMenuItem* Items() const { return FItems; }
    TCustomImageList* Images = nullptr;
    // The item (at any depth) with this command number, or null.
    TMenuItem* FindItem(uint32_t command) const;

    void BeforeDestruction() override;

private:
    TMenuItem* FItems;
};

enum class TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

    // Raises OnPopup, asks the responder which item the user chose at the screen point, and clicks it.
    // Returns the chosen item, or null when the menu was dismissed.
    virtual TMenuItem* Popup(int32_t x, int32_t y);
    bool AutoPopup = true;
    TPopupAlignment Alignment = TPopupAlignment::paLeft;
    TComponent* PopupComponent = nullptr;
    TNotifyEvent OnPopup;
    TNotifyEvent OnClose;
    // Where the last popup was asked for, in screen coordinates.
    TPoint PopupPoint;

    // The visible items as the responder sees them: one line per item, indented by depth, separators as
    // "-", disabled items in brackets.
    std::string Describe() const;
};

} // namespace vcl
