#include "docs/reader/block_reader.hpp"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/value_parsers.hpp"

namespace ondrel::docs::reader {
namespace {

constexpr std::string_view kLogTarget = "ondrel_docs::reader";
constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";  // U+FFFC
constexpr std::uint32_t kOneInchEmu = 914400;

std::uint32_t clamp_u32(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::string image_mime_type(std::string_view path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::string(image_content_type_for_extension(""));
    }
    return std::string(image_content_type_for_extension(path.substr(dot + 1)));
}

namespace {

enum class BreakKind : std::uint8_t { Line, Page, Column };

// The formatting every text run of one w:r carries.
Run run_formatting(const wml::RunProperties& p, const ReaderContext& context) {
    Run run;
    if (p.size && *p.size > 0 && *p.size <= std::numeric_limits<std::uint16_t>::max()) {
        run.size = static_cast<std::uint16_t>(*p.size);
    }
    if (p.color && !p.color->empty() && !text::equals_ignoring_ascii_case(*p.color, "auto")) run.color = p.color;
    if (p.font_ascii && !p.font_ascii->empty()) run.font_family = p.font_ascii;
    else if (p.font_h_ansi && !p.font_h_ansi->empty()) run.font_family = p.font_h_ansi;
    if (p.highlight && !p.highlight->empty() && !text::equals_ignoring_ascii_case(*p.highlight, "none")) run.highlight = p.highlight;
    run.hyperlink_style = p.style && context.hyperlink_style_ids.contains(*p.style);
    if (p.vert_align == "subscript") run.vert_align = VertAlign::Subscript;
    else if (p.vert_align == "superscript") run.vert_align = VertAlign::Superscript;
    else if (p.vert_align == "baseline") run.vert_align = VertAlign::Baseline;
    run.bold = p.bold.value_or(false);
    run.italic = p.italic.value_or(false);
    run.underline = p.underline && !p.underline->empty() && *p.underline != "none";
    run.strike = p.strike.value_or(false);
    return run;
}

std::optional<Image> picture_of(const wml::Drawing& drawing, const ReaderContext& context) {
    const std::string& rid = *drawing.picture_rel_id;
    if (context.anchored_rel_ids.contains(rid)) return std::nullopt;
    const auto rel = context.image_rels == nullptr ? nullptr : [&]() -> const ImageRel* {
        const auto found = context.image_rels->find(rid);
        return found == context.image_rels->end() ? nullptr : &found->second;
    }();
    if (rel == nullptr) {
        log::warn(kLogTarget, "rId do drawing não encontrado entre as imagens do pacote — imagem perdida",
                  {{"rid", rid}});
        return std::nullopt;
    }
    Image image;
    image.source_path_in_zip = normalize_media_path(rel->path);
    image.image_id = rel->media_key;
    image.mime_type = image_mime_type(image.source_path_in_zip);
    if (const auto alt = context.alt_texts.find(rid); alt != context.alt_texts.end()) {
        image.alt = alt->second.text;
        image.decorative = alt->second.decorative;
    }
    image.width_emu = drawing.width_emu == 0 ? kOneInchEmu : clamp_u32(drawing.width_emu);
    image.height_emu = drawing.height_emu == 0 ? kOneInchEmu : clamp_u32(drawing.height_emu);
    return image;
}

std::optional<std::string> revision_date(const std::optional<std::string>& date) {
    if (!date || date->empty() || *date == "1970-01-01T00:00:00Z") return std::nullopt;
    return date;
}

struct ParagraphParts {
    std::vector<Run> runs;
    std::vector<Image> images;
    std::vector<BookmarkMarker> bookmarks;

