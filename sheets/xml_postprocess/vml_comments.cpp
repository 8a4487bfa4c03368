#include "sheets/xml_postprocess/vml_comments.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/writer/package_rels_text.hpp"
#include "sheets/xml_postprocess/legacy_comments.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

namespace ondrel::sheets::xml_postprocess {

namespace {

using CellPos = std::pair<std::uint32_t, std::uint32_t>;  // (row, column)

// A VML block numbers 1,024 shapes; a note's shape takes one id of its block and the first id
// of a block is never used, so a block holds 1,023 notes.
constexpr std::uint32_t kShapesPerBlock = 1023;
constexpr std::uint32_t kFirstBlock = 1001;

std::string note_shape(CellPos cell, std::uint64_t number, std::uint64_t z) {
    const auto [r, c] = cell;
    const std::uint32_t top = r == 0 ? 0 : r - 1;
    return fmt::format(
        R"(<v:shape id="_x0000_s{}" type="#_x0000_t202" style="position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;z-index:{};visibility:hidden" fillcolor="#ffffe1" o:insetmode="auto"><v:fill color2="#ffffe1"/><v:shadow on="t" color="black" obscured="t"/><v:path o:connecttype="none"/><v:textbox style="mso-direction-alt:auto"><div style="text-align:left"></div></v:textbox><x:ClientData ObjectType="Note"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>{}, 15, {}, 10, {}, 15, {}, 4</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>{}</x:Row><x:Column>{}</x:Column></x:ClientData></v:shape>)",
        number, z, std::uint64_t{c} + 1, top, std::uint64_t{c} + 3, std::uint64_t{r} + 3, r, c);
}

// The new drawing of a sheet whose notes take blocks `first` to `first + blocks - 1`.
std::string new_drawing(const std::vector<CellPos>& cells, std::uint32_t first, std::uint32_t blocks) {
    std::string idmap;
    for (std::uint32_t b = 0; b < blocks; ++b) idmap += fmt::format("{}{}", b == 0 ? "" : ",", first + b);
    std::string out =
        R"(<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:x="urn:schemas-microsoft-com:office:excel">)";
    out += fmt::format(R"(<o:shapelayout v:ext="edit"><o:idmap v:ext="edit" data="{}"/></o:shapelayout>)", idmap);
    out += R"(<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe"><v:stroke joinstyle="miter"/><v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype>)";
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::uint64_t block = first + k / kShapesPerBlock;
        out += note_shape(cells[k], block * 1024 + k % kShapesPerBlock + 1, k + 1);
    }
    out += "</xml>";
    return out;
}

std::vector<CellPos> unique_missing(const std::vector<CellPos>& from, const std::vector<CellPos>& in) {
    std::vector<CellPos> out;
    for (const CellPos& c : from) {
        if (std::find(in.begin(), in.end(), c) != in.end()) continue;
        if (std::find(out.begin(), out.end(), c) != out.end()) continue;
        out.push_back(c);
    }
    return out;
}

