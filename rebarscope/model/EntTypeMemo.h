// The entity type of the drawing object being built, asked of the host once. Making one object asks for
// its type from the container, the builder, the relation store and the view tag; each answer costs a call
// into the host that makes and frees an entity object. While a TEntTypeMemo lives, the first answer for its
// drawing object is kept and handed to every later asker on this thread.
#pragma once

#include <cstdint>
#include <optional>

#include "rebarscope/model/EntDrawObjIntf.h"
#include "rebarscope/model/ObliqueElevIntf.h"

namespace rebarscope {

class TEntTypeMemo {
public:
    explicit TEntTypeMemo(const IEntDrawObj* AEdo) : FEdo(AEdo), FOuter(Current()) { Current() = this; }
    ~TEntTypeMemo() { Current() = FOuter; }
    TEntTypeMemo(const TEntTypeMemo&) = delete;
    TEntTypeMemo& operator=(const TEntTypeMemo&) = delete;

    // The entity type of Edo: the kept answer when Edo is the memo's object and was asked before,
    // otherwise Ask() (kept for the memo's object). A failing Ask keeps nothing.
    template <typename TAsk> static uint8_t Of(const IEntDrawObj* Edo, TAsk&& Ask) {
        TEntTypeMemo* memo = Current();
        if (!memo || memo->FEdo != Edo) return Ask();
        if (!memo->FType) memo->FType = Ask();
        return *memo->FType;
    }

    // The entity type of Edo's parent, -1 when the host names no parent: kept like Of. Openings, the
    // relation store and slab holes each ask it of the object being built, and each answer costs two host
    // objects made and freed.
    template <typename TAsk> static int32_t ParentOf(const IEntDrawObj* Edo, TAsk&& Ask) {
        TEntTypeMemo* memo = Current();
        if (!memo || memo->FEdo != Edo) return Ask();
        if (!memo->FParentType) memo->FParentType = Ask();
        return *memo->FParentType;
    }

    // The entity of Edo, kept like Of, with its reference held while the memo lives: its type, sub-kind and
    // name are read by different builders.
    template <typename TAsk> static ComPtr<IEntity> EntityOf(const IEntDrawObj* Edo, TAsk&& Ask) {
        TEntTypeMemo* memo = Current();
        if (!memo || memo->FEdo != Edo) return Ask();
        if (!memo->FHasEntity) {
            memo->FEntity = Ask();
            memo->FHasEntity = true;
        }
        return memo->FEntity;
    }

    // The points Oblique's walk goes through, walked once for the memo's object: a wall or beam asks for
    // them again for each segment of its axis and each of its spans. The memo holds Oblique while it keeps
    // its points; with no memo, or for another object's build, Walk() is simply called.
    template <typename TWalk>
    static const TKObqPArray& ObliqueWalk(const ComPtr<IObliqueElevIntf>& Oblique, TKObqPArray& Own,
                                          TWalk&& Walk) {
        TEntTypeMemo* memo = Current();
        if (!memo) {
            Own = Walk();
            return Own;
        }
        if (memo->FWalkOf.get() != Oblique.get() || !memo->FHasWalk) {
            memo->FHasWalk = false;
            memo->FWalk = Walk();
            memo->FWalkOf = Oblique;
            memo->FHasWalk = true;
        }
        return memo->FWalk;
    }

private:
    static TEntTypeMemo*& Current() {
        static thread_local TEntTypeMemo* current = nullptr;
        return current;
    }
    const IEntDrawObj* FEdo;
    TEntTypeMemo* FOuter;
    std::optional<uint8_t> FType;
    std::optional<int32_t> FParentType;
    ComPtr<IEntity> FEntity;
    bool FHasEntity = false;
    ComPtr<IObliqueElevIntf> FWalkOf;
    TKObqPArray FWalk;
    bool FHasWalk = false;
};

} // namespace rebarscope
