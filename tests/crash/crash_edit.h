#pragma once
// The one save that the crash and power-cut checks make, and the bytes it must give: every
// grant and values at both ends of the bytes a save may change, so that a save which landed
// only in part would show.

#include <cstdint>
#include <vector>

#include "document/layout.h"
#include "document/save_state.h"
#include "fixture/every_grant.h"
#include "fixture/save_state_fixture.h"

namespace tessaril::crash {

inline SaveRequest Edit(const LoadedState& state)
{
    SaveRequest request = testing::EveryGrant(state);
    request.Party.Hours = "77";  // the lowest value written
    request.Party.Morph = "99";  // the highest
    request.Party.Money = "123456";
    return request;
}

// The whole file as the save must leave it, from the whole file before it.
inline std::vector<std::uint8_t> Saved(std::vector<std::uint8_t> bytes)
{
    const SaveRequest request = Edit(ReadState(testing::WorkRamOf(bytes)));
    if (!ApplySave(testing::WorkRamOf(bytes).first(layout::RequiredLength), request).ok())
        bytes.clear();
    return bytes;
}

}  // namespace tessaril::crash