    void add(RunsRead read) {
        for (Run& run : read.runs) runs.push_back(std::move(run));
        for (Image& image : read.displaced) images.push_back(std::move(image));
    }
};

void drop_comment_in_revision(std::string_view log_message, std::string_view detail) {
    log::warn(kLogTarget, log_message);
    record_fidelity_warning("comentario_em_revisao_descartado", std::string(detail));
}

void read_deletion_runs(const wml::Deletion& deletion, const ReaderContext& context, ParagraphParts& parts) {
    const Revision revision{RevisionType::Deletion, deletion.author, revision_date(deletion.date)};
    for (const wml::ParagraphChild& child : deletion.children) {
        if (const auto* run = std::get_if<wml::Run>(&child.value)) {
            parts.add(read_run(*run, context, std::nullopt, revision));
        } else if (std::holds_alternative<wml::CommentRangeStart>(child.value) ||
                   std::holds_alternative<wml::CommentRangeEnd>(child.value)) {
            drop_comment_in_revision("comentário dentro de <w:del> ignorado em F3.7",
                                     "Um comentário ancorado dentro de um trecho excluído (revisão) não é suportado e "
                                     "foi descartado ao abrir o documento — ele não estará no arquivo salvo.");
        }
    }
}

std::optional<std::string> hyperlink_target(const wml::Hyperlink& link, const ReaderContext& context) {
    if (link.rel_id) {
        if (context.hyperlink_rels != nullptr) {
            if (const auto found = context.hyperlink_rels->find(*link.rel_id); found != context.hyperlink_rels->end()) {
                return found->second;
            }
        }
        if (link.target.empty()) return std::nullopt;
        return link.target;
    }
    if (link.anchor) return "#" + *link.anchor;
    return std::nullopt;
}

ParagraphParts read_children(const wml::Paragraph& paragraph, const ReaderContext& context) {
    ParagraphParts parts;
    for (const wml::ParagraphChild& child : paragraph.children) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, wml::Run>) {
                    parts.add(read_run(value, context, std::nullopt, std::nullopt));
                } else if constexpr (std::is_same_v<T, wml::Insertion>) {
                    const Revision revision{RevisionType::Insertion, value.author, revision_date(value.date)};
                    for (const wml::ParagraphChild& inner : value.children) {
                        if (const auto* run = std::get_if<wml::Run>(&inner.value)) {
                            parts.add(read_run(*run, context, std::nullopt, revision));
                        } else if (const auto* deletion = std::get_if<wml::Deletion>(&inner.value)) {
                            read_deletion_runs(*deletion, context, parts);
                        } else if (std::holds_alternative<wml::CommentRangeStart>(inner.value) ||
                                   std::holds_alternative<wml::CommentRangeEnd>(inner.value)) {
                            drop_comment_in_revision(
                                "comentário dentro de <w:ins> ignorado em F3.7",
                                "Um comentário ancorado dentro de um trecho inserido (revisão) não é suportado e foi "
                                "descartado ao abrir o documento — ele não estará no arquivo salvo.");
                        }
                    }
                } else if constexpr (std::is_same_v<T, wml::Deletion>) {
                    read_deletion_runs(value, context, parts);
                } else if constexpr (std::is_same_v<T, wml::Hyperlink>) {
                    const auto target = hyperlink_target(value, context);
                    for (const wml::ParagraphChild& inner : value.children) {
                        if (const auto* run = std::get_if<wml::Run>(&inner.value)) {
                            parts.add(read_run(*run, context, target, std::nullopt));
                        }
                    }
                } else if constexpr (std::is_same_v<T, wml::BookmarkStart>) {
                    parts.bookmarks.push_back({BookmarkStart{value.id, value.name}, parts.runs.size()});
                } else if constexpr (std::is_same_v<T, wml::BookmarkEnd>) {
                    parts.bookmarks.push_back({BookmarkEnd{value.id}, parts.runs.size()});
                }
            },
            child.value);
    }
    return parts;
}

std::optional<ParagraphAlignment> alignment_of(const std::optional<std::string>& jc) {
    if (!jc) return std::nullopt;
    if (*jc == "left" || *jc == "start") return ParagraphAlignment::Left;
    if (*jc == "center") return ParagraphAlignment::Center;
    if (*jc == "right" || *jc == "end") return ParagraphAlignment::Right;
    if (*jc == "both" || *jc == "justify") return ParagraphAlignment::Justify;
    log::warn(kLogTarget, "valor de justificação não reconhecido — alinhamento à esquerda", {{"value", *jc}});
    return ParagraphAlignment::Left;
}

std::optional<std::int32_t> fit_i32(const std::optional<std::int64_t>& v) {
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*v);
}

