// Actions: named commands with a caption, hint, image, checked/enabled/visible state and an execute event,
// collected in action lists. Controls, menu items and toolbar items link to an action and follow its state;
// clicking them executes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"

namespace vcl {

class TBasicAction;
class TActionList;
class TCustomImageList;

// What a client of an action does when the action changes or goes away.
class TActionClient {
public:
    virtual ~TActionClient() = default;
    // The action's properties changed (or the client was just linked: checkDefaults).
    virtual void ActionChange(TBasicAction* sender, bool checkDefaults) = 0;
    // The action is being freed; the link already forgot it.
    virtual void ActionRemoved() {}
};

// The client's end of the bond with an action; the client owns it.
class TActionLink {
public:
    explicit TActionLink(TActionClient* client) : FClient(client) {}
    ~TActionLink();
    TActionLink(const TActionLink&) = delete;
    TActionLink& operator=(const TActionLink&) = delete;

    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* action);
    // Executes the action with `target` as its action component; false when there is none or nothing ran.
    bool Execute(TComponent* target);

private:
    friend class TBasicAction;
    TActionClient* FClient;
    TBasicAction* FAction = nullptr;
};

class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
    ~TBasicAction() override;

    // Runs OnExecute (or what the action list makes of it); true when something handled it.
    virtual bool Execute();
    // Runs OnUpdate; true when something handled it.
    virtual bool Update();

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;
    // The control or item that executed the action last.
    TComponent* ActionComponent = nullptr;

    int32_t ClientCount() const { return static_cast<int32_t>(FClients.size()); }

protected:
    // Tells every linked client.
    void Change();

private:
    friend class TActionLink;
    std::vector<TActionLink*> FClients;
};

class TContainedAction : public TBasicAction {
public:
    explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    ~TContainedAction() override;

    TActionList* ActionList() const { return FActionList; }
    void SetActionList(TActionList* list);
    int32_t Index() const;
    std::string Category;

    bool Execute() override;
    bool Update() override;

private:
    friend class TActionList;
    TActionList* FActionList = nullptr;
};

// The action with the state that clients show.
class TCustomAction : public TContainedAction {
public:
    explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    bool Checked() const { return FChecked; }
    // With a group index above 0, checking one action of the list unchecks the others of its group.
    void SetChecked(bool v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t v);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& v);
    uint16_t ShortCut() const { return FShortCut; }
    void SetShortCut(uint16_t v);
    int32_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int32_t v);
    // Executing toggles Checked first.
    bool AutoCheck = false;
    int32_t HelpContext = 0;

    // Updates, then runs only while enabled.
    bool Execute() override;

private:
    std::string FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    int32_t FImageIndex = -1;
    std::string FHint;
    uint16_t FShortCut = 0;
    int32_t FGroupIndex = 0;
};

class TAction : public TCustomAction {
public:
    explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;

enum class TActionListState { asNormal, asSuspended };

// A list of actions; the actions belong to their owner (usually the form), the list only gathers them.
class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* AOwner);
    ~TActionList() override;

    int32_t ActionCount() const { return static_cast<int32_t>(FActions.size()); }
    TContainedAction* Actions(int32_t index) const;
    TContainedAction* FindAction(const std::string& name) const;

    TCustomImageList* Images = nullptr;
    TActionListState State = TActionListState::asNormal;
    // Run before an action's own events; setting Handled stops them.
    TActionEvent OnExecute;
    TActionEvent OnUpdate;

    // Runs OnUpdate of every action: the application does this when it goes idle.
    void UpdateActions();

    // Every action list that exists, for the idle update.
    static const std::vector<TActionList*>& All();

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> FActions;
};

} // namespace vcl
