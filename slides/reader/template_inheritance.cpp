#include "slides/reader/template_inheritance.hpp"

#include <algorithm>

#include "core/log/log.hpp"
#include "core/zip/package.hpp"
#include "slides/reader/chart_parts.hpp"
#include "slides/reader/master_theme.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/reader/part_paths.hpp"
#include "slides/reader/slide_images.hpp"
#include "slides/reader/slide_order.hpp"
#include "slides/reader/sp_tree.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view inheritance_log_target = "ondrel_slides::reader";

RelationshipMap rels_or_warn(const zip::Archive& archive, std::string_view part, std::string_view role_field,
                             std::string_view message) {
    const std::string rels_name = rels_part_path(part);
    auto rels = read_part_rels(archive, rels_name);
    if (rels) return std::move(*rels);
    log::warn(inheritance_log_target, message,
              {{role_field, part}, {"rels", rels_name}, {"error", rels.error().message()}});
    return {};
}

// The cached shapes of a part, reading and caching them on a miss; nothing when the read failed.
std::optional<std::vector<Shape>> cached_template(const zip::Archive& archive, const std::string& part,
                                                  const RelationshipMap& rels, const ThemeColors& colors,
                                                  PackageReadState& state,
                                                  std::map<std::string, std::vector<Shape>, std::less<>>& cache) {
    if (const auto found = cache.find(part); found != cache.end()) return found->second;
    auto shapes = read_template_inheritance(archive, part, rels, colors, state);
    if (shapes) cache.emplace(part, *shapes);
    return shapes;
}

// Whether raw shape XML carries a p:ph in its non-visual properties.
bool raw_has_placeholder(std::string_view xml) {
    for (std::size_t at = xml.find("<p:ph"); at != std::string_view::npos; at = xml.find("<p:ph", at + 1)) {
        const std::size_t after = at + 5;
        if (after < xml.size() && (xml[after] == ' ' || xml[after] == '/' || xml[after] == '>')) return true;
    }
    return false;
}

// Placeholders are the slide's to fill, not decorations. The shape reader keeps a filled
// placeholder without text (LibreOffice writes its layouts' placeholders so) as a raw shape, which
// must not turn into an empty box on every slide of the layout.
bool is_placeholder_text(const Shape& shape) {
    if (const auto* text = std::get_if<Shape::Text>(&shape.value)) return text->placeholder.has_value();
    if (const auto* raw = std::get_if<Shape::CustomGeometry>(&shape.value)) return raw_has_placeholder(raw->raw_xml);
    return false;
}

void drop_placeholder_texts(std::vector<Shape>& shapes) { std::erase_if(shapes, is_placeholder_text); }

void add_layout_entry(LayoutInheritance& out, const std::string& key, const zip::Archive& archive,
                      const RelationshipMap& rels, std::string_view slide_part, PackageReadState& state) {
    const ThemeColors colors = read_master_theme(archive, rels, slide_part, state);
    InheritedShapes inherited = resolve_slide_inheritance(archive, rels, slide_part, colors, state, true);
    const std::size_t split = std::min(inherited.master_shape_count, inherited.shapes.size());
    std::vector<Shape> own(inherited.shapes.begin() + static_cast<std::ptrdiff_t>(split), inherited.shapes.end());
    out.emplace(key, std::pair{std::move(inherited.shapes), std::move(own)});
}

}  // namespace

std::optional<std::vector<Shape>> read_template_inheritance(const zip::Archive& archive, std::string_view part_name,
                                                            const RelationshipMap& rels, const ThemeColors& colors,
                                                            PackageReadState& state) {
    auto text = read_package_entry(archive, part_name);
    if (!text) {
        log::warn(inheritance_log_target, "falha ao ler part do template — herança truncada",
                  {{"part", part_name}, {"error", text.error().message()}});
        return std::nullopt;
    }
    ++state.parses.templates;
    const ResolvedImages pictures = read_slide_image(archive, rels, state.images);
    auto shapes = parse_sp_tree_shapes(*text, SpTreeContext{.colors = colors, .pictures = &pictures});
    if (!shapes) {
        log::warn(inheritance_log_target, "XML do template mal-formado — herança truncada",
                  {{"part", part_name}, {"error", shapes.error()}});
        return std::nullopt;
    }
    resolve_shape_hyperlinks(*shapes, LinkTargets{rels, part_name, state.slide_positions});
    resolve_chart_parts(archive, rels, part_name, *shapes);
    return std::move(*shapes);
}

