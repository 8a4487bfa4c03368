#include "sheets/writer/library_patches.hpp"
#include "sheets/writer/log_target.hpp"

#include "core/log/log.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <array>

namespace ondrel::sheets::writer {

namespace {

namespace xe = xml_postprocess;

// Sets name="value" in the start tag at `start`: an existing attribute of that name is replaced.
std::string set_attribute(std::string_view text, std::size_t start, std::string_view name, std::string_view value) {
    const auto end = xe::tag_end(text, start);
    if (!end) return std::string(text);
    std::size_t head_end = *end - 1;
    if (head_end > start && text[head_end - 1] == '/') --head_end;
    const std::array<std::string_view, 1> names{name};
    std::string head = xe::remove_attributes(text.substr(start, head_end - start), names);
    head += ' ';
    head += name;
    head += "=\"";
    head += value;
    head += '"';
    std::string out;
    out.reserve(text.size() + name.size() + value.size() + 4);
    out.append(text.substr(0, start));
    out.append(head);
    out.append(text.substr(head_end));
    return out;
}

// Position of the '<' of the n-th (zero-based) element of that name at or after `from`.
std::optional<std::size_t> nth_tag(std::string_view text, std::string_view name, std::size_t from, std::size_t n) {
    std::size_t pos = from;
    for (std::size_t k = 0;; ++k) {
        const auto at = xe::find_tag_start(text.substr(pos), name);
        if (!at) return std::nullopt;
        if (k == n) return pos + *at;
        pos += *at + 1;
    }
}

std::expected<void, PostProcessError> clone_quote_prefix(PackageEntries& entries,
                                                        std::span<const QuotePrefixClone> clones) {
    auto styles = entries.text("xl/styles.xml");
    if (!styles) return std::unexpected(styles.error());
    if (*styles == nullptr) {
        log::warn(kTarget, "xl/styles.xml ausente - quotePrefix nao aplicado");
        return {};
    }
    std::vector<std::optional<std::uint32_t>> new_index;
    **styles = append_quote_prefix_clones(**styles, clones, new_index);
    std::map<std::size_t, std::map<std::string, std::uint32_t>> by_sheet;
    for (std::size_t i = 0; i < clones.size(); ++i) {
        if (!new_index[i]) continue;
        for (const auto& [sheet, ref] : clones[i].cells) by_sheet[sheet][ref] = *new_index[i];
    }
    for (const auto& [sheet, cells] : by_sheet) {
        const std::string name = fmt::format("xl/worksheets/sheet{}.xml", sheet + 1);
        auto text = entries.text(name);
        if (!text) return std::unexpected(text.error());
        if (*text == nullptr) continue;
        **text = restyle_cells(**text, cells);
    }
    return {};
}

}  // namespace

std::string mark_very_hidden(std::string_view xml, std::span<const std::size_t> sheets) {
    std::string out(xml);
    const auto list = xe::find_tag_start(out, "sheets");
    if (!list) return out;
    for (const std::size_t index : sheets) {
        if (const auto at = nth_tag(out, "sheet", *list + 1, index)) out = set_attribute(out, *at, "state", "veryHidden");
    }
    return out;
}

std::string mark_quote_prefix(std::string_view xml, std::span<const std::uint32_t> xfs) {
    std::string out(xml);
    const auto list = xe::find_tag_start(out, "cellXfs");
    if (!list) return out;
    // From the last to the first, so that earlier positions stay valid.
    for (auto it = xfs.rbegin(); it != xfs.rend(); ++it) {
        if (const auto at = nth_tag(out, "xf", *list + 1, *it)) out = set_attribute(out, *at, "quotePrefix", "1");
    }
    return out;
}

std::string append_quote_prefix_clones(std::string_view xml, std::span<const QuotePrefixClone> clones,
                                       std::vector<std::optional<std::uint32_t>>& new_index) {
    new_index.assign(clones.size(), std::nullopt);
    std::string out(xml);
    const auto list = xe::find_tag_start(out, "cellXfs");
    if (!list) return out;
    const auto close = out.find("</cellXfs>", *list);
    if (close == std::string::npos) return out;
    // Count the entries instead of trusting the count attribute.
    std::uint32_t count = 0;
    for (auto at = nth_tag(out, "xf", *list + 1, 0); at && *at < close; at = nth_tag(out, "xf", *at + 1, 0)) {
        const auto range = xe::find_element_range(std::string_view(out).substr(*at), "xf");
        if (!range) break;
        ++count;
    }
    std::string added;
    for (std::size_t i = 0; i < clones.size(); ++i) {
        const auto at = nth_tag(out, "xf", *list + 1, clones[i].xf);
        if (!at || *at > close) continue;
        const auto range = xe::find_element_range(std::string_view(out).substr(*at), "xf");
        if (!range) continue;
        const std::string element = out.substr(*at, range->second);
        added += set_attribute(element, 0, "quotePrefix", "1");
        new_index[i] = count++;
    }
    out.insert(close, added);
    return set_attribute(out, *list, "count", std::to_string(count));
}

std::string restyle_cells(std::string_view xml, const std::map<std::string, std::uint32_t>& styles) {
    std::string out;
    out.reserve(xml.size() + styles.size() * 8);
    std::size_t pos = 0;
    while (true) {
        const auto start = xml.find("<c ", pos);
        if (start == std::string_view::npos) break;
        const auto end = xe::tag_end(xml, start);
        if (!end) break;
        out.append(xml.substr(pos, start - pos));
        const std::string_view head = xml.substr(start, *end - start);
        const auto ref = xe::attr_value(head, "r");
        const auto style = ref ? styles.find(std::string(*ref)) : styles.end();
        if (style == styles.end()) out.append(head);
        else out += set_attribute(head, 0, "s", std::to_string(style->second));
        pos = *end;
    }
    out.append(xml.substr(pos));
    return out;
}

std::string mark_date1904(std::string_view xml) {
    if (const auto at = xe::find_tag_start(xml, "workbookPr")) return set_attribute(xml, *at, "date1904", "1");
    const auto at = xe::find_insertion_point(xml, {"workbookProtection", "bookViews", "sheets"});
    if (!at) return std::string(xml);
    return xe::insert_str_at(xml, *at, "<workbookPr date1904=\"1\"/>");
}

std::string patch_cf_rules(std::string_view xml, std::span<const CfRulePatch> patches) {
    std::map<std::string, const CfRulePatch*, std::less<>> by_priority;
    for (const CfRulePatch& p : patches) by_priority.emplace(std::to_string(p.priority), &p);
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const auto start = xml.find("<cfRule ", pos);
        if (start == std::string_view::npos) break;
        const auto end = xe::tag_end(xml, start);
        if (!end) break;
        const std::string_view head = xml.substr(start, *end - start);
        const auto priority = xe::attr_value(head, "priority");
        const auto found = priority ? by_priority.find(*priority) : by_priority.end();
        out.append(xml.substr(pos, start - pos));
        pos = *end;
        if (found == by_priority.end()) {
            out.append(head);
            continue;
        }
        const CfRulePatch& patch = *found->second;
        out += patch.rank ? set_attribute(head, 0, "rank", std::to_string(*patch.rank)) : std::string(head);
        if (patch.icon_set_xml.empty() || head.ends_with("/>")) continue;
        const auto icons = xml.find("<iconSet", pos);
        const auto rule_end = xml.find("</cfRule>", pos);
        const auto icons_end = icons == std::string_view::npos ? icons : xml.find("</iconSet>", icons);
        if (icons_end == std::string_view::npos || icons_end > rule_end) continue;
        out.append(xml.substr(pos, icons - pos));
        out.append(patch.icon_set_xml);
        pos = icons_end + 10;
    }
    out.append(xml.substr(pos));
    return out;
}

