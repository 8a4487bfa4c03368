#include "slides/reader/package_reader.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <type_traits>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/xml/reader.hpp"
#include "core/zip/archive.hpp"
#include "slides/animation/effect_reader.hpp"
#include "slides/animation/media_timing.hpp"
#include "slides/animation/shape_animations.hpp"
#include "slides/reader/chart_parts.hpp"
#include "slides/reader/master_info.hpp"
#include "slides/reader/master_theme.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/reader/origin_scan.hpp"
#include "slides/reader/part_paths.hpp"
#include "slides/reader/placeholder_lookup.hpp"
#include "slides/reader/presentation_props.hpp"
#include "slides/reader/read_state.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/reader/rid_resolver.hpp"
#include "slides/reader/slide_images.hpp"
#include "slides/reader/slide_order.hpp"
#include "slides/reader/sp_tree.hpp"
#include "slides/reader/template_inheritance.hpp"
#include "slides/reader/transition_reader.hpp"
#include "slides/theme/theme_parts.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view package_log_target = "ondrel_slides::reader";
constexpr std::string_view first_master_part = "ppt/slideMasters/slideMaster1.xml";

PptxReadError zip_read_error(PackageEntryError error) { return PptxReadError{PptxReadError::Zip{std::move(error)}}; }

// --- slide assembly -------------------------------------------------------------------------

// A placeholder that states no box of its own takes the box of its layout's placeholder, else of
// its master's; the box is recorded as inherited so that a save leaves the xfrm out again.
void inherit_placeholder_boxes(std::vector<Shape>& shapes, std::span<const Shape> layout,
                               std::span<const Shape> master) {
    for (Shape& shape : shapes) {
        const auto slot = placeholder_parts(shape);
        if (slot.placeholder == nullptr || !slot.placeholder->has_value()) continue;
        if (!position_is_only_inherited(*slot.position)) continue;
        auto found = find_placeholder_position(layout, **slot.placeholder);
        if (!found) found = find_placeholder_position(master, **slot.placeholder);
        if (!found) continue;
        const InheritedBox box{found->x_emu, found->y_emu, found->width_emu, found->height_emu};
        slot.position->x_emu = box.x_emu;
        slot.position->y_emu = box.y_emu;
        slot.position->width_emu = box.width_emu;
        slot.position->height_emu = box.height_emu;
        slot.position->inherited_box = box;
    }
}

// Column spacing, column count, autofit and anchor a text placeholder takes from its layout,
// else from its master, kept as the inherited layer of its own body properties.
void inherit_body_props(std::vector<Shape>& shapes, std::span<const Shape> layout, std::span<const Shape> master) {
    for (Shape& shape : shapes) {
        auto* text = std::get_if<Shape::Text>(&shape.value);
        if (text == nullptr || !text->placeholder) continue;
        const TextBodyProperties* from_layout = find_placeholder_body_props(layout, *text->placeholder);
        const TextBodyProperties* from_master = find_placeholder_body_props(master, *text->placeholder);
        TextBodyProperties inherited;
        const auto pick = [&](auto member) {
            if (from_layout != nullptr && from_layout->*member) return from_layout->*member;
            if (from_master != nullptr) return from_master->*member;
            return std::remove_cvref_t<decltype(from_layout->*member)>{};
        };
        inherited.column_spacing_emu = pick(&TextBodyProperties::column_spacing_emu);
        inherited.column_count = pick(&TextBodyProperties::column_count);
        inherited.autofit = pick(&TextBodyProperties::autofit);
        inherited.anchor = pick(&TextBodyProperties::anchor);
        if (!inherited.column_spacing_emu && !inherited.column_count && !inherited.autofit && !inherited.anchor) {
            continue;
        }
        if (!text->text_body_props) text->text_body_props.emplace();
        text->text_body_props->inherited = Indirect<TextBodyProperties>(std::move(inherited));
    }
}