InheritedShapes resolve_slide_inheritance(const zip::Archive& archive, const RelationshipMap& slide_rels,
                                          std::string_view slide_path, const ThemeColors& colors,
                                          PackageReadState& state, bool show_master_shapes) {
    InheritedShapes result;
    const auto* layout_rel = slide_rels.first_of_type("slideLayout");
    if (layout_rel == nullptr) return result;
    const std::string layout = resolve_part_target(slide_path, layout_rel->second.target);
    if (!archive.find(layout)) {
        log::warn(inheritance_log_target, "layout referenciado pelo slide não existe no pacote",
                  {{"slide", slide_path}, {"layout", layout}});
        return result;
    }
    const RelationshipMap layout_rels =
        rels_or_warn(archive, layout, "layout", "falha ao ler _rels do layout — herança do template truncada");

    std::vector<Shape> master_shapes;
    const auto* master_rel = layout_rels.first_of_type("slideMaster");
    if (master_rel == nullptr) {
        log::warn(inheritance_log_target, "layout não referencia master via rels", {{"layout", layout}});
    } else {
        std::string master = resolve_part_target(layout, master_rel->second.target);
        if (!archive.find(master)) {
            log::warn(inheritance_log_target, "master referenciado pelo layout não existe no pacote",
                      {{"layout", layout}, {"master", master}});
        } else {
            RelationshipMap master_rels;
            if (!state.masters.contains(master)) {
                master_rels = rels_or_warn(archive, master, "master",
                                           "falha ao ler _rels do master — imagens/links do master não resolvidos");
            }
            master_shapes = cached_template(archive, master, master_rels, colors, state, state.masters)
                                .value_or(std::vector<Shape>{});
        }
        result.master_path = std::move(master);
    }
    std::vector<Shape> layout_shapes =
        cached_template(archive, layout, layout_rels, colors, state, state.layouts).value_or(std::vector<Shape>{});

    if (show_master_shapes) {
        drop_placeholder_texts(master_shapes);
    } else {
        master_shapes.clear();
    }
    drop_placeholder_texts(layout_shapes);
    result.master_shape_count = master_shapes.size();
    result.shapes = std::move(master_shapes);
    std::move(layout_shapes.begin(), layout_shapes.end(), std::back_inserter(result.shapes));
    return result;
}

std::string layout_id_from_rels(const RelationshipMap& rels) {
    const auto* rel = rels.first_of_type("slideLayout");
    if (rel == nullptr) return {};
    std::string target = rel->second.target;
    std::replace(target.begin(), target.end(), '\\', '/');
    if (const std::size_t slash = target.rfind('/'); slash != std::string::npos) target.erase(0, slash + 1);
    if (target.ends_with(".xml")) target.resize(target.size() - 4);
    return target;
}

Result<LayoutInheritance, PackageEntryError> read_layout_inheritance(std::shared_ptr<const std::string> package_bytes) {
    auto opened = zip::open_package(std::move(package_bytes));
    if (!opened) return std::unexpected(opened.error());
    const zip::Archive& archive = *opened;
    const SlideOrder order = read_slide_order(archive);
    PackageReadState state;
    state.slide_positions = order.positions;
    LayoutInheritance out;
    for (const auto& [number, slide_part] : order.slides) {
        auto rels = read_part_rels(archive, rels_part_path(slide_part));
        if (!rels) continue;
        const std::string key = layout_id_from_rels(*rels);
        if (key.empty() || out.contains(key)) continue;
        add_layout_entry(out, key, archive, *rels, slide_part, state);
    }
    std::vector<std::string> unreached;
    for (auto& name : zip_entry_names(archive)) {
        if (layout_number_of_part(name)) unreached.push_back(std::move(name));
    }
    std::sort(unreached.begin(), unreached.end());
    for (const auto& name : unreached) {
        const std::string file = name.substr(name.rfind('/') + 1);
        const std::string key = file.substr(0, file.size() - 4);
        if (out.contains(key)) continue;
        // A stand-in slide relationship: the name only gives the base the target resolves against.
        RelationshipMap rels;
        rels.insert("rId1", RelEntry{"../slideLayouts/" + file,
                                     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout",
                                     false});
        add_layout_entry(out, key, archive, rels, "ppt/slides/slide1.xml", state);
    }
    return out;
}

}  // namespace ondrel::slides