std::expected<void, PostProcessError> apply_library_patches(PackageEntries& entries, const LibraryPatches& patches) {
    std::map<std::size_t, std::vector<CfRulePatch>> by_sheet;
    for (const CfRulePatch& p : patches.cf_rules) by_sheet[p.sheet].push_back(p);
    for (const auto& [sheet, list] : by_sheet) {
        const std::string name = fmt::format("xl/worksheets/sheet{}.xml", sheet + 1);
        auto text = entries.text(name);
        if (!text) return std::unexpected(text.error());
        if (*text == nullptr) log::warn(kTarget, "planilha ausente - regras de formato condicional nao corrigidas", {{"expected", name}});
        else **text = patch_cf_rules(**text, list);
    }
    if (!patches.very_hidden_sheets.empty()) {
        auto text = entries.text("xl/workbook.xml");
        if (!text) return std::unexpected(text.error());
        if (*text == nullptr) log::warn(kTarget, "xl/workbook.xml ausente - veryHidden nao aplicado");
        else **text = mark_very_hidden(**text, patches.very_hidden_sheets);
    }
    if (!patches.quote_prefix_xfs.empty()) {
        auto text = entries.text("xl/styles.xml");
        if (!text) return std::unexpected(text.error());
        if (*text == nullptr) log::warn(kTarget, "xl/styles.xml ausente - quotePrefix nao aplicado");
        else **text = mark_quote_prefix(**text, patches.quote_prefix_xfs);
    }
    if (!patches.quote_prefix_clones.empty()) return clone_quote_prefix(entries, patches.quote_prefix_clones);
    return {};
}

std::expected<void, PostProcessError> inject_date1904(PackageEntries& entries) {
    auto text = entries.text("xl/workbook.xml");
    if (!text) return std::unexpected(text.error());
    if (*text == nullptr) {
        log::warn(kTarget, "xl/workbook.xml ausente - date1904 nao injetado");
        return {};
    }
    **text = mark_date1904(**text);
    return {};
}

}  // namespace ondrel::sheets::writer
