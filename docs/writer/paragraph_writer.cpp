// Paragraph, heading, list item and run writing of the base writer; see paragraph_writer.hpp.
#include "docs/writer/paragraph_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "docs/fidelity_catalogue.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/writer/image_relationships.hpp"
#include "docs/writer/writer_state.hpp"

namespace ondrel::docs::writer {
namespace {

constexpr std::string_view kEpochDate = "1970-01-01T00:00:00Z";

// The openings of every marker text the later stages look for.
constexpr std::array<std::string_view, 8> kMarkerOpenings = {
    "__DROPCAP:", "__PSHD:", "__TABSTOP:", "__RSHD:", "__RPRX:", "{{__SDT:", "{{__FIELD:", "__IDRW:"};

using Range = std::pair<std::size_t, std::size_t>;

// Where a text must be cut so that no marker opening appears in it except the writer's own
// markers (the `own` ranges): inside each other opening, at a boundary of an own marker when one
// falls inside it (so the own marker stays whole), else after its first byte.
std::vector<std::size_t> marker_cuts(std::string_view text, const std::vector<Range>& own) {
    std::vector<std::size_t> cuts;
    if (text.find("__") == std::string_view::npos) return cuts;  // every opening holds "__"
    for (const std::string_view opening : kMarkerOpenings) {
        for (auto at = text.find(opening); at != std::string_view::npos; at = text.find(opening, at + 1)) {
            const std::size_t end = at + opening.size();
            if (std::any_of(own.begin(), own.end(), [&](const Range& r) { return r.first == at; })) continue;
            std::size_t cut = at + 1;
            for (const Range& r : own) {
                for (const std::size_t b : {r.first, r.second}) {
                    if (b > at && b < end) cut = b;
                }
            }
            cuts.push_back(cut);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

void push_text(wml::Run& run, std::string_view piece, bool deleted) {
    if (piece.empty()) return;
    if (deleted) {
        run.children.emplace_back(wml::DeletedText{std::string(piece)});
    } else {
        run.children.emplace_back(wml::Text{std::string(piece)});
    }
}

void append_text(wml::Run& run, std::string_view text, bool deleted, const std::vector<Range>& own) {
    const auto cuts = marker_cuts(text, own);
    if (cuts.empty() && text.find('\t') == std::string_view::npos) return push_text(run, text, deleted);
    auto cut = cuts.begin();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        while (cut != cuts.end() && *cut < i) ++cut;
        const bool at_cut = cut != cuts.end() && *cut == i && i > start;
        if (i == text.size() || text[i] == '\t' || at_cut) {
            push_text(run, text.substr(start, i - start), deleted);
            if (i == text.size()) break;
            if (text[i] == '\t') {
                run.children.emplace_back(wml::Tab{});
                start = i + 1;
            } else {
                start = i;
            }
        }
    }
}

wml::Run marker_run(const std::string& marker) {
    wml::Run run;
    run.children.emplace_back(wml::Text{marker});
    return run;
}

void append_run(wml::Paragraph& paragraph, wml::Run run) {
    paragraph.children.push_back(wml::ParagraphChild{std::move(run)});
}

std::string marker(std::string_view opening, std::size_t n, std::string_view closing = "__") {
    return std::string(opening) + std::to_string(n) + std::string(closing);
}

void apply_formatting(wml::RunProperties& p, const docs::Run& run) {
    if (run.bold) p.bold = p.bold_cs = true;
    if (run.italic) p.italic = p.italic_cs = true;
    if (run.underline) p.underline = "single";
    if (run.strike) p.strike = true;
    if (run.size) p.size = p.size_cs = *run.size;
    if (run.color) p.color = *run.color;
    if (run.font_family) p.font_ascii = p.font_h_ansi = *run.font_family;
    if (run.highlight) p.highlight = *run.highlight;
    if (run.vert_align) {
        static constexpr std::array<std::string_view, 3> kNames = {"subscript", "superscript", "baseline"};
        p.vert_align = std::string(kNames[static_cast<std::size_t>(*run.vert_align)]);
    }
}

std::string_view justification(ParagraphAlignment alignment) {
    switch (alignment) {
        case ParagraphAlignment::Left: return "start";
        case ParagraphAlignment::Center: return "center";
        case ParagraphAlignment::Right: return "end";
        case ParagraphAlignment::Justify: return "both";
    }
    return "start";
}

std::optional<std::string> indentation_text(const std::optional<Indent>& indent) {
    if (!indent) return std::nullopt;
    std::string out;
    const auto attr = [&](std::string_view name, std::optional<std::int32_t> value) {
        if (value) out += " " + std::string(name) + "=\"" + std::to_string(*value) + "\"";
    };
    attr("w:left", indent->left);
    attr("w:right", indent->right);
    if (indent->hanging) {
        attr("w:hanging", indent->hanging);
    } else {
        attr("w:firstLine", indent->first_line);
    }
    if (out.empty()) return std::nullopt;
    return "<w:ind" + out + "/>";
}

bool is_normal_style(std::string_view style) { return text::equals_ignoring_ascii_case(style, "normal"); }

std::optional<wml::Spacing> builder_spacing(std::optional<std::uint32_t> before, std::optional<std::uint32_t> after,
                                            std::optional<std::uint32_t> line) {
    if (!before && !after && !line) return std::nullopt;
    wml::Spacing spacing;
    if (before) spacing.before = *before;
    if (after) spacing.after = *after;
    if (line) {
        spacing.line = *line;
        spacing.line_rule = "auto";
    }
    return spacing;
}

void append_property_marker(wml::Paragraph& paragraph, ParagraphPropertyEntry entry) {
    append_run(paragraph, marker_run(marker("__PSHD:", push_paragraph_property_entry(std::move(entry)))));
}

void write_runs(wml::Paragraph& paragraph, const std::vector<docs::Run>& runs,
                const std::vector<BookmarkMarker>& bookmarks) {
    if (bookmarks.empty()) {
        write_hyperlink_runs(paragraph, runs);
    } else {
        write_runs_with_bookmarks(paragraph, runs, bookmarks);
    }
}

bool same_revision_group(const Revision& a, const Revision& b) {
    return a.type == b.type && a.author == b.author && a.timestamp_utc == b.timestamp_utc;
}

std::size_t clamp_position(std::uint64_t index, std::size_t n) {
    return index > n ? n : static_cast<std::size_t>(index);
}

void emit_bookmarks_at(wml::Paragraph& paragraph, const std::vector<BookmarkMarker>& bookmarks, std::size_t n,
                       std::size_t position) {
    for (const BookmarkMarker& m : bookmarks) {
        if (clamp_position(m.run_index, n) != position) continue;
        if (const auto* start = std::get_if<docs::BookmarkStart>(&m.boundary)) {
            paragraph.children.push_back({wml::BookmarkStart{start->id, start->name}});
        } else {
            paragraph.children.push_back({wml::BookmarkEnd{std::get<docs::BookmarkEnd>(m.boundary).id}});
        }
    }
}

}  // namespace

void add_run_text(wml::Run& run, std::string_view text, bool deleted) { append_text(run, text, deleted, {}); }

wml::Run write_run(const docs::Run& run, bool deleted) {
    wml::Run out;
    if (run.line_break || run.page_break) {
        if (run.shading || run.rpr_extras_xml) {
            log::warn(kLogTarget,
                      "BUG-203: run de quebra de linha com formatação preservada — o writer descarta o run inteiro",
                      {{"shading", run.shading.has_value()}, {"rpr_extras", run.rpr_extras_xml.has_value()}});
            fidelity::run_formatting_on_break_lost();
        }
        const auto type = run.page_break && run.column_break ? wml::BreakType::Column
                          : run.page_break                   ? wml::BreakType::Page
                                                             : wml::BreakType::TextWrapping;
        out.children.emplace_back(wml::Break{type});
        if (!run.text.empty()) {
            log::warn(kLogTarget,
                      "BUG-564: run de quebra de linha carregando texto — a quebra e o texto são emitidos no mesmo `<w:r>`",
                      {{"chars", static_cast<std::int64_t>(text::count_code_points(run.text))}});
            add_run_text(out, run.text, deleted);
        }
        return out;
    }

    std::string text;
    std::vector<Range> own;
    const auto own_marker = [&](std::string m) {
        own.emplace_back(text.size(), text.size() + m.size());
        text += m;
    };
    if (run.shading) own_marker(marker("__RSHD:", push_run_shading(*run.shading)));
    if (run.rpr_extras_xml) own_marker(marker("__RPRX:", push_run_extras(*run.rpr_extras_xml)));
    if (run.form_field) {
        own_marker(marker("{{__SDT:", push_form_field(*run.form_field), "__}}"));
    } else if (run.field_instr) {
        own_marker(marker("{{__FIELD:", push_field({*run.field_instr, run.text}), "__}}"));
    } else if (!run.inline_image) {
        text += run.text;
    } else {
        constexpr std::string_view kObject = "\xEF\xBF\xBC";  // U+FFFC, where the picture stands
        for (std::size_t i = 0; i < run.text.size();) {
            if (std::string_view(run.text).substr(i).starts_with(kObject)) {
                i += kObject.size();
                continue;
            }
            text.push_back(run.text[i++]);
        }
    }
    if (run.inline_drawing_xml) own_marker(marker("__IDRW:", push_inline_drawing(*run.inline_drawing_xml)));
    if (!run.inline_image || !text.empty()) append_text(out, text, deleted, own);

    if (run.inline_image && !run.inline_drawing_xml) {
        if (auto bytes = find_image_bytes(run.inline_image->image_id)) {
            out.children.emplace_back(register_image_relationship(*run.inline_image, *bytes));
        } else {
            add_run_text(out, image_placeholder_warning(*run.inline_image, fidelity::kInlineImageLocation), deleted);
        }
    }
    apply_formatting(out.properties, run);
    return out;
}

void write_hyperlink_runs(wml::Paragraph& paragraph, std::span<const docs::Run> runs) {
    std::size_t i = 0;
    while (i < runs.size()) {
        const docs::Run& first = runs[i];
        if (!first.revision && !first.href) {
            append_run(paragraph, write_run(first, false));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        if (!first.revision) {
            while (j < runs.size() && !runs[j].revision && runs[j].href == first.href) ++j;
            wml::Hyperlink link;
            const std::string& target = *first.href;
            if (target.starts_with('#')) {
                link.anchor = target.substr(target.find_first_not_of('#') == std::string::npos
                                                ? target.size()
                                                : target.find_first_not_of('#'));
            } else {
                link.rel_id = "rIdHyperlink" + std::to_string(next_hyperlink_number());
                link.target = target;
            }
            for (std::size_t k = i; k < j; ++k) link.children.push_back({write_run(runs[k], false)});
            paragraph.children.push_back({std::move(link)});
            i = j;
            continue;
        }
        while (j < runs.size() && runs[j].revision && same_revision_group(*runs[j].revision, *first.revision)) ++j;
        const Revision& revision = *first.revision;
        const bool deletion = revision.type == RevisionType::Deletion;
        std::vector<wml::ParagraphChild> children;
        for (std::size_t k = i; k < j; ++k) {
            if (runs[k].href) {
                log::warn(kLogTarget, "run com revision E href: hyperlink será omitido no save (limitação F3.7)");
            }
            children.push_back({write_run(runs[k], deletion)});
        }
        const std::string id = std::to_string(next_revision_id());
        const std::string date = revision.timestamp_utc.value_or(std::string(kEpochDate));
        if (deletion) {
            paragraph.children.push_back({wml::Deletion{id, revision.author, date, std::move(children)}});
        } else {
            paragraph.children.push_back({wml::Insertion{id, revision.author, date, std::move(children)}});
        }
        i = j;
    }
}

void write_runs_with_bookmarks(wml::Paragraph& paragraph, std::span<const docs::Run> runs,
                               const std::vector<BookmarkMarker>& bookmarks) {
    const std::size_t n = runs.size();
    std::size_t p = 0;
    while (true) {
        emit_bookmarks_at(paragraph, bookmarks, n, p);
        if (p == n) return;
        // The runs up to the next bookmark are grouped as one stretch, so that links and tracked
        // changes survive in bookmarked paragraphs.
        std::size_t q = n;
        for (const BookmarkMarker& m : bookmarks) {
            const std::size_t at = clamp_position(m.run_index, n);
            if (at > p && at < q) q = at;
        }
        write_hyperlink_runs(paragraph, runs.subspan(p, q - p));
        p = q;
    }
}

std::optional<std::pair<std::size_t, std::size_t>> find_spacing_element(std::string_view text) {
    constexpr std::string_view kName = "<w:spacing";
    for (auto at = text.find(kName); at != std::string_view::npos; at = text.find(kName, at + 1)) {
        const std::size_t after = at + kName.size();
        if (after >= text.size()) return std::nullopt;
        const char c = text[after];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '/' && c != '>') continue;
        const auto gt = text.find('>', after);
        if (gt == std::string_view::npos) return std::nullopt;
        return std::pair(at, gt + 1);
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> parse_tag_attributes(std::string_view tag) {
    std::vector<std::pair<std::string, std::string>> attributes;
    const auto space = tag.find(' ');
    if (space == std::string_view::npos) return attributes;
    std::size_t i = space;
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (true) {
        while (i < tag.size() && is_space(tag[i])) ++i;
        const auto eq = tag.find('=', i);
        if (eq == std::string_view::npos || eq == i) return attributes;
        const std::string_view name = tag.substr(i, eq - i);
        if (std::any_of(name.begin(), name.end(), is_space)) return attributes;
        if (eq + 1 >= tag.size() || tag[eq + 1] != '"') return attributes;
        const auto close = tag.find('"', eq + 2);
        if (close == std::string_view::npos) return attributes;
        attributes.emplace_back(std::string(name), std::string(tag.substr(eq + 2, close - eq - 2)));
        i = close + 1;
    }
}

std::optional<std::uint32_t> xml_attribute_u32(std::string_view tag, std::string_view name) {
    for (const auto& [key, value] : parse_tag_attributes(tag)) {
        if (key != name) continue;
        std::string_view digits = value;
        if (digits.starts_with('+')) digits.remove_prefix(1);
        std::uint32_t number = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return number;
    }
    return std::nullopt;
}

std::string merge_spacing(std::string_view extras, std::optional<std::uint32_t> before,
                          std::optional<std::uint32_t> after, std::optional<std::uint32_t> line) {
    const auto found = find_spacing_element(extras);
    if (!found) return std::string(extras);
    const std::string_view tag = extras.substr(found->first, found->second - found->first);
    const auto differs = [&](std::string_view name, std::optional<std::uint32_t> model) {
        return model && xml_attribute_u32(tag, name) != model;
    };
    const bool line_differs = differs("w:line", line);
    const bool before_differs = differs("w:before", before);
    const bool after_differs = differs("w:after", after);
    if (!line_differs && !before_differs && !after_differs) return std::string(extras);

    std::string rebuilt = "<w:spacing";
    const auto attr = [&](std::string_view name, std::string_view value) {
        rebuilt += " " + std::string(name) + "=\"" + std::string(value) + "\"";
    };
    bool had_before = false;
    bool had_after = false;
    for (const auto& [name, value] : parse_tag_attributes(tag)) {
        if (line_differs && (name == "w:line" || name == "w:lineRule")) continue;
        if (name == "w:before") had_before = true;
        if (name == "w:after") had_after = true;
        if (name == "w:before" && before_differs) {
            attr(name, std::to_string(*before));
        } else if (name == "w:after" && after_differs) {
            attr(name, std::to_string(*after));
        } else {
            attr(name, value);
        }
    }
    if (before_differs && !had_before) attr("w:before", std::to_string(*before));
    if (after_differs && !had_after) attr("w:after", std::to_string(*after));
    if (line_differs) {
        attr("w:line", std::to_string(*line));
        attr("w:lineRule", "auto");
    }
    rebuilt += "/>";
    return std::string(extras.substr(0, found->first)) + rebuilt + std::string(extras.substr(found->second));
}

wml::Paragraph write_paragraph(const docs::Paragraph& paragraph) {
    wml::Paragraph out;
    auto& props = out.properties;
    if (paragraph.alignment) props.justification = std::string(justification(*paragraph.alignment));
    if (paragraph.style_id && !paragraph.style_id->empty() && !is_normal_style(*paragraph.style_id)) {
        props.style = *paragraph.style_id;
    }
    if (paragraph.caption_label) {
        append_run(out, write_run(docs::Run{.text = *paragraph.caption_label + " "}, false));
        append_run(out, write_run(docs::Run{.text = "1", .field_instr = "SEQ " + *paragraph.caption_label + " \\* ARABIC"},
                                  false));
    }
    if (paragraph.drop_cap) {
        const int lines = std::clamp<int>(paragraph.drop_cap->lines, 2, 4);
        append_run(out, marker_run(marker("__DROPCAP:", static_cast<std::size_t>(lines))));
    }
    std::optional<std::string> extras;
    if (paragraph.ppr_extras_xml) {
        extras = merge_spacing(*paragraph.ppr_extras_xml, paragraph.space_before_twips, paragraph.space_after_twips,
                               paragraph.line_spacing_twips);
    }
    if (auto ind = indentation_text(paragraph.indent)) extras = extras.value_or("") + *ind;
    if (!(extras && find_spacing_element(*extras))) {
        props.spacing = builder_spacing(paragraph.space_before_twips, paragraph.space_after_twips,
                                        paragraph.line_spacing_twips);
    }
    if (paragraph.borders || paragraph.shading || extras) {
        append_property_marker(out, {paragraph.shading, paragraph.borders, extras});
    }
    if (!paragraph.tab_stops.empty()) append_run(out, marker_run(marker("__TABSTOP:", push_tab_stops(paragraph.tab_stops))));
    write_runs(out, paragraph.runs, paragraph.bookmarks);
    return out;
}

wml::Paragraph write_heading(const Heading& heading) {
    wml::Paragraph out;
    out.properties.style = heading.style_id.value_or("Heading" + std::to_string(std::clamp<int>(heading.level, 1, 6)));
    if (heading.alignment) out.properties.justification = std::string(justification(*heading.alignment));
    if (heading.ppr_extras_xml) append_property_marker(out, {std::nullopt, std::nullopt, *heading.ppr_extras_xml});
    write_runs(out, heading.runs, heading.bookmarks);
    return out;
}

wml::Paragraph write_list_item(const ListItem& item, std::int64_t num_id) {
    wml::Paragraph out;
    out.properties.numbering = wml::NumberingReference{num_id, item.level};
    if (item.style_id && !item.style_id->empty() && !is_normal_style(*item.style_id)) out.properties.style = *item.style_id;
    if (!(item.ppr_extras_xml && find_spacing_element(*item.ppr_extras_xml))) {
        out.properties.spacing = builder_spacing(item.space_before_twips, item.space_after_twips, item.line_spacing_twips);
    }
    if (item.ppr_extras_xml) append_property_marker(out, {std::nullopt, std::nullopt, *item.ppr_extras_xml});
    write_runs(out, item.runs, item.bookmarks);
    return out;
}

}  // namespace ondrel::docs::writer
