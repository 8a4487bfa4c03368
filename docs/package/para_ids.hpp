#pragma once
// The paragraph ids (w14:paraId) a package already uses, gathered before new ones are minted so
// that a new id never repeats an old one.
#include <cstdint>
#include <string_view>
#include <unordered_set>

namespace ondrel::docs {

// Adds every w14:paraId="..." value of the part that reads as a 32-bit hexadecimal number ("+"
// allowed, leading zeros too); other values are passed over.
void collect_para_ids(std::unordered_set<std::uint32_t>& ids, std::string_view part_bytes);

}  // namespace ondrel::docs
