#include "slides/writer/transition_timing.hpp"

#include "core/fidelity.hpp"
#include "slides/animation/timing_builder.hpp"
#include "slides/writer/transition_writer.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view timing_dropped_code = "pptx_animacoes_descartadas";
constexpr std::string_view timing_dropped_message =
    "As animações deste slide apontavam para formas que não foram gravadas e foram descartadas.";

// The timing with every spid value pointed at the written shape; nothing when one names a
// shape the tree does not hold.
std::optional<std::string> relinked_timing(std::string_view timing, const ShapeIdMap& id_remap,
                                           const std::set<std::uint32_t>& written_ids) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = timing.find("spid="); at != std::string_view::npos; at = timing.find("spid=", at + 5)) {
        if (at == 0 || !(timing[at - 1] == ' ' || timing[at - 1] == '\t' || timing[at - 1] == '\n' || timing[at - 1] == '\r')) {
            continue;
        }
        const std::size_t close = tag_end_outside_quotes(timing, at);
        // "spid=" read as "id=" from one byte on, with the value range relative to the tag.
        const std::string_view tag = timing.substr(at + 2, close - at - 2);
        const auto range = attr_value_range(tag, "id");
        const auto id = id_attr_u32(tag);
        if (!range || !id) continue;
        std::uint32_t written = *id;
        if (const auto mapped = id_remap.find(*id); mapped != id_remap.end()) {
            written = mapped->second;
        } else if (!written_ids.contains(*id)) {
            return std::nullopt;
        }
        if (written == *id) continue;
        out.append(timing.substr(copied, at + 2 + range->first - copied));
        out += std::to_string(written);
        copied = at + 2 + range->second;
    }
    out.append(timing.substr(copied));
    return out;
}

}  // namespace

void write_transition_and_timing(std::string& out, const Slide& slide, const ShapeTreeIds& ids,
                                 const std::set<std::uint32_t>& written_ids) {
    write_slide_transition(out, slide);
    if (slide.timing_xml && !slide.timing_xml->empty()) {
        if (const auto timing = relinked_timing(*slide.timing_xml, ids.id_remap, written_ids)) {
            out += *timing;
        } else {
            record_fidelity_warning(timing_dropped_code, std::string(timing_dropped_message));
        }
        return;
    }
    // No kept timing: the shapes' animations become a fresh one, aimed at the ids just written.
    std::vector<TimingEffectEntry> effects;
    for (const WrittenTextShape& shape : ids.text_shapes) {
        if (shape.animation) effects.push_back({shape.id, shape.animation});
    }
    if (const auto timing = build_timing_xml(effects)) out += *timing;
}

}  // namespace ondrel::slides
