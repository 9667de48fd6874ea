// The component model and the string lists of the class library.
#include "platform/vcl/Classes.h"

#include <algorithm>

namespace vcl {

// ---- TPersistent -----------------------------------------------------------------------------------------

void TPersistent::Assign(TPersistent* source) {
    // The copy is handed to the source. A class that knows how to read certain sources overrides
    // Assign and calls this for the rest, so an unsupported pair ends in the exception from
    // AssignTo.
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw EConvertAssign("Cannot assign nil to this object");
}

void TPersistent::AssignTo(TPersistent* /*dest*/) {
    throw EConvertAssign("Cannot assign these objects");
}

// ---- TComponent ------------------------------------------------------------------------------------------

TComponent::TComponent(TComponent* AOwner) {
    // The name is still empty here, so InsertComponent's check for duplicates cannot fail.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // An object deleted without Free still tells and frees, though only the base class is left by now.
    ReleaseAll();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
    // Does the work ahead of the destructor. When the destructor calls ReleaseAll again, both
    // lists are empty and nothing is told twice.
    ReleaseAll();
}

void TComponent::ReleaseAll() {
    Destroying();
    // Those that asked to hear of this one go first: they may be anywhere and must not keep a stale pointer.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        // The bond is kept on both sides, so this object is also struck from the other's list
        // before the other is told.
        auto& back = other->FFreeNotifies;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, opRemove);
    }
    DestroyComponents();
}

void TComponent::Destroying() {
    // The flag doubles as a guard: a component already marked has passed the mark on to those it
    // owns.
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents)
        c->Destroying();
}

TComponent* TComponent::Components(int32_t index) const {
    if (index < 0 || index >= ComponentCount())
        throw EComponentError("Component index out of bounds (" + IntToStr(index) + ")");
    return FComponents[index];
}

int32_t TComponent::ComponentIndex() const {
    if (!FOwner) return -1;
    const auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Unnamed components are allowed in any number, so an empty name finds none of them.
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, name)) return c;
    return nullptr;
}

void TComponent::SetName(const std::string& name) {
    if (name == FName) return;
    if (FOwner && !name.empty()) {
        TComponent* other = FOwner->FindComponent(name);
        // The test against this lets a component change only the case of its own name, since
        // FindComponent ignores case.
        if (other && other != this) throw EComponentError("A component named " + name + " already exists");
    }
    FName = name;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component) return;
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    if (!component->FName.empty() && FindComponent(component->FName))
        throw EComponentError("A component named " + component->FName + " already exists");
    Insert(component);
    // Sent after the insertion, so the new component is among those that hear of it.
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->FOwner != this) return;
    // Sent while the component is still in the list and has its owner, which handlers can rely on;
    // the bond is cut afterwards.
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component) {
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::Remove(TComponent* component) {
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), component), FComponents.end());
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Frees from the newest to the oldest and reads the list afresh each time, because freeing one
    // component may remove others from it.
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        // Detach before freeing so that the component's own destructor finds no owner to report to.
        Remove(last);
        last->Free();
    }
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component) {
        // Forget a component that was going away while it was on the notification list.
        FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component),
                            FFreeNotifies.end());
    }
    // Goes backwards and checks the index again on each step, since a handler may remove
    // components and shorten the list during the walk.
    for (size_t i = FComponents.size(); i-- > 0;)
        if (i < FComponents.size()) FComponents[i]->Notification(component, operation);
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(component);
        // Makes the bond mutual. The call back into this object finds the entry just added, so the
        // recursion ends there.
        component->FreeNotification(this);
    }
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component);
    if (it == FFreeNotifies.end()) return;
    FFreeNotifies.erase(it);
    // Removes the other half of the bond; the entry on this side is already gone, so the call that
    // comes back returns at once.
    component->RemoveFreeNotification(this);
}

void TComponent::EndLoading() {
    if (!FComponentState.Contains(csLoading)) return;
    // Cleared before Loaded runs, so a second EndLoading does nothing and Loaded already sees the
    // component as complete.
    FComponentState.Exclude(csLoading);
    Loaded();
}