std::optional<std::uint32_t> fit_u32(const std::optional<std::int64_t>& v, std::int64_t minimum) {
    if (!v || *v < minimum || *v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

std::optional<Indent> indent_of(const std::optional<wml::Indentation>& ind) {
    if (!ind) return std::nullopt;
    Indent indent;
    indent.left = fit_i32(ind->start);
    indent.right = fit_i32(ind->end);
    if (ind->hanging) indent.hanging = fit_i32(ind->hanging);
    else indent.first_line = fit_i32(ind->first_line);
    if (!indent.left && !indent.right && !indent.first_line && !indent.hanging) return std::nullopt;
    return indent;
}

void append_images(std::vector<Block>& blocks, std::vector<Image>& images, const std::optional<std::string>& ppr_xml) {
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (i == 0 && ppr_xml) images[i].ppr_extras_xml = ppr_xml;
        blocks.push_back(Block{std::move(images[i])});
    }
}

bool has_text(const std::vector<Run>& runs) {
    return std::any_of(runs.begin(), runs.end(), [](const Run& r) { return !r.text.empty(); });
}

void record_depth_drop(const ReaderContext& context, std::string_view what) {
    log::warn(kLogTarget,
              "sub-tabela alem da profundidade maxima (" + std::to_string(kMaxTableDepth + 1) + ") descartada",
              {{"elemento", what}});
    if (context.dropped_nested != nullptr) ++*context.dropped_nested;
}

}  // namespace

RunsRead read_run(const wml::Run& run, const ReaderContext& context, std::optional<std::string> href,
                  std::optional<Revision> revision) {
    std::vector<std::string> segments(1);
    std::vector<BreakKind> breaks;
    std::vector<std::pair<std::size_t, Image>> placed;
    for (const wml::RunChild& child : run.children) {
        if (const auto* text = std::get_if<wml::Text>(&child)) {
            segments.back() += text->text;
        } else if (const auto* deleted = std::get_if<wml::DeletedText>(&child)) {
            segments.back() += deleted->text;
        } else if (std::holds_alternative<wml::Tab>(child)) {
            segments.back() += '\t';
        } else if (const auto* br = std::get_if<wml::Break>(&child)) {
            breaks.push_back(br->type == wml::BreakType::Page     ? BreakKind::Page
                             : br->type == wml::BreakType::Column ? BreakKind::Column
                                                                  : BreakKind::Line);
            segments.emplace_back();
        } else if (const auto* drawing = std::get_if<wml::Drawing>(&child)) {
            if (!drawing->picture_rel_id) continue;
            if (auto image = picture_of(*drawing, context)) placed.emplace_back(segments.size() - 1, std::move(*image));
        }
    }

    RunsRead out;
    // A picture stays in the run only as the single picture of an empty first segment.
    std::optional<Image> kept;
    bool crowded = false;
    for (auto& [segment, image] : placed) {
        if (segment != 0 || !segments[0].empty() || crowded) {
            out.displaced.push_back(std::move(image));
        } else if (kept) {
            out.displaced.push_back(std::move(*kept));
            kept.reset();
            out.displaced.push_back(std::move(image));
            crowded = true;
        } else {
            kept = std::move(image);
        }
    }

    const Run formatting = run_formatting(run.properties, context);
    auto text_run = [&](std::string text) {
        Run r = formatting;
        r.text = std::move(text);
        r.href = href;
        r.revision = revision;
        return r;
    };
    Run first = text_run(std::move(segments[0]));
    if (kept) {
        first.text = std::string(kObjectReplacement);
        first.inline_image = std::move(kept);
    }
    out.runs.push_back(std::move(first));
    for (std::size_t i = 1; i < segments.size(); ++i) {
        Run br;
        br.line_break = breaks[i - 1] == BreakKind::Line;
        br.page_break = breaks[i - 1] != BreakKind::Line;
        br.column_break = breaks[i - 1] == BreakKind::Column;
        out.runs.push_back(std::move(br));
        if (!segments[i].empty()) out.runs.push_back(text_run(std::move(segments[i])));
    }
    return out;
}

void flush_pending_list(std::vector<Block>& blocks, std::optional<PendingList>& pending) {
    if (!pending) return;
    PendingList list = std::move(*pending);
    pending.reset();
    if (list.items.empty()) return;
    blocks.push_back(Block{List{list.kind, std::move(list.items), list.num_id}});
}

