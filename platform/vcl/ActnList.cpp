// Actions and action lists.
#include "platform/vcl/ActnList.h"

#include <algorithm>

namespace vcl {

namespace {
// Ties commands, the clients that show them and the lists that gather them with plain pointers in
// both directions, and whichever end goes first clears the pointer held by the other. A property
// change travels from the action through Change to the linked clients. A click travels the other
// way, through the link to Execute, where the list's handler gets the first chance and the
// action's own handler the second. The lists register themselves in the static vector returned
// here.
std::vector<TActionList*>& Lists() {
    static std::vector<TActionList*> lists;
    return lists;
}
} // namespace

// ---- TActionLink -----------------------------------------------------------------------------------------

TActionLink::~TActionLink() {
    // Takes this link out of the action's client list, so that a later Change cannot reach a
    // destroyed link.
    SetAction(nullptr);
}

void TActionLink::SetAction(TBasicAction* action) {
    // Setting the same action again must not register the link twice, since Change would then tell
    // the client twice.
    if (action == FAction) return;
    if (FAction) {
        auto& c = FAction->FClients;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    FAction = action;
    if (FAction) {
        FAction->FClients.push_back(this);
        // Runs after both pointers are set, so the client can already use the link. The true tells
        // a first link from the later changes sent by Change, which pass false.
        FClient->ActionChange(FAction, true);
    }
}

bool TActionLink::Execute(TComponent* target) {
    if (!FAction) return false;
    // Set before the run so that the handler can see which control or item started it.
    FAction->ActionComponent = target;
    // The action may free the client (a command that closes and frees its form): keep nothing after it.
    return FAction->Execute();
}

// ---- TBasicAction ----------------------------------------------------------------------------------------

TBasicAction::~TBasicAction() {
    // Each link is popped and cleared before its client is told. If the client then destroys the
    // link, SetAction(nullptr) finds no action and returns without touching this list.
    while (!FClients.empty()) {
        TActionLink* link = FClients.back();
        FClients.pop_back();
        link->FAction = nullptr;
        link->FClient->ActionRemoved();
    }
}

bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::Change() {
    // A client may unlink itself while hearing of the change.
    const std::vector<TActionLink*> clients = FClients;
    // Walks the copy but checks the live list before using a link, because an earlier client may
    // have destroyed it. Clients linked during the loop are not visited.
    for (TActionLink* link : clients)
        if (std::find(FClients.begin(), FClients.end(), link) != FClients.end())
            link->FClient->ActionChange(this, false);
}

// ---- TContainedAction ------------------------------------------------------------------------------------

TContainedAction::~TContainedAction() {
    // Runs before the base destructor, so the action has left its list by the time its clients
    // hear of the removal.
    SetActionList(nullptr);
}

// Leaves the old list before joining the new one, at its end. Setting the current list again keeps
// the action's position.
void TContainedAction::SetActionList(TActionList* list) {
    if (list == FActionList) return;
    if (FActionList) {
        auto& a = FActionList->FActions;
        a.erase(std::remove(a.begin(), a.end(), this), a.end());
    }
    FActionList = list;
    if (FActionList) FActionList->FActions.push_back(this);
}

int32_t TContainedAction::Index() const {
    if (!FActionList) return -1;
    const auto& a = FActionList->FActions;
    auto it = std::find(a.begin(), a.end(), this);
    return it == a.end() ? -1 : static_cast<int32_t>(it - a.begin());
}

bool TContainedAction::Execute() {
    if (FActionList) {
        // A suspended list blocks both its own handler and the action's.
        if (FActionList->State == TActionListState::asSuspended) return false;
        if (FActionList->OnExecute) {
            bool handled = false;
            FActionList->OnExecute(this, handled);
            // The flag starts false, so a list handler that leaves it alone lets the action's own
            // event run as well.
            if (handled) return true;
        }
    }
    return TBasicAction::Execute();
}

bool TContainedAction::Update() {
    if (FActionList) {
        if (FActionList->State == TActionListState::asSuspended) return false;
        if (FActionList->OnUpdate) {
            bool handled = false;
            FActionList->OnUpdate(this, handled);
            if (handled) return true;
        }
    }
    return TBasicAction::Update();
}

// ---- TCustomAction ---------------------------------------------------------------------------------------

void TCustomAction::SetCaption(const std::string& v) {
    // Like the other setters, returns early on an equal value, so a client that writes the same
    // value back does not start another round of notices.
    if (v == FCaption) return;
    FCaption = v;
    Change();
}

void TCustomAction::SetChecked(bool v) {
    if (v == FChecked) return;
    FChecked = v;
    // Only checking touches the group. The nested SetChecked(false) calls skip this block, so they
    // cannot recurse through the group, and the others are unchecked before this action's clients
    // are told.
    if (v && FGroupIndex > 0 && ActionList()) {
        for (int32_t i = 0; i < ActionList()->ActionCount(); ++i) {
            auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
            if (other && other != this && other->FGroupIndex == FGroupIndex) other->SetChecked(false);
        }
    }
    Change();
}

void TCustomAction::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    Change();
}

void TCustomAction::SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    Change();
}

void TCustomAction::SetImageIndex(int32_t v) {
    if (v == FImageIndex) return;
    FImageIndex = v;
    Change();
}

void TCustomAction::SetHint(const std::string& v) {
    if (v == FHint) return;
    FHint = v;
    Change();
}

void TCustomAction::SetShortCut(uint16_t v) {
    if (v == FShortCut) return;
    FShortCut = v;
    Change();
}

void TCustomAction::SetGroupIndex(int32_t v) {
    if (v == FGroupIndex) return;
    FGroupIndex = v;
    Change();
}

bool TCustomAction::Execute() {
    // OnUpdate may set Enabled here, so the test below uses the state of this moment and not that
    // of the last idle update.
    Update();
    if (!FEnabled) return false;
    // Toggles before the handlers run, so they see the new Checked value.
    if (AutoCheck) SetChecked(!FChecked);
    return TContainedAction::Execute();
}

// ---- TActionList -----------------------------------------------------------------------------------------

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {
    Lists().push_back(this);
}

TActionList::~TActionList() {
    auto& l = Lists();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    // Clears the pointers directly, since SetActionList would erase from FActions while this loop
    // walks it. The actions themselves live on without a list.
    for (TContainedAction* a : FActions)
        a->FActionList = nullptr;
    FActions.clear();
}

TContainedAction* TActionList::Actions(int32_t index) const {
    if (index < 0 || index >= ActionCount())
        throw EComponentError("Action index out of bounds (" + IntToStr(index) + ")");
    return FActions[index];
}

TContainedAction* TActionList::FindAction(const std::string& name) const {
    for (TContainedAction* a : FActions)
        if (SameText(a->Name(), name)) return a;
    return nullptr;
}

void TActionList::UpdateActions() {
    if (State == TActionListState::asSuspended) return;
    // Works on a copy, as an OnUpdate handler may free actions or move them to another list; those
    // no longer in FActions are skipped.
    const std::vector<TContainedAction*> actions = FActions;
    for (TContainedAction* a : actions)
        if (std::find(FActions.begin(), FActions.end(), a) != FActions.end()) a->Update();
}

// Returns the live vector, so creating or destroying a list while walking it invalidates the
// iterators.
const std::vector<TActionList*>& TActionList::All() {
    return Lists();
}

} // namespace vcl
