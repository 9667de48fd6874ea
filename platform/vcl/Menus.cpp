// Menu items, menus and the popup menu.
#include "platform/vcl/Menus.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/win32/Responder.h"

namespace vcl {

namespace {

// Keeps menus as trees of items, gives each item a command number and runs popup menus through a
// responder. A menu holds an uncaptioned root whose children are its entries; Insert sets the link
// between parent and child, and Delete and Clear undo it on both sides. Popup describes the tree
// as text, turns the answer back into an item by caption or command number, and clicks it.
uint32_t NextCommand() {
    static uint32_t next = 0;
    // Numbers run from 1 to 0xFFFF and then start again at 1. Zero is left out because FindItem
    // takes it as no command.
    if (++next == 0 || next > 0xFFFF) next = 1;
    return next;
}

// The caption without its hot-key markers ("&File" is "File", "&&" is "&").
std::string PlainCaption(const std::string& caption) {
    std::string r;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // A doubled marker adds one '&' and skips the second, so "Save && E&xit" becomes "Save
            // & Exit".
            if (i + 1 < caption.size() && caption[i + 1] == '&') r += '&', ++i;
            continue;
        }
        r += caption[i];
        // Both bytes of a double-byte character are copied together, so the second is not examined
        // as a marker.
        if (IsLeadByte(caption[i]) && i + 1 < caption.size()) r += caption[++i];
    }
    return r;
}

TMenuItem* FindIn(TMenuItem* item, uint32_t command) {
    if (item->Command() == command) return item;
    for (int32_t i = 0; i < item->Count(); ++i)
        if (TMenuItem* f = FindIn(item->Items(i), command)) return f;
    return nullptr;
}

// Expects a caption already without markers and compares it exactly, case included. Hidden items
// are skipped with their whole sub-menu, but disabled ones are found, and Popup then refuses them
// with an error of its own. A sub-menu's title is tried before its items.
TMenuItem* FindByCaption(TMenuItem* item, const std::string& caption) {
    for (int32_t i = 0; i < item->Count(); ++i) {
        TMenuItem* c = item->Items(i);
        if (!c->Visible || c->IsLine()) continue;
        if (PlainCaption(c->Caption()) == caption) return c;
        if (TMenuItem* f = FindByCaption(c, caption)) return f;
    }
    return nullptr;
}

// Each level indents by two spaces, a disabled item stands in brackets and a checked one ends in "
// *". A hidden item takes its sub-menu with it.
void DescribeItems(const TMenuItem* item, int depth, std::string& out) {
    for (int32_t i = 0; i < item->Count(); ++i) {
        const TMenuItem* c = item->Items(i);
        if (!c->Visible) continue;
        out += std::string(static_cast<size_t>(depth) * 2, ' ');
        const std::string text = c->IsLine() ? "-" : PlainCaption(c->Caption());
        out += c->Enabled ? text : "[" + text + "]";
        if (c->Checked) out += " *";
        out += '\n';
        DescribeItems(c, depth + 1, out);
    }
}

} // namespace

// ---- TMenuItem -------------------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NextCommand()) {}

// After BeforeDestruction the list is empty and FParent is null, so repeating the steps here does
// nothing.
TMenuItem::~TMenuItem() {
    Clear();
    if (FParent) FParent->Remove(this);
}

void TMenuItem::BeforeDestruction() {
    TComponent::BeforeDestruction();
    Clear();
    if (FParent) FParent->Remove(this);
}

TMenuItem* TMenuItem::Items(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EComponentError("Menu index out of bounds (" + IntToStr(index) + ")");
    return FItems[index];
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int32_t index, TMenuItem* item) {
    if (!item) return;
    if (item->FParent) throw EInvalidOperation("The menu item is already inserted");
    if (index < 0 || index > Count())
        throw EComponentError("Menu index out of bounds (" + IntToStr(index) + ")");
    // The walk starts at this item and goes up, refusing both the item itself and its ancestors. A
    // loop in the tree would make the recursive searches endless.
    for (const TMenuItem* p = this; p; p = p->FParent)
        if (p == item) throw EInvalidOperation("A menu item cannot hold itself");
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
}

// Only unlinks the item; it is not freed, and it can be inserted elsewhere afterwards. Clear, by
// contrast, frees what it removes.
void TMenuItem::Delete(int32_t index) {
    TMenuItem* item = Items(index);
    FItems.erase(FItems.begin() + index);
    item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* item) {
    const int32_t i = IndexOf(item);
    if (i >= 0) Delete(i);
}

void TMenuItem::Clear() {
    while (!FItems.empty()) {
        TMenuItem* item = FItems.back();
        // The item leaves the list and loses its parent before Free, since its destruction would
        // otherwise call Remove on the list being emptied here.
        FItems.pop_back();
        item->FParent = nullptr;
        item->Free();
    }
}