void read_paragraph(const wml::Paragraph& paragraph, const ReaderContext& context, std::vector<Block>& blocks,
                    std::optional<PendingList>& pending, const std::optional<std::string>& sect_pr_xml,
                    const ImageOnlyVerdict& verdict) {
    const wml::ParagraphProperties& props = paragraph.properties;
    const auto alignment = alignment_of(props.justification);
    ParagraphParts parts = read_children(paragraph, context);

    // A paragraph of pictures only: the pictures leave their runs and become blocks.
    const bool pictures_only = !parts.runs.empty() && std::all_of(parts.runs.begin(), parts.runs.end(), [](const Run& r) {
        return r.inline_image.has_value() || r.text.empty();
    });
    if (pictures_only) {
        std::vector<Image> taken;
        for (Run& run : parts.runs) {
            if (!run.inline_image) continue;
            taken.push_back(std::move(*run.inline_image));
            run.inline_image.reset();
            run.text.clear();
        }
        for (Image& image : parts.images) taken.push_back(std::move(image));
        parts.images = std::move(taken);
    }

    if (props.section && !has_text(parts.runs)) {
        flush_pending_list(blocks, pending);
        blocks.push_back(Block{SectionBreak{sect_pr_xml}});
        append_images(blocks, parts.images, std::nullopt);
        return;
    }

    std::optional<std::uint32_t> line, before, after;
    if (props.spacing) {
        line = fit_u32(props.spacing->line, 1);
        before = fit_u32(props.spacing->before, 0);
        after = fit_u32(props.spacing->after, 0);
    }

    if (props.numbering && props.numbering->num_id && *props.numbering->num_id > 0 && context.list_kinds != nullptr) {
        const auto num_id = static_cast<std::uint64_t>(*props.numbering->num_id);
        if (const auto kind = context.list_kinds->find(num_id); kind != context.list_kinds->end()) {
            ListItem item;
            item.runs = std::move(parts.runs);
            const std::int64_t level = props.numbering->level.value_or(0);
            item.level = static_cast<std::uint8_t>(std::clamp<std::int64_t>(level, 0, 255));
            item.bookmarks = std::move(parts.bookmarks);
            item.space_before_twips = before;
            item.space_after_twips = after;
            item.line_spacing_twips = line;
            if (!pending || pending->num_id != num_id || pending->kind != kind->second) {
                flush_pending_list(blocks, pending);
                pending = PendingList{kind->second, num_id, {}};
            }
            pending->items.push_back(std::move(item));
            if (!parts.images.empty()) {
                flush_pending_list(blocks, pending);
                append_images(blocks, parts.images, std::nullopt);
            }
            return;
        }
    }

    flush_pending_list(blocks, pending);
    if (props.style) {
        if (const auto level = is_heading_style(*props.style)) {
            Heading heading;
            heading.level = *level;
            heading.runs = std::move(parts.runs);
            heading.alignment = alignment;
            if (*props.style != "Heading" + std::to_string(*level)) heading.style_id = props.style;
            heading.bookmarks = std::move(parts.bookmarks);
            blocks.push_back(Block{std::move(heading)});
            append_images(blocks, parts.images, std::nullopt);
            return;
        }
    }
    bool keep = true;
    switch (verdict.kind) {
        case ImageOnlyVerdict::Kind::NotImageOnly: keep = true; break;
        case ImageOnlyVerdict::Kind::ImageOnly: keep = false; break;
        case ImageOnlyVerdict::Kind::NoScan:
            keep = parts.images.empty() || has_text(parts.runs) || !parts.bookmarks.empty();
            break;
    }
    if (keep) {
        Paragraph out;
        out.runs = std::move(parts.runs);
        out.alignment = alignment;
        out.indent = indent_of(props.indentation);
        out.line_spacing_twips = line;
        out.space_before_twips = before;
        out.space_after_twips = after;
        if (props.style && !props.style->empty() && !text::equals_ignoring_ascii_case(*props.style, "normal")) out.style_id = props.style;
        out.bookmarks = std::move(parts.bookmarks);
        blocks.push_back(Block{std::move(out)});
    }
    append_images(blocks, parts.images,
                  verdict.kind == ImageOnlyVerdict::Kind::ImageOnly ? verdict.ppr_xml : std::nullopt);
}