std::vector<CellPos> cells_at_open(const Workbook& workbook, std::size_t sheet) {
    std::vector<CellPos> out;
    const auto found = workbook.preserved_parts.legacy_comment_cells.find(sheet);
    if (found == workbook.preserved_parts.legacy_comment_cells.end()) return out;
    for (const auto& [r, c] : found->second) {
        if (r >= 0 && c >= 0) out.emplace_back(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
    }
    return out;
}

struct ShapeRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// Shape elements under any prefix: Excel writes `v:shape`, openpyxl `ns0:shape`.
std::vector<ShapeRange> shape_ranges(std::string_view text) {
    std::vector<ShapeRange> out;
    std::size_t pos = 0;
    while (true) {
        const auto colon = text.find(":shape ", pos);
        if (colon == std::string_view::npos) break;
        std::size_t start = colon;
        while (start > 0 && name_char(text[start - 1])) --start;
        if (start == 0 || text[start - 1] != '<' || start == colon) {
            pos = colon + 1;
            continue;
        }
        const std::string close = "</" + std::string(text.substr(start, colon - start)) + ":shape>";
        const auto end = text.find(close, colon);
        if (end == std::string_view::npos) break;
        out.push_back({start - 1, end + close.size()});
        pos = end + close.size();
    }
    return out;
}

// The VML namespaces new shapes use, declared on the shapes themselves when the drawing's root
// does not declare them under the usual prefixes.
std::string with_own_namespaces(std::string shape) {
    constexpr std::string_view kDeclarations =
        R"( xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:x="urn:schemas-microsoft-com:office:excel")";
    return insert_str_at(shape, std::string_view("<v:shape").size(), kDeclarations);
}

bool root_declares_vml_prefixes(std::string_view text) {
    const auto root = text.find("<xml");
    if (root == std::string_view::npos) return false;
    const auto end = tag_end(text, root);
    if (!end) return false;
    const std::string_view tag = text.substr(root, *end - root);
    return tag.find("xmlns:v=\"urn:schemas-microsoft-com:vml\"") != std::string_view::npos &&
           tag.find("xmlns:o=\"urn:schemas-microsoft-com:office:office\"") != std::string_view::npos &&
           tag.find("xmlns:x=\"urn:schemas-microsoft-com:office:excel\"") != std::string_view::npos;
}

std::uint32_t largest_shape_number(std::string_view text) {
    std::uint32_t largest = 0;
    std::size_t pos = 0;
    while (true) {
        const auto at = text.find("_x0000_s", pos);
        if (at == std::string_view::npos) return largest;
        std::size_t end = at + 8;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        std::uint32_t n = 0;
        const auto [p, ec] = std::from_chars(text.data() + at + 8, text.data() + end, n);
        if (ec == std::errc{} && p == text.data() + end) largest = std::max(largest, n);
        pos = at + 8;
    }
}

// The kept drawing with the shapes of deleted notes cut and shapes for added notes appended;
// unchanged when there is nothing to do.
std::string edit_drawing(std::string_view text, const std::vector<CellPos>& added, const std::vector<CellPos>& deleted) {
    std::vector<CellPos> existing;
    std::vector<ShapeRange> cut;
    for (const ShapeRange& range : shape_ranges(text)) {
        const std::string_view shape = text.substr(range.begin, range.end - range.begin);
        if (shape.find("ObjectType=\"Note\"") == std::string_view::npos) continue;
        const auto r = vml_tag_u32(shape, "Row");
        const auto c = vml_tag_u32(shape, "Column");
        if (!r || !c) continue;
        existing.emplace_back(*r, *c);
        if (std::find(deleted.begin(), deleted.end(), CellPos{*r, *c}) != deleted.end()) cut.push_back(range);
    }
    std::vector<CellPos> to_add;
    for (const CellPos& c : added)
        if (std::find(existing.begin(), existing.end(), c) == existing.end()) to_add.push_back(c);
    if (to_add.empty() && cut.empty()) return std::string(text);

    const std::uint32_t m = largest_shape_number(text);
    const auto close = text.rfind("</xml>");
    const std::size_t tail = close == std::string_view::npos ? text.size() : close;
    std::string out;
    std::size_t pos = 0;
    for (const ShapeRange& range : cut) {
        out.append(text.substr(pos, range.begin - pos));
        pos = range.end;
    }
    out.append(text.substr(pos, tail - pos));
    const bool declared = root_declares_vml_prefixes(text);
    for (std::size_t k = 0; k < to_add.size(); ++k) {
        std::string shape = note_shape(to_add[k], std::uint64_t{m} + 1 + k, existing.size() + 1 + k);
        out += declared ? shape : with_own_namespaces(std::move(shape));
    }
    out.append(text.substr(tail));
    return out;
}

// The part name of the sheet's current VML drawing, when its relationship and part are there.
std::optional<std::string> current_drawing(writer::PackageEntries& entries, std::size_t sheet) {
    const auto rels = utf8_entry(entries, sheet_rels_part_name(sheet));
    if (!rels) return std::nullopt;
    const auto needle = rels->find("/vmlDrawing\"");
    if (needle == std::string::npos) return std::nullopt;
    const auto open = rels->rfind("<Relationship", needle);
    if (open == std::string::npos) return std::nullopt;
    const auto gt = rels->find('>', open);
    const std::string_view element = std::string_view(*rels).substr(open, gt == std::string::npos ? std::string::npos : gt - open);
    const auto target = element.find("Target=\"");
    if (target == std::string_view::npos) return std::nullopt;
    const auto q = element.find('"', target + 8);
    if (q == std::string_view::npos) return std::nullopt;
    std::string part = writer::resolve_target_path("xl/worksheets/", element.substr(target + 8, q - target - 8));
    if (!entries.contains(part)) return std::nullopt;
    return part;
}

std::string lossy_entry(writer::PackageEntries& entries, std::string_view name) {
    auto bytes = entries.bytes(name);
    if (!bytes || *bytes == nullptr) return {};
    return text::to_utf8_lossy(**bytes);
}

void declare_vml_default(writer::PackageEntries& entries) {
    constexpr std::string_view kTypes = "[Content_Types].xml";
    if (!entries.contains(kTypes)) return;
    std::string text = lossy_entry(entries, kTypes);
    if (text.find("Extension=\"vml\"") != std::string::npos || text.find("Extension=\"VML\"") != std::string::npos) return;
    constexpr std::string_view kDefault =
        R"(<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>)";
    if (const auto o = text.find("<Override"); o != std::string::npos) {
        text = insert_str_at(text, o, kDefault);
    } else if (const auto close = text.rfind("</Types>"); close != std::string::npos) {
        text = insert_str_at(text, close, kDefault);
    }
    entries.put(kTypes, std::move(text));
}

struct VmlRun {
    std::uint32_t next_number = 1;
    std::uint32_t next_block = kFirstBlock;
};

void write_new_drawing(writer::PackageEntries& entries, VmlRun& run, std::size_t sheet, const std::vector<CellPos>& cells) {
    const std::uint32_t n = run.next_number++;
    const std::uint32_t first = std::max<std::uint32_t>(kFirstBlock + static_cast<std::uint32_t>(sheet), run.next_block);
    const std::uint32_t blocks = static_cast<std::uint32_t>((cells.size() + kShapesPerBlock - 1) / kShapesPerBlock);
    run.next_block = first + std::max<std::uint32_t>(blocks, 1);
    entries.put(fmt::format("xl/drawings/vmlDrawing{}.vml", n), new_drawing(cells, first, std::max<std::uint32_t>(blocks, 1)));
    const std::string rels = sheet_rels_part_name(sheet);
    std::string id = unique_rid_in_rels(entries, rels, "rIdVml");
    add_vml_drawing_relationship(entries, rels, id, fmt::format("../drawings/vmlDrawing{}.vml", n));
    // The relationship that now names the sheet's VML drawing may be an older one.
    if (auto text = utf8_entry(entries, rels)) id = rel_id_containing(*text, "/vmlDrawing").value_or(id);
    const std::string sheet_part = sheet_part_name(sheet);
    const std::string xml = lossy_entry(entries, sheet_part);
    if (!find_tag_start(xml, "legacyDrawing")) entries.put(sheet_part, inject_legacy_drawing_into_sheet_xml(xml, id));
    declare_vml_default(entries);
}

}  // namespace

