// The class library's foundation: the object roots, the component model with its ownership rules (an owner
// frees what it owns, last created first), small sets over enumerations, and string lists of 8-bit text
// whose object slots callers also use to carry small integers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/SysUtils.h"

namespace vcl {

// A set of enumeration values (up to 64 of them), the way the class library writes `[ssShift, ssCtrl]`.
template <class E> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items)
            FBits |= Bit(e);
    }
    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr TSet& Include(E e) {
        FBits |= Bit(e);
        return *this;
    }
    constexpr TSet& Exclude(E e) {
        FBits &= ~Bit(e);
        return *this;
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr uint64_t Bits() const { return FBits; }
    static constexpr TSet FromBits(uint64_t bits) {
        TSet s;
        s.FBits = bits;
        return s;
    }
    constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
    constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr uint64_t Bit(E e) { return uint64_t{1} << static_cast<unsigned>(e); }
    uint64_t FBits = 0;
};

// Root of the class library's objects: what an untyped object slot holds (a string list's objects, a
// scene object's tag); its owner frees it through the virtual destructor and asks for its class with
// dynamic_cast. Free() runs BeforeDestruction while the whole object still exists, then deletes it;
// objects made with Create<T> had AfterConstruction run once their constructors finished.
class TObject {
public:
    virtual ~TObject() = default;

    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}
    void Free() {
        BeforeDestruction();
        delete this;
    }
};

// Frees through Free(), so that owners of objects held in smart pointers get the class library's order.
struct TFreeDeleter {
    void operator()(TObject* object) const {
        if (object) object->Free();
    }
};
template <class T> using TOwnedPtr = std::unique_ptr<T, TFreeDeleter>;

// Makes an object and runs AfterConstruction (forms raise OnCreate there). With an owner among the
// arguments, the owner frees it; the caller may keep the raw pointer.
template <class T, class... A> T* Create(A&&... args) {
    T* object = new T(std::forward<A>(args)...);
    try {
        object->AfterConstruction();
    } catch (...) {
        object->Free();
        throw;
    }
    return object;
}
// The same for an object without an owner: the caller holds it.
template <class T, class... A> TOwnedPtr<T> CreateOwned(A&&... args) {
    return TOwnedPtr<T>(Create<T>(std::forward<A>(args)...));
}

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Raised by Assign between classes that cannot copy each other.
class EConvertAssign : public EConvertError {
public:
    using EConvertError::EConvertError;
};

class TPersistent : public TObject {
public:
    // Copies another object's properties; the base knows no class and raises.
    virtual void Assign(TPersistent* source);

protected:
    // Called by Assign on the destination's class when the source cannot assign itself.
    virtual void AssignTo(TPersistent* dest);
};

enum class TComponentStateItem {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csFreeNotification
};
using TComponentState = TSet<TComponentStateItem>;
constexpr auto csLoading = TComponentStateItem::csLoading;
constexpr auto csReading = TComponentStateItem::csReading;
constexpr auto csWriting = TComponentStateItem::csWriting;
constexpr auto csDestroying = TComponentStateItem::csDestroying;
constexpr auto csDesigning = TComponentStateItem::csDesigning;
constexpr auto csFreeNotification = TComponentStateItem::csFreeNotification;

enum class TOperation { opInsert, opRemove };
constexpr auto opInsert = TOperation::opInsert;
constexpr auto opRemove = TOperation::opRemove;

class EComponentError : public Exception {
public:
    using Exception::Exception;
};

// An operation that the object's state does not allow.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

class EListError : public Exception {
public:
    using Exception::Exception;
};

// A component belongs to its owner: the owner frees its components when it goes, the last one first.
// Components that asked for a free notification of another hear of its removal through Notification.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
    TComponent* Components(int32_t index) const;
    int32_t ComponentIndex() const;
    TComponent* FindComponent(const std::string& name) const;

    const std::string& Name() const { return FName; }
    // Names are unique (without regard to case) among an owner's components; an empty name is always fine.
    void SetName(const std::string& name);
    intptr_t Tag = 0;

    TComponentState ComponentState() const { return FComponentState; }

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, the last one first.
    void DestroyComponents();
    // Sets csDestroying on this component and everything it owns.
    void Destroying();

    // `component` will hear (Notification opRemove) when this component goes, and the other way round.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // Tells the free-notification partners and frees the owned components while the whole object exists.
    void BeforeDestruction() override;

    // Streaming is not part of this library; loading code brackets its property setting with these.
    void BeginLoading() { FComponentState.Include(csLoading); }
    void EndLoading();
    virtual void Loaded() {}
    void SetDesigning(bool value);