// A transition kept inside mc:AlternateContent (a newer effect with its fallback) is kept whole,
// so that a save gives back both branches.
std::string widen_transition(std::string fragment, std::string_view slide_xml) {
    if (fragment.find("AlternateContent") != std::string::npos) return fragment;
    const std::size_t head_end = fragment.find('>');
    if (head_end == std::string::npos) return fragment;
    const std::size_t at = slide_xml.find(std::string_view(fragment).substr(0, head_end + 1));
    if (at == std::string_view::npos) return fragment;
    xml::Reader reader(slide_xml);
    std::vector<std::size_t> open;  // begins of the AlternateContent elements open at the cursor
    std::vector<bool> is_alternate;
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput || event->begin >= at) break;
        if (event->kind == xml::EventKind::StartTag) {
            is_alternate.push_back(event->local_name() == "AlternateContent");
            if (is_alternate.back()) open.push_back(event->begin);
        } else if (event->kind == xml::EventKind::EndTag && !is_alternate.empty()) {
            if (is_alternate.back()) open.pop_back();
            is_alternate.pop_back();
        }
    }
    if (open.empty()) return fragment;
    // The innermost enclosing block ends at its matching end tag.
    xml::Reader block_reader(slide_xml.substr(open.back()));
    std::size_t depth = 0;
    for (;;) {
        auto event = block_reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return fragment;
        if (event->kind == xml::EventKind::StartTag) ++depth;
        if (event->kind == xml::EventKind::EndTag && --depth == 0) {
            std::string block(slide_xml.substr(open.back(), event->end));
            return block.find("transition") != std::string::npos ? block : fragment;
        }
    }
}

// Only a background in exactly the form the writer produces for a plain colour is editable as
// that colour; any other form travels unchanged.
SlideBackground classify_background(const std::string& fragment) {
    const std::size_t colour = fragment.find("srgbClr");
    if (colour != std::string::npos) {
        const std::size_t val = fragment.find("val=", colour);
        if (val != std::string::npos && val + 5 < fragment.size()) {
            const char quote = fragment[val + 4];
            const std::size_t close = fragment.find(quote, val + 5);
            if ((quote == '"' || quote == '\'') && close == val + 11) {
                std::string digits = fragment.substr(val + 5, 6);
                if (std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c); })) {
                    std::transform(digits.begin(), digits.end(), digits.begin(),
                                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
                    const std::string canonical = "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"" + digits +
                                                  "\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
                    if (fragment == canonical) return SlideBackground{SlideBackground::SolidFill{digits}};
                }
            }
        }
    }
    return SlideBackground{SlideBackground::Raw{fragment}};
}

constexpr std::array<std::string_view, 12> colour_map_slots = {
    "bg1", "tx1", "bg2", "tx2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"};

// The slide's colour-map override applied to its theme: each mapped name whose override leads
// to another slot takes that slot's colour. Nothing when the override changes no colour.
std::optional<ThemeColors> override_colors(std::string_view fragment, const ThemeColors& colors) {
    ClrMap mapping;
    xml::Reader reader(fragment);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) break;
        if (!event->is_tag("overrideClrMapping")) continue;
        for (const std::string_view slot : colour_map_slots) {
            if (auto value = find_attr(*event, slot)) mapping.emplace(slot, std::move(*value));
        }
        break;
    }
    if (mapping.empty()) return std::nullopt;
    ThemeColors changed = colors;
    bool any = false;
    for (const std::string_view slot : colour_map_slots) {
        const std::string target = apply_clr_map(mapping, slot);
        const std::string plain = apply_clr_map(ClrMap{}, slot);
        if (target == plain) continue;
        if (auto colour = resolve_scheme_color(colors, target)) {
            changed.scheme[plain] = std::move(*colour);
            any = true;
        }
    }
    if (!any) return std::nullopt;
    return changed;
}

bool needs_raw_rels(const Slide& slide) {
    const auto has_r = [](const std::string& fragment) { return fragment.find("r:") != std::string::npos; };
    return std::any_of(slide.ole_objects_xml.begin(), slide.ole_objects_xml.end(), has_r) ||
           std::any_of(slide.diagram_frames_xml.begin(), slide.diagram_frames_xml.end(), has_r) ||
           std::any_of(slide.shapes.begin(), slide.shapes.end(), shape_has_raw_hyperlink);
}

void collect_text_paragraphs(std::vector<Shape>& shapes, bool body_only, std::vector<Paragraph>& out, bool& found) {
    for (Shape& shape : shapes) {
        if (auto* group = std::get_if<Shape::Group>(&shape.value)) {
            collect_text_paragraphs(group->children, body_only, out, found);
            continue;
        }
        auto* text = std::get_if<Shape::Text>(&shape.value);
        if (text == nullptr) continue;
        const bool body = text->placeholder &&
                          std::holds_alternative<PlaceholderType::Body>(text->placeholder->ph_type.value);
        if (body_only && !body) continue;
        found = found || body;
        std::move(text->paragraphs.begin(), text->paragraphs.end(), std::back_inserter(out));
    }
}