void read_paragraph_with_section(const wml::Paragraph& paragraph, const ReaderContext& context,
                                 std::vector<Block>& blocks, std::optional<PendingList>& pending,
                                 std::optional<std::string> sect_pr_xml, const ImageOnlyVerdict& verdict) {
    if (!paragraph.properties.section) {
        read_paragraph(paragraph, context, blocks, pending, std::nullopt, verdict);
        return;
    }
    const std::size_t before = blocks.size();
    read_paragraph(paragraph, context, blocks, pending, sect_pr_xml, verdict);
    for (std::size_t i = before; i < blocks.size(); ++i) {
        if (std::holds_alternative<SectionBreak>(blocks[i].value)) return;
    }
    flush_pending_list(blocks, pending);
    blocks.push_back(Block{SectionBreak{std::move(sect_pr_xml)}});
}

std::optional<BorderProperties> read_cell_border_side(const std::optional<wml::Border>& side) {
    if (!side) return std::nullopt;
    BorderProperties out;
    out.style = parse_border_style(side->style.value_or("single"));
    out.width_eighths_pt = side->size && *side->size >= 0 ? clamp_u32(static_cast<std::uint64_t>(*side->size)) : 4;
    out.color = side->color.value_or("auto");
    out.space_pt = side->space && *side->space >= 0
                       ? static_cast<std::uint8_t>(std::min<std::int64_t>(*side->space, 255))
                       : std::uint8_t{0};
    return out;
}

CellProperties read_cell_properties(const wml::TableCellProperties& p) {
    CellProperties out;
    if (p.grid_span && *p.grid_span >= 2) out.grid_span = clamp_u32(static_cast<std::uint64_t>(*p.grid_span));
    if (p.vertical_merge) {
        // A w:vMerge without a value continues the merge above it.
        if (*p.vertical_merge == "restart") out.v_merge = VMerge::Restart;
        else if (*p.vertical_merge == "continue" || p.vertical_merge->empty()) out.v_merge = VMerge::Continue;
    }
    if (p.borders) {
        TableCellBorders borders;
        borders.top = read_cell_border_side(p.borders->top);
        borders.bottom = read_cell_border_side(p.borders->bottom);
        borders.left = read_cell_border_side(p.borders->left);
        borders.right = read_cell_border_side(p.borders->right);
        if (borders.top || borders.bottom || borders.left || borders.right) out.borders = borders;
    }
    if (p.shading && p.shading->fill) {
        std::string fill = *p.shading->fill;
        fill.erase(0, std::min(fill.find_first_not_of('#'), fill.size()));
        if (!fill.empty() && !text::equals_ignoring_ascii_case(fill, "auto")) out.shading_fill = std::move(fill);
    }
    if (p.width && p.width->width > 0 && (p.width->type == "dxa" || p.width->type == "Dxa" || p.width->type == "DXA")) {
        out.width_twips = clamp_u32(static_cast<std::uint64_t>(p.width->width));
    }
    return out;
}

namespace {

// One block sequence that is not the body: a cell or a content control's content.
void read_inner_blocks(const std::vector<wml::BlockChild>& content, const ReaderContext& context,
                       std::uint32_t depth, bool in_cell, std::vector<Block>& blocks) {
    std::optional<PendingList> pending;
    for (const wml::BlockChild& item : content) {
        if (const auto* paragraph = std::get_if<wml::Paragraph>(&item.value)) {
            read_paragraph_with_section(*paragraph, context, blocks, pending, std::nullopt, ImageOnlyVerdict{});
        } else if (const auto* table = std::get_if<wml::Table>(&item.value)) {
            flush_pending_list(blocks, pending);
            const std::uint32_t table_depth = in_cell ? depth + 1 : depth;
            if (table_depth > kMaxTableDepth) {
                record_depth_drop(context, "w:tbl");
                continue;
            }
            blocks.push_back(Block{read_table(*table, context, table_depth)});
        } else if (const auto* control = std::get_if<wml::StructuredDocumentTag>(&item.value)) {
            flush_pending_list(blocks, pending);
            if (in_cell && control->is_table_of_contents()) {
                log::warn(kLogTarget, "conteúdo em célula não-suportado (toc) — ignorado");
                continue;
            }
            // Without the control's own markup to keep, its content stays in place as plain
            // blocks rather than being lost.
            if (depth + 1 > kMaxTableDepth) {
                record_depth_drop(context, "w:sdt");
                continue;
            }
            for (Block& block : read_content_control_blocks(*control, context, depth + 1)) {
                blocks.push_back(std::move(block));
            }
        }
    }
    flush_pending_list(blocks, pending);
}

}  // namespace