void TComponent::SetDesigning(bool value) {
    if (value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    for (TComponent* c : FComponents)
        c->SetDesigning(value);
}

// ---- TStrings --------------------------------------------------------------------------------------------

void TStrings::CheckIndex(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

int32_t TStrings::AddObject(const std::string& s, TObject* object) {
    const int32_t index = Count();
    InsertObject(index, s, object);
    return index;
}

void TStrings::AddStrings(const TStrings& strings) {
    // Groups the additions into one change notice. The catch block ends the update even when an
    // insertion throws, or the list would stay silent from then on.
    BeginUpdate();
    try {
        for (int32_t i = 0; i < strings.Count(); ++i)
            AddObject(strings.Strings(i), strings.Objects(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int32_t TStrings::IndexOf(const std::string& s) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (SameText(Strings(i), s)) return i;
    return -1;
}

int32_t TStrings::IndexOfObject(const TObject* object) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Objects(i) == object) return i;
    return -1;
}

void TStrings::Exchange(int32_t index1, int32_t index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    if (index1 == index2) return;
    BeginUpdate();
    // A copy is needed, because the next steps overwrite the entry it comes from.
    const std::string s1 = Strings(index1);
    TObject* o1 = Objects(index1);
    SetStrings(index1, Strings(index2));
    SetObjects(index1, Objects(index2));
    SetStrings(index2, s1);
    SetObjects(index2, o1);
    EndUpdate();
}

void TStrings::Move(int32_t curIndex, int32_t newIndex) {
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    if (curIndex == newIndex) return;
    BeginUpdate();
    const std::string s = Strings(curIndex);
    TObject* o = Objects(curIndex);
    Delete(curIndex);
    // The index counts in the finished list: moving 0 to 2 in A, B, C, D first leaves B, C, D and
    // then gives B, C, A, D. Moving to the last place inserts at the shortened count, which
    // appends.
    InsertObject(newIndex, s, o);
    EndUpdate();
}

std::string TStrings::Names(int32_t index) const {
    const std::string& s = Strings(index);
    const size_t eq = s.find('=');
    // A line without an equals sign has no name and gives an empty string.
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

int32_t TStrings::IndexOfName(const std::string& name) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const std::string& s = Strings(i);
        const size_t eq = s.find('=');
        // Lines without an equals sign are passed over, so Values can count on finding one in the
        // line it gets. The first match wins, ignoring case.
        if (eq != std::string::npos && SameText(s.substr(0, eq), name)) return i;
    }
    return -1;
}

std::string TStrings::Values(const std::string& name) const {
    const int32_t i = IndexOfName(name);
    if (i < 0) return {};
    const std::string& s = Strings(i);
    // Takes everything after the first equals sign, so "a=b=c" gives "b=c" for the name "a".
    return s.substr(s.find('=') + 1);
}

void TStrings::SetValues(const std::string& name, const std::string& value) {
    const int32_t i = IndexOfName(name);
    // An empty value means removal, and nothing is added for a name that is not there. Values
    // returns an empty string for a missing name, so reading back gives the same answer.
    if (value.empty()) {
        if (i >= 0) Delete(i);
    } else if (i >= 0) {
        SetStrings(i, name + "=" + value);
    } else {
        Add(name + "=" + value);
    }
}

std::string TStrings::Text() const {
    std::string r;
    for (int32_t i = 0; i < Count(); ++i) {
        r += Strings(i);
        // The last line gets a line break too. SetText adds no extra entry for a final break, so
        // lines without breaks inside survive the round trip.
        r += "\r\n";
    }
    return r;
}

void TStrings::SetText(const std::string& text) {
    BeginUpdate();
    try {
        Clear();
        size_t i = 0;
        while (i < text.size()) {
            size_t e = i;
            // Cuts at CR, LF or the pair CR LF, which counts as one break. "a\n\nb" gives three
            // lines with an empty one in the middle, while "a\r\n" gives one.
            while (e < text.size() && text[e] != '\r' && text[e] != '\n')
                ++e;
            Add(text.substr(i, e - i));
            if (e < text.size() && text[e] == '\r') {
                ++e;
                if (e < text.size() && text[e] == '\n') ++e;
            } else if (e < text.size()) {
                ++e;
            }
            i = e;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::BeginUpdate() {
    // Updates nest: SetUpdateState runs only on the step from 0 to 1 here and from 1 to 0 in
    // EndUpdate.
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // An EndUpdate without its BeginUpdate is ignored, which keeps the count from going below
    // zero.
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::Assign(TPersistent* source) {
    if (auto* strings = dynamic_cast<TStrings*>(source)) {
        // Assigning a list to itself must stop here, since Clear would empty the source before it
        // is copied.
        if (strings == this) return;
        BeginUpdate();
        try {
            Clear();
            AddStrings(*strings);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    // Sources that are not string lists may still know how to write themselves into this one
    // through AssignTo.
    TPersistent::Assign(source);
}

bool TStrings::Equals(const TStrings& other) const {
    // Compares the texts in order and with case; the attached objects play no part.
    if (Count() != other.Count()) return false;
    for (int32_t i = 0; i < Count(); ++i)
        if (Strings(i) != other.Strings(i)) return false;
    return true;
}

// ---- TStringList -----------------------------------------------------------------------------------------

void TStringList::Changing() {
    // Inside an update the event is held back, because SetUpdateState has already raised it once
    // at the start.
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0) {
        if (OnChange) OnChange(this);
    } else {
        // Remembers that something changed, so that the end of the update raises a single
        // OnChange.
        FChangedInUpdate = true;
    }
}

void TStringList::SetUpdateState(bool updating) {
    if (updating) {
        // Raised at the start of every outermost update, even if nothing changes later. OnChange
        // at the end depends on the flag, so an update without edits does not raise it.
        if (OnChanging) OnChanging(this);
        FChangedInUpdate = false;
    } else if (FChangedInUpdate) {
        FChangedInUpdate = false;
        if (OnChange) OnChange(this);
    }
}

const std::string& TStringList::Strings(int32_t index) const {
    CheckIndex(index);
    // Returns a reference into the list, which a later insertion or deletion can invalidate.
    return FItems[index].Text;
}

void TStringList::SetStrings(int32_t index, const std::string& s) {
    CheckIndex(index);
    Changing();
    FItems[index].Text = s;
    Changed();
}

TObject* TStringList::Objects(int32_t index) const {
    CheckIndex(index);
    return FItems[index].Object;
}

void TStringList::SetObjects(int32_t index, TObject* object) {
    CheckIndex(index);
    Changing();
    FItems[index].Object = object;
    Changed();
}

void TStringList::InsertObject(int32_t index, const std::string& s, TObject* object) {
    // An index equal to the count is valid here and appends, which AddObject relies on; CheckIndex
    // would reject it.
    if (index < 0 || index > Count())
        throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
    Changing();
    // The Item copies the text before the vector moves its elements, so the text may come from an
    // entry of this same list.
    FItems.insert(FItems.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Delete(int32_t index) {
    CheckIndex(index);
    Changing();
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list raises no events and leaves no change recorded for an update in
    // progress.
    if (FItems.empty()) return;
    Changing();
    FItems.clear();
    Changed();
}

} // namespace vcl
