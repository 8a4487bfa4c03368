#include "slides/api/healing.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/log/log.hpp"
#include "core/time/clock.hpp"
#include "slides/api/master_carry.hpp"
#include "slides/api/open_presentation.hpp"
#include "slides/api/shape_utils.hpp"
#include "slides/api/template_layouts.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/reader/template_inheritance.hpp"

namespace ondrel::slides::api {
namespace {

using StampedIndices = std::vector<std::vector<std::size_t>>;

// Whether a slide has room for copies the first pass did not recognise: at least as many shapes
// left as the shortest non-empty decoration list of its layout.
bool leaves_room(const Slide& slide, const std::vector<std::size_t>& found, const DecorationSource& decorations) {
    const std::size_t complete = decorations.first.size();
    const std::size_t tail = decorations.second.size();
    if (complete == 0 && tail == 0) return false;
    const std::size_t shortest = complete == 0 ? tail : tail == 0 ? complete : std::min(complete, tail);
    return slide.shapes.size() - found.size() >= shortest;
}

// The decorations as they come back after being written into a slide and read again.
LayoutInheritance probe_stamped_forms(const LayoutInheritance& decorations, ImageStores& stores, SaveSource& source,
                                      const time::Clock& clock) {
    Presentation probe;
    std::vector<const std::string*> ids;
    for (const auto& [id, lists] : decorations) {
        Slide slide;
        slide.shapes = lists.first;
        probe.slides.push_back(std::move(slide));
        ids.push_back(&id);
    }
    LayoutInheritance reread;
    auto written = write_pptx(probe, save_bytes_lookup(stores, source), clock);
    if (!written) {
        log::warn(save_log_target, "save_pptx: sonda de carimbo falhou — deck já contaminado não cicatriza nesta gravação",
                  {{"error", written.error().message()}});
        return reread;
    }
    auto read = read_pptx(std::string_view(*written));
    if (!read) {
        log::warn(save_log_target,
                  "save_pptx: sonda de carimbo não reabriu — deck já contaminado não cicatriza nesta gravação",
                  {{"error", read.error().message()}});
        return reread;
    }
    const std::vector<Slide>& slides = read->first.slides;
    for (std::size_t i = 0; i < ids.size() && i < slides.size(); ++i) {
        const auto& [complete, tail] = decorations.at(*ids[i]);
        const std::vector<Shape>& shapes = slides[i].shapes;
        if (shapes.size() != complete.size()) continue;
        reread[*ids[i]] = {shapes, std::vector<Shape>(shapes.end() - static_cast<std::ptrdiff_t>(std::min(tail.size(), shapes.size())), shapes.end())};
    }
    return reread;
}

}  // namespace

std::optional<Presentation> heal_stamped_decorations(const Presentation& presentation,
                                                     std::shared_ptr<const std::string> origin,
                                                     const MasterOverride& carried, ImageStores& stores,
                                                     SaveSource& source, const time::Clock& clock) {
    const std::set<std::string> charts = template_chart_parts(carried.parts);
    auto decorations = read_layout_inheritance(std::move(origin));
    if (!decorations) {
        log::warn(save_log_target,
                  "save_pptx: não foi possível recalcular a herança do original — gravando as cópias achatadas",
                  {{"error", decorations.error().message()}});
        return std::nullopt;
    }
    if (decorations->empty()) return std::nullopt;

    StampedIndices stamped;
    bool probe = false;
    for (const Slide& slide : presentation.slides) {
        const auto found = decorations->find(slide.layout_id);
        if (found == decorations->end()) {
            stamped.emplace_back();
            continue;
        }
        stamped.push_back(template_decoration_indices(charts, slide.shapes, {found->second}));
        probe = probe || leaves_room(slide, stamped.back(), found->second);
    }
    if (probe) {
        const LayoutInheritance reread = probe_stamped_forms(*decorations, stores, source, clock);
        for (std::size_t i = 0; i < presentation.slides.size(); ++i) {
            const Slide& slide = presentation.slides[i];
            std::vector<DecorationSource> sources;
            if (const auto found = decorations->find(slide.layout_id); found != decorations->end()) {
                sources.push_back(found->second);
            }
            if (const auto found = reread.find(slide.layout_id); found != reread.end()) sources.push_back(found->second);
            stamped[i] = sources.empty() ? std::vector<std::size_t>()
                                         : template_decoration_indices(charts, slide.shapes, sources);
        }
    }
    if (std::ranges::all_of(stamped, [](const auto& list) { return list.empty(); })) return std::nullopt;

    Presentation healed = presentation;
    for (std::size_t i = 0; i < healed.slides.size(); ++i) {
        if (stamped[i].empty()) continue;
        std::vector<Shape> kept;
        const std::vector<Shape>& shapes = healed.slides[i].shapes;
        kept.reserve(shapes.size() - stamped[i].size());
        for (std::size_t k = 0; k < shapes.size(); ++k) {
            if (!std::ranges::binary_search(stamped[i], k)) kept.push_back(shapes[k]);
        }
        healed.slides[i].shapes = std::move(kept);
    }
    return healed;
}

Presentation heal_stamped_presentation(const Presentation& presentation, const std::optional<std::string>& source_path,
                                       ImageStores& stores, const time::Clock& clock) {
    SaveSource source{.path = source_path.value_or(""), .opened = nullptr, .index = std::nullopt, .archive = std::nullopt};
    if (source_path) {
        std::error_code error;
        if (std::filesystem::exists(*source_path, error)) {
            if (auto bytes = read_whole_file(*source_path)) {
                source.opened = std::make_shared<const std::string>(std::move(*bytes));
            }
        }
    }
    std::shared_ptr<const std::string> origin = swap_template_origin(presentation, stores, source, clock);
    if (!origin) origin = source.opened;
    if (!origin) return presentation;
    auto carried = collect_master_parts(*origin);
    if (!carried || carried->empty() || !has_master_or_layout_parts(carried->parts)) return presentation;
    auto healed = heal_stamped_decorations(presentation, origin, *carried, stores, source, clock);
    return healed ? std::move(*healed) : presentation;
}

Presentation heal_stamped_presentation(const Presentation& presentation, const std::optional<std::string>& source_path) {
    return heal_stamped_presentation(presentation, source_path, pptx_image_stores(), time::system_clock());
}

}  // namespace ondrel::slides::api