protected:
    virtual void Notification(TComponent* component, TOperation operation);

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void ReleaseAll();

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    std::string FName;
    TComponentState FComponentState;
};

// An index outside the list.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// Lines of text, each with an object slot.
class TStrings : public TPersistent {
public:
    virtual int32_t Count() const = 0;
    virtual const std::string& Strings(int32_t index) const = 0;
    virtual void SetStrings(int32_t index, const std::string& s) = 0;
    virtual TObject* Objects(int32_t index) const = 0;
    virtual void SetObjects(int32_t index, TObject* object) = 0;
    virtual void InsertObject(int32_t index, const std::string& s, TObject* object) = 0;
    virtual void Delete(int32_t index) = 0;
    virtual void Clear() = 0;

    int32_t Add(const std::string& s) { return AddObject(s, nullptr); }
    virtual int32_t AddObject(const std::string& s, TObject* object);
    void Insert(int32_t index, const std::string& s) { InsertObject(index, s, nullptr); }
    void AddStrings(const TStrings& strings);
    // Case-insensitive for the ASCII letters.
    virtual int32_t IndexOf(const std::string& s) const;
    int32_t IndexOfObject(const TObject* object) const;
    void Exchange(int32_t index1, int32_t index2);
    void Move(int32_t curIndex, int32_t newIndex);

    // "name=value" lines.
    std::string Names(int32_t index) const;
    std::string Values(const std::string& name) const;
    void SetValues(const std::string& name, const std::string& value);
    int32_t IndexOfName(const std::string& name) const;

    // Lines joined with CR LF; setting splits at CR LF, LF or CR and clears the objects.
    std::string Text() const;
    void SetText(const std::string& text);

    // Changes between these brackets raise OnChange once, at the end.
    void BeginUpdate();
    void EndUpdate();
    int32_t UpdateCount() const { return FUpdateCount; }

    void Assign(TPersistent* source) override;
    bool Equals(const TStrings& other) const;

protected:
    virtual void SetUpdateState(bool /*updating*/) {}
    void CheckIndex(int32_t index) const;

private:
    int32_t FUpdateCount = 0;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    TStringList(const TStringList& other) : TStrings() { Assign(const_cast<TStringList*>(&other)); }
    TStringList& operator=(const TStringList& other) {
        if (this != &other) Assign(const_cast<TStringList*>(&other));
        return *this;
    }

    int32_t Count() const override { return static_cast<int32_t>(FItems.size()); }
    const std::string& Strings(int32_t index) const override;
    void SetStrings(int32_t index, const std::string& s) override;
    TObject* Objects(int32_t index) const override;
    void SetObjects(int32_t index, TObject* object) override;
    void InsertObject(int32_t index, const std::string& s, TObject* object) override;
    void Delete(int32_t index) override;
    void Clear() override;

    // Raised after every change (once per BeginUpdate/EndUpdate bracket), and before it OnChanging.
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    void Changing();
    void Changed();

private:
    struct Item {
        std::string Text;
        TObject* Object = nullptr;
    };

    std::vector<Item> FItems;
    bool FChangedInUpdate = false;
};

// The object slot as a small integer and back, for lists that store numbers there.
inline TObject* IntToObject(intptr_t value) {
    return reinterpret_cast<TObject*>(value);
}
inline intptr_t ObjectToInt(TObject* object) {
    return reinterpret_cast<intptr_t>(object);
}

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};
inline TPoint Point(int32_t x, int32_t y) {
    return {x, y};
}

// Right and bottom are exclusive, as in window rectangles.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    bool operator==(const TRect&) const = default;
};
inline TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return {left, top, right, bottom};
}
inline TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left, top, left + width, top + height};
}

} // namespace vcl
