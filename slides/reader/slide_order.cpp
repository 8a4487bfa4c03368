#include "slides/reader/slide_order.hpp"

#include <algorithm>

#include "core/log/log.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/reader/part_paths.hpp"
#include "slides/reader/relationships.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view order_log_target = "ondrel_slides::reader";
constexpr std::string_view presentation_part = "ppt/presentation.xml";
constexpr std::string_view presentation_rels = "ppt/_rels/presentation.xml.rels";

std::vector<std::pair<std::uint32_t, std::string>> listed_slides(const std::optional<std::string>& presentation,
                                                                 const RelationshipMap& rels,
                                                                 const std::vector<std::string>& names) {
    std::vector<std::pair<std::uint32_t, std::string>> slides;
    if (!presentation || rels.empty()) return slides;
    for (const auto& id : read_slide_id_list(*presentation)) {
        const RelEntry* rel = rels.find(id);
        if (rel == nullptr || rel->rel_type.size() < 6 || !rel->rel_type.ends_with("/slide")) continue;
        std::string part = resolve_part_target(presentation_part, rel->target);
        if (std::find(names.begin(), names.end(), part) == names.end()) {
            log::warn(order_log_target, "rel de sldIdLst aponta para entry inexistente — ignorando",
                      {{"rid", id}, {"target", rel->target}});
            continue;
        }
        // A slide part under any name is still a slide of the presentation: the relationship
        // says so, the name does not. Such a part is numbered by its place in the list.
        const std::uint32_t number =
            slide_number_of_part(part).value_or(static_cast<std::uint32_t>(slides.size() + 1));
        slides.emplace_back(number, std::move(part));
    }
    return slides;
}

std::vector<std::pair<std::uint32_t, std::string>> numeric_fallback(const std::vector<std::string>& names) {
    std::vector<std::pair<std::uint32_t, std::string>> slides;
    for (const auto& name : names) {
        if (const auto number = slide_number_of_part(name)) slides.emplace_back(*number, name);
    }
    std::stable_sort(slides.begin(), slides.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return slides;
}

}  // namespace

SlideOrder read_slide_order(const zip::Archive& archive) {
    std::optional<std::string> presentation;
    if (has_package_entry(archive, presentation_part)) {
        auto bytes = read_package_entry(archive, presentation_part);
        if (bytes) {
            presentation = std::move(*bytes);
        } else {
            log::warn(order_log_target, "falha ao ler ppt/presentation.xml — fallback ordem numérica",
                      {{"error", bytes.error().message()}});
        }
    }
    auto rels = read_part_rels(archive, presentation_rels);
    if (!rels) {
        log::warn(order_log_target, "falha ao parsear ppt/_rels/presentation.xml.rels — fallback ordem numérica",
                  {{"error", rels.error().message()}});
    }
    const std::vector<std::string> names = zip_entry_names(archive);
    SlideOrder order;
    order.slides = listed_slides(presentation, rels ? *rels : RelationshipMap{}, names);
    if (order.slides.empty()) order.slides = numeric_fallback(names);
    for (std::size_t i = 0; i < order.slides.size(); ++i) {
        order.positions.try_emplace(order.slides[i].second, static_cast<std::uint32_t>(i));
    }
    return order;
}

}  // namespace ondrel::slides
