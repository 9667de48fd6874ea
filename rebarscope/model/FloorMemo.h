// What the host answers about the floor being built, asked once per floor. Every sump of a floor looks
// through all of the floor's rafts for those its outline crosses; asking the host for the rafts again for
// each sump makes the work grow with sumps times rafts, a square of the floor's size. While a TFloorMemo
// lives, the first sump's walk through the rafts is kept for the others on this thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rebarscope/geometry/CoordTypes.h"

namespace rebarscope {

class TFloorMemo {
public:
    struct TRaft {
        int32_t ID = 0;
        TWXPoly Outline;
    };

    TFloorMemo() : FOuter(Current()) { Current() = this; }
    ~TFloorMemo() { Current() = FOuter; }
    TFloorMemo(const TFloorMemo&) = delete;
    TFloorMemo& operator=(const TFloorMemo&) = delete;

    // The floor's rafts that answer as faces, with their outlines, in the host's order: the kept answer, or
    // Walk()'s (kept when a memo lives and Walk returns). A failing Walk keeps nothing.
    template <typename TWalk> static const std::vector<TRaft>& Rafts(std::vector<TRaft>& Own, TWalk&& Walk) {
        TFloorMemo* memo = Current();
        if (!memo) {
            Own = Walk();
            return Own;
        }
        if (!memo->FRafts) memo->FRafts = Walk();
        return *memo->FRafts;
    }

private:
    static TFloorMemo*& Current() {
        static thread_local TFloorMemo* current = nullptr;
        return current;
    }
    TFloorMemo* FOuter;
    std::optional<std::vector<TRaft>> FRafts;
};

} // namespace rebarscope