// The notes are the paragraphs of the notes slide's body placeholder; a notes slide written
// without one (a plain text box) gives the paragraphs of all its text shapes.
std::vector<Paragraph> notes_paragraphs(std::vector<Shape>& shapes) {
    std::vector<Paragraph> out;
    bool found = false;
    collect_text_paragraphs(shapes, true, out, found);
    if (found) return out;
    out.clear();
    collect_text_paragraphs(shapes, false, out, found);
    return out;
}

std::optional<NotesSlide> read_notes(const zip::Archive& archive, const RelationshipMap& slide_rels,
                                     std::string_view slide_part, PackageReadState& state) {
    const auto* rel = slide_rels.first_of_type("notesSlide");
    if (rel == nullptr) return std::nullopt;
    const std::string notes_part = resolve_part_target(slide_part, rel->second.target);
    if (!has_package_entry(archive, notes_part)) {
        log::warn(package_log_target, "notesSlide referenciado pelo slide não existe no pacote",
                  {{"slide", slide_part}, {"notes", notes_part}});
        return std::nullopt;
    }
    auto text = read_package_entry(archive, notes_part);
    if (!text) {
        log::warn(package_log_target, "falha ao ler notesSlide",
                  {{"slide", slide_part}, {"notes", notes_part}, {"error", text.error().message()}});
        return std::nullopt;
    }
    auto shapes = parse_sp_tree_shapes(*text, SpTreeContext{});
    if (!shapes) {
        log::warn(package_log_target, "falha ao parsear notesSlide",
                  {{"slide", slide_part}, {"notes", notes_part}, {"error", shapes.error()}});
        return std::nullopt;
    }
    const std::string rels_name = rels_part_path(notes_part);
    RelationshipMap notes_rels;
    if (auto rels = read_part_rels(archive, rels_name)) {
        notes_rels = std::move(*rels);
    } else {
        log::warn(package_log_target, "falha ao ler rels do notesSlide — links da nota serão descartados",
                  {{"notes", notes_part}, {"rels", rels_name}, {"error", rels.error().message()}});
    }
    NotesSlide notes;
    notes.text_blocks = notes_paragraphs(*shapes);
    resolve_run_hyperlinks(notes.text_blocks, LinkTargets{notes_rels, notes_part, state.slide_positions});
    if (ondrel::text::is_valid_utf8(*text)) notes.raw_xml = std::move(*text);
    if (auto rels_text = read_package_entry_opt(archive, rels_name); rels_text && ondrel::text::is_valid_utf8(*rels_text)) {
        notes.raw_rels_xml = std::move(*rels_text);
    }
    return notes;
}

const std::vector<Shape>& cached_or_empty(const std::map<std::string, std::vector<Shape>, std::less<>>& cache,
                                          std::string_view part) {
    static const std::vector<Shape> none;
    const auto found = cache.find(part);
    return found == cache.end() ? none : found->second;
}