Table read_table(const wml::Table& table, const ReaderContext& context, std::uint32_t depth) {
    Table out;
    out.rows.reserve(table.rows.size());
    for (const wml::TableRow& row : table.rows) {
        TableRow out_row;
        out_row.cells.reserve(row.cells.size());
        for (const wml::TableCell& cell : row.cells) {
            TableCell out_cell;
            read_inner_blocks(cell.content, context, depth, true, out_cell.blocks);
            CellProperties props = read_cell_properties(cell.properties);
            out_cell.grid_span = props.grid_span;
            out_cell.v_merge = props.v_merge;
            out_cell.width_twips = props.width_twips;
            out_cell.borders = std::move(props.borders);
            out_cell.shading = std::move(props.shading_fill);
            out_row.cells.push_back(std::move(out_cell));
        }
        out.rows.push_back(std::move(out_row));
    }
    return out;
}

std::vector<Block> read_content_control_blocks(const wml::StructuredDocumentTag& control,
                                               const ReaderContext& context, std::uint32_t depth) {
    std::vector<Block> blocks;
    read_inner_blocks(control.content, context, depth, false, blocks);
    return blocks;
}

BodyWalkRecords walk_body(const std::vector<wml::BlockChild>& children, const ReaderContext& context,
                          const BodyWalkInput& input, std::vector<Block>& blocks) {
    BodyWalkRecords records;
    ReaderContext paragraph_context = context;
    std::optional<PendingList> pending;
    std::uint64_t ordinal = 0;
    for (const wml::BlockChild& child : children) {
        if (const auto* paragraph = std::get_if<wml::Paragraph>(&child.value)) {
            const std::uint64_t p = ordinal++;
            if (input.preserved.contains(p)) {
                flush_pending_list(blocks, pending);
                records.paragraph_block_starts.push_back(blocks.size());
                records.paragraph_block_ends.push_back(blocks.size());
                records.child_block_ends.push_back(blocks.size());
                continue;
            }
            std::optional<std::string> sect_pr;
            if (const auto found = input.sect_prs.find(p); found != input.sect_prs.end()) {
                sect_pr = found->second;
            } else if (paragraph->properties.section) {
                log::warn(kLogTarget, "número de w:sectPr de parágrafo difere entre a varredura crua e a leitura estruturada",
                          {{"paragrafo", p}});
            }
            records.paragraph_block_starts.push_back(blocks.size());
            const auto anchored = input.anchored_rel_ids.find(p);
            paragraph_context.anchored_rel_ids =
                anchored == input.anchored_rel_ids.end() ? std::set<std::string, std::less<>>{} : anchored->second;
            read_paragraph_with_section(*paragraph, paragraph_context, blocks, pending, std::move(sect_pr),
                                        ImageOnlyVerdict{});
            records.paragraph_block_ends.push_back(blocks.size());
            const bool list_open = pending && !pending->items.empty();
            records.child_block_ends.push_back(blocks.size() + (list_open ? 1 : 0));
        } else if (const auto* table = std::get_if<wml::Table>(&child.value)) {
            flush_pending_list(blocks, pending);
            blocks.push_back(Block{read_table(*table, context, 0)});
            records.child_block_ends.push_back(blocks.size());
        } else if (const auto* control = std::get_if<wml::StructuredDocumentTag>(&child.value)) {
            flush_pending_list(blocks, pending);
            records.content_control_block_lists.push_back(read_content_control_blocks(*control, context, 0));
            records.child_block_ends.push_back(blocks.size());
        } else {
            flush_pending_list(blocks, pending);
            log::warn(kLogTarget, "tipo de filho do body não suportado — ignorado",
                      {{"elemento", std::get<wml::OtherBlock>(child.value).name}});
        }
    }
    flush_pending_list(blocks, pending);
    return records;
}

std::vector<std::size_t> paragraph_block_indices(const std::vector<Block>& blocks) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (std::holds_alternative<Paragraph>(blocks[i].value) || std::holds_alternative<Heading>(blocks[i].value)) {
            out.push_back(i);
        }
    }
    return out;
}

}  // namespace ondrel::docs::reader