bool needs_vml_comments(const Workbook& workbook) {
    return has_legacy_comments_to_write(workbook) || !workbook.preserved_parts.legacy_comment_cells.empty();
}

std::expected<void, PostProcessError> inject_vml_comments(writer::PackageEntries& entries, const Workbook& workbook) {
    VmlRun run;
    for (const std::string& name : entries.names()) {
        if (auto n = part_number(name, "xl/drawings/vmlDrawing", ".vml"); n && name.size() >= 26)
            run.next_number = std::max(run.next_number, *n + 1);
    }
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const auto notes = legacy_comments_for_save(workbook, i);
        const std::vector<CellPos> at_open = cells_at_open(workbook, i);
        if (notes.empty() && at_open.empty()) continue;
        if (!entries.contains(sheet_part_name(i))) continue;
        std::vector<CellPos> cells;
        for (const CellComment& c : notes) cells.emplace_back(c.row, c.col);
        const std::vector<CellPos> added = unique_missing(cells, at_open);
        const std::vector<CellPos> deleted = unique_missing(at_open, cells);
        const auto drawing = current_drawing(entries, i);
        // Notes whose drawing did not come back (a writer that named it otherwise) get a new one:
        // without it other programs show no note.
        if (!drawing) {
            if (!cells.empty()) write_new_drawing(entries, run, i, cells);
            continue;
        }
        if (added.empty() && deleted.empty()) continue;
        {
            const std::string text = lossy_entry(entries, *drawing);
            std::string edited = edit_drawing(text, added, deleted);
            if (edited != text) entries.put(*drawing, std::move(edited));
        }
    }
    return {};
}

void add_vml_drawing_relationship(writer::PackageEntries& entries, std::string_view rels_part, std::string_view id,
                                  std::string_view target) {
    if (auto text = utf8_entry(entries, rels_part); text && text->find("/vmlDrawing") != std::string::npos) return;
    add_relationship_element(entries, rels_part, relationship_element(id, "vmlDrawing", target));
}

std::string inject_legacy_drawing_into_sheet_xml(std::string_view sheet_xml, std::string_view id) {
    const std::string text = ensure_xmlns_r(sheet_xml);
    const std::string element = fmt::format(R"(<legacyDrawing r:id="{}"/>)", id);
    if (auto at = find_insertion_point(text, {"legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
                                              "webPublishItems", "tableParts", "extLst"}))
        return insert_str_at(text, *at, element);
    if (const auto close = text.rfind("</worksheet>"); close != std::string::npos) return insert_str_at(text, close, element);
    log::warn(kXmlPostprocessTarget, "inject_legacy_drawing_into_sheet_xml: sem ponto de insercao — preservando original");
    return text;
}

std::optional<std::uint32_t> vml_tag_u32(std::string_view shape, std::string_view name) {
    // `<x:Row>` as Excel writes it, or the same element under another prefix.
    const std::string local = fmt::format(":{}>", name);
    std::size_t after = std::string_view::npos;
    for (std::size_t pos = shape.find(local); pos != std::string_view::npos; pos = shape.find(local, pos + 1)) {
        std::size_t start = pos;
        while (start > 0 && name_char(shape[start - 1])) --start;
        if (start > 0 && start < pos && shape[start - 1] == '<') {
            after = pos + local.size();
            break;
        }
    }
    if (after == std::string_view::npos) return std::nullopt;
    const auto lt = shape.find('<', after);
    if (lt == std::string_view::npos) return std::nullopt;
    std::string_view digits = shape.substr(after, lt - after);
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t' || digits.front() == '\n' || digits.front() == '\r'))
        digits.remove_prefix(1);
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t' || digits.back() == '\n' || digits.back() == '\r'))
        digits.remove_suffix(1);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint32_t n = 0;
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc{} || p != digits.data() + digits.size()) return std::nullopt;
    return n;
}

}  // namespace ondrel::sheets::xml_postprocess