Result<Slide, PptxReadError> assemble_slide(const zip::Archive& archive, std::string_view slide_part,
                                            PackageReadState& state) {
    auto slide_xml = read_package_entry(archive, slide_part);
    if (!slide_xml) return std::unexpected(zip_read_error(std::move(slide_xml.error())));
    // The relationships part belongs to the part's own name: a slide listed under another name
    // than slideN.xml still finds its pictures, links and notes.
    const std::string rels_name = rels_part_path(slide_part);
    auto rels = read_part_rels(archive, rels_name);
    if (!rels) return std::unexpected(std::move(rels.error()));

    const ResolvedImages pictures = read_slide_image(archive, *rels, state.images);
    const ThemeColors colors = read_master_theme(archive, *rels, slide_part, state);
    auto tree = parse_sp_tree(*slide_xml, SpTreeContext{.colors = colors, .pictures = &pictures});
    if (!tree) return std::unexpected(map_shape_tree_error(slide_part, std::move(tree.error())));
    if (tree->clr_map_ovr_xml) {
        if (const auto changed = override_colors(*tree->clr_map_ovr_xml, colors)) {
            tree = parse_sp_tree(*slide_xml, SpTreeContext{.colors = *changed, .pictures = &pictures});
            if (!tree) return std::unexpected(map_shape_tree_error(slide_part, std::move(tree.error())));
        }
    }

    Slide slide;
    std::vector<Shape> own = std::move(tree->shapes);
    resolve_chart_parts(archive, *rels, slide_part, own);
    resolve_shape_hyperlinks(own, LinkTargets{*rels, slide_part, state.slide_positions});

    InheritedShapes inherited =
        resolve_slide_inheritance(archive, *rels, slide_part, colors, state, tree->show_master_shapes);
    std::span<const Shape> layout_shapes;
    if (const auto* layout_rel = rels->first_of_type("slideLayout")) {
        layout_shapes = cached_or_empty(state.layouts, resolve_part_target(slide_part, layout_rel->second.target));
    }
    const std::span<const Shape> master_shapes =
        inherited.master_path ? std::span<const Shape>(cached_or_empty(state.masters, *inherited.master_path))
                              : std::span<const Shape>();
    inherit_placeholder_boxes(own, layout_shapes, master_shapes);
    inherit_body_props(own, layout_shapes, master_shapes);
    if (tree->timing_xml) {
        attach_shape_animations(own, *tree->timing_xml);
        slide.effects = read_slide_effects(*tree->timing_xml);
    }
    slide.shapes = std::move(inherited.shapes);
    std::move(own.begin(), own.end(), std::back_inserter(slide.shapes));

    slide.layout_id = layout_id_from_rels(*rels);
    slide.hidden = tree->hidden;
    slide.master_shapes_hidden = !tree->show_master_shapes;
    slide.master_placeholder_anim_hidden = !tree->show_master_placeholder_anim;
    if (tree->transition_xml) {
        slide.transition_xml = widen_transition(std::move(*tree->transition_xml), *slide_xml);
        slide.transition = transition_from_xml(*slide.transition_xml);
    }
    slide.timing_xml = std::move(tree->timing_xml);
    apply_media_options_from_timing(slide.shapes, slide.timing_xml);
    if (tree->background_xml) slide.background = classify_background(*tree->background_xml);
    slide.ext_lst_xml = std::move(tree->ext_lst_xml);
    slide.csld_ext_lst_xml = std::move(tree->csld_ext_lst_xml);
    slide.clr_map_ovr_xml = std::move(tree->clr_map_ovr_xml);
    slide.root_ns_decls = std::move(tree->root_ns_decls);
    slide.ole_objects_xml = std::move(tree->ole_frame_xmls);
    slide.diagram_frames_xml = std::move(tree->diagram_frame_xmls);
    if (needs_raw_rels(slide)) {
        if (auto text = read_package_entry_opt(archive, rels_name); text && ondrel::text::is_valid_utf8(*text)) {
            slide.raw_rels_xml = std::move(*text);
        }
    }
    slide.notes = read_notes(archive, *rels, slide_part, state);
    slide.origin_shapes = scan_origin_shapes(*slide_xml);
    return slide;
}

// --- layouts, master, presentation settings ----------------------------------------------------

struct LayoutName {
    std::string name;
    std::optional<std::string> type;
};

LayoutName read_layout_name(std::string_view layout_xml) {
    LayoutName out;
    bool type_seen = false;
    xml::Reader reader(layout_xml);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) break;
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        if (!type_seen && event->local_name() == "sldLayout") {
            type_seen = true;
            if (auto type = find_attr(*event, "type"); type && !type->empty()) out.type = std::move(*type);
        } else if (event->local_name() == "cSld") {
            if (auto name = find_attr(*event, "name"); name && !name->empty()) {
                out.name = std::move(*name);
                break;
            }
        }
    }
    return out;
}

