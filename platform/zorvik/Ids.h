// Identifiers of the core library.
#pragma once

namespace id {
// The part id that means no part; as a search filter it accepts every part.
constexpr long invalidID = -1;
} // namespace id
