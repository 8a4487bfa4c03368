#pragma once
// A slide's timing brought in line with the model's effects. Main-sequence effects are matched to
// the kept nodes by node id: when the model kept their order and triggers the kept text is edited
// in place (retimed, removed, new click groups appended); otherwise the main sequence's content is
// rebuilt from the model, reusing the kept nodes' texts. Without kept timing it is built fresh.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "slides/animation/timing_edits.hpp"
#include "slides/animation/timing_scan.hpp"
#include "slides/model/annotations.hpp"

namespace ondrel::slides {

// The ids the slide writer gave the shapes: changed ones in `renumbered`, kept ones in `unchanged`.
struct WrittenShapeIds {
    RenumberedIds renumbered;
    std::set<std::uint32_t> unchanged;

    // The id a shape of the opened file was written with; absent when it was not written.
    std::optional<std::uint32_t> written(std::uint32_t old_id) const;
};

using EffectNodeInfo = std::optional<std::pair<std::uint32_t, ShapeAnimation>>;

// What the timing writer knows of a kept timing's effect nodes.
struct KeptEffectNodes {
    std::vector<ByteRange> nodes;           // effect p:par elements, document order
    std::vector<EffectNodeInfo> info;       // one per node
    std::vector<ByteRange> interactive;     // interactive sequences

    static KeptEffectNodes scan(std::string_view timing);
    // Whether node `index` lies inside an interactive sequence.
    bool is_interactive(std::size_t index) const;
};

// The slide's new timing; absent when there is nothing to write or the edit cannot complete.
std::optional<std::string> update_kept_timing(std::optional<std::string_view> kept, const std::vector<SlideEffect>& effects,
                                              const WrittenShapeIds& ids, const KeptEffectNodes& scanned,
                                              TimingEdits edits, std::uint32_t& next_id);

}  // namespace ondrel::slides