void collect_slide_layouts(const zip::Archive& archive, PackageReadState& state, Presentation& presentation) {
    std::vector<std::pair<std::uint32_t, std::string>> parts;
    for (auto& name : zip_entry_names(archive)) {
        if (const auto number = layout_number_of_part(name)) parts.emplace_back(*number, std::move(name));
    }
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [number, part] : parts) {
        auto text = read_package_entry(archive, part);
        if (!text) {
            log::warn(package_log_target, "falha ao ler slideLayout — omitindo da lista",
                      {{"layout", part}, {"error", text.error().message()}});
            continue;
        }
        const std::string file = part.substr(part.rfind('/') + 1);
        LayoutName name = read_layout_name(*text);
        presentation.available_layouts.push_back(AvailableLayout{.id = file.substr(0, file.size() - 4),
                                                                 .name = std::move(name.name),
                                                                 .layout_xml_path = part,
                                                                 .layout_type = std::move(name.type)});
    }
    for (const AvailableLayout& layout : presentation.available_layouts) {
        const auto cached = state.layouts.find(layout.layout_xml_path);
        if (cached != state.layouts.end()) {
            presentation.layouts.push_back(SlideLayout{layout.id, cached->second});
            continue;
        }
        const std::string rels_name = rels_part_path(layout.layout_xml_path);
        RelationshipMap rels;
        if (auto read = read_part_rels(archive, rels_name)) {
            rels = std::move(*read);
        } else {
            log::warn(package_log_target, "collect_slide_layouts: falha ao ler _rels do layout — imagens não resolvidas",
                      {{"layout", layout.layout_xml_path}, {"error", read.error().message()}});
        }
        // An unused layout has no slide to reach a theme through.
        auto shapes = read_template_inheritance(archive, layout.layout_xml_path, rels, ThemeColors{}, state);
        if (!shapes) continue;
        state.layouts.emplace(layout.layout_xml_path, *shapes);
        presentation.layouts.push_back(SlideLayout{layout.id, std::move(*shapes)});
    }
}

// "false" and "0" hide; an absent attribute shows.
bool hf_flag(const xml::Event& tag, std::string_view name) {
    const auto value = find_attr(tag, name);
    return !value || (*value != "false" && *value != "0");
}

std::optional<FooterSettings> read_footer_settings(const zip::Archive& archive) {
    const auto master = read_package_entry_opt(archive, first_master_part);
    if (!master) return std::nullopt;
    xml::Reader reader(*master);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return std::nullopt;
        if (!event->is_tag("hf")) continue;
        FooterSettings settings;
        settings.slide_number_visible = hf_flag(*event, "sldNum");
        settings.footer_visible = hf_flag(*event, "ftr");
        settings.date_visible = hf_flag(*event, "dt");
        return settings;
    }
}

void read_master_record(const zip::Archive& archive, PackageReadState& state, Presentation& presentation) {
    auto master = parse_slide_master_info(archive);
    if (!master) return;
    if (const auto cached = state.masters.find(first_master_part); cached != state.masters.end()) {
        master->shapes = cached->second;
    } else {
        auto rels = read_part_rels(archive, rels_part_path(first_master_part));
        const auto theme = read_first_master_theme(archive);
        ThemeColors colors;
        if (theme) colors = parse_color_scheme(*theme);
        auto shapes = read_template_inheritance(archive, first_master_part, rels ? *rels : RelationshipMap{}, colors,
                                                state);
        if (shapes) master->shapes = std::move(*shapes);
    }
    const auto theme = read_first_master_theme(archive);
    const std::optional<std::string_view> theme_view =
        theme ? std::optional<std::string_view>(*theme) : std::optional<std::string_view>();
    for (const AvailableLayout& layout : presentation.available_layouts) {
        if (auto meta = read_layout_meta(archive, LayoutEntry{layout.id, layout.layout_xml_path}, theme_view)) {
            master->layouts.push_back(std::move(*meta));
        }
    }
    presentation.master = std::move(master);
}

}  // namespace

Result<PptxRead, PptxReadError> read_pptx(std::string_view bytes) {
    return read_pptx(std::make_shared<const std::string>(bytes));
}

Result<PptxRead, PptxReadError> read_pptx(std::shared_ptr<const std::string> bytes) {
    const std::uint64_t budget = std::max<std::uint64_t>(pptx_read_budget_floor, std::uint64_t{16} * bytes->size());
    auto opened = zip::Archive::open(std::move(bytes), zip::ArchiveLimits{.total_budget = budget});
    if (!opened) {
        return std::unexpected(zip_read_error(
            PackageEntryError{PackageEntryError::Kind::Zip, "abrir zip", opened.error().message(), 0}));
    }
    const zip::Archive& archive = *opened;

    const SlideOrder order = read_slide_order(archive);
    PackageReadState state;
    state.slide_positions = order.positions;
    Presentation presentation;
    for (const auto& [number, part] : order.slides) {
        auto slide = assemble_slide(archive, part, state);
        if (!slide) return std::unexpected(std::move(slide.error()));
        presentation.slides.push_back(std::move(*slide));
    }
    collect_slide_layouts(archive, state, presentation);
    presentation.footer_settings = read_footer_settings(archive);
    read_master_record(archive, state, presentation);
    read_presentation_props(archive, presentation);
    return PptxRead{std::move(presentation), std::move(state.images)};
}

}  // namespace ondrel::slides