int32_t TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

// Looks at direct children only, ignoring case and markers: "open" finds "&Open".
TMenuItem* TMenuItem::Find(const std::string& caption) const {
    for (TMenuItem* c : FItems)
        if (SameText(PlainCaption(c->FCaption), PlainCaption(caption))) return c;
    return nullptr;
}

void TMenuItem::ActionChange(TBasicAction* sender, bool /*checkDefaults*/) {
    auto* a = dynamic_cast<TCustomAction*>(sender);
    if (!a) return;
    // The action's values replace whatever was set on the item itself.
    FCaption = a->Caption();
    Checked = a->Checked();
    Enabled = a->Enabled();
    Visible = a->Visible();
    ImageIndex = a->ImageIndex();
    Hint = a->Hint();
    ShortCut = a->ShortCut();
    GroupIndex = a->GroupIndex();
}

void TMenuItem::Click() {
    if (!Enabled) return;
    // An item with an action leaves the click to it; AutoCheck, the radio group and OnClick are
    // not reached.
    if (FActionLink.Action()) {
        FActionLink.Execute(this);
        return;
    }
    if (AutoCheck) Checked = !Checked;
    // Comes after AutoCheck, so clicking a radio item that is already checked leaves it checked.
    // Only radio siblings with the same GroupIndex are cleared.
    if (RadioItem && FParent) {
        for (TMenuItem* s : FParent->FItems)
            if (s != this && s->RadioItem && s->GroupIndex == GroupIndex) s->Checked = false;
        Checked = true;
    }
    if (OnClick) OnClick(this);
}

// ---- TMenu -----------------------------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) {}

TMenu::~TMenu() {
    if (FItems) FItems->Free();
}

void TMenu::BeforeDestruction() {
    // The items go first: they may be owned by the form, which frees them on its own otherwise.
    if (FItems) {
        FItems->Free();
        // The null keeps the destructor from freeing the items twice and makes FindItem return
        // null from here on.
        FItems = nullptr;
    }
    TComponent::BeforeDestruction();
}

TMenuItem* TMenu::FindItem(uint32_t command) const {
    if (!FItems || command == 0) return nullptr;
    // The search begins below the root, because the root also has a command number but is no entry
    // the user could choose.
    for (int32_t i = 0; i < FItems->Count(); ++i)
        if (TMenuItem* f = FindIn(FItems->Items(i), command)) return f;
    return nullptr;
}

// ---- TPopupMenu ------------------------------------------------------------------------------------------

std::string TPopupMenu::Describe() const {
    std::string out;
    if (Items()) DescribeItems(Items(), 0, out);
    return out;
}

TMenuItem* TPopupMenu::Popup(int32_t x, int32_t y) {
    PopupPoint = {x, y};
    // Runs before Describe, so entries the handler adds, hides or disables show up in the request.
    if (OnPopup) OnPopup(this);
    win32::WaitRequest request;
    request.Kind = win32::WaitKind::PopupMenu;
    request.Caption = Name();
    request.Text = Describe();
    request.Detail = Describe();
    request.Owner = Application->Handle();
    const win32::Answer answer = win32::GetResponder().Ask(request);
    TMenuItem* chosen = nullptr;
    // A caption in the answer wins over a number. With neither, nothing was chosen: OnClose still
    // runs and the result is null.
    if (!answer.Value.empty()) {
        chosen = FindByCaption(Items(), PlainCaption(answer.Value));
        if (!chosen)
            throw win32::UnansweredWaitError("the popup menu " + Name() + " has no item \"" + answer.Value +
                                             "\"");
    } else if (answer.Result != 0) {
        chosen = FindItem(static_cast<uint32_t>(answer.Result));
        if (!chosen)
            throw win32::UnansweredWaitError("the popup menu " + Name() + " has no command " +
                                             std::to_string(answer.Result));
    }
    if (OnClose) OnClose(this);
    // A choice the user cannot make (hidden, disabled, a line or a sub-menu) is a fault of the script.
    if (chosen) {
        // Checking every level up to the root also refuses an enabled item inside a hidden or
        // disabled sub-menu. FindItem does not look at either state, so a command number can lead
        // to such an item.
        for (const TMenuItem* p = chosen; p && p != Items(); p = p->Parent())
            if (!p->Visible || !p->Enabled)
                throw win32::UnansweredWaitError("the popup menu item \"" + chosen->Caption() +
                                                 "\" cannot be chosen");
        if (chosen->IsLine() || chosen->Count() > 0)
            throw win32::UnansweredWaitError("the popup menu item \"" + chosen->Caption() +
                                             "\" is not a command");
        chosen->Click();
    }
    return chosen;
}

} // namespace vcl
