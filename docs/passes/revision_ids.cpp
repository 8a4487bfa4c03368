// Revision id de-duplication; see revision_ids.hpp.
#include "docs/passes/revision_ids.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/text/utf8.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::string_view kRevisionTags[] = {"<w:ins ", "<w:del ", "<w:rPrChange ", "<w:pPrChange "};

bool is_story_part_for_ids(std::string_view name) {
    return name == "word/document.xml" ||
           ((name.starts_with("word/header") || name.starts_with("word/footer")) && name.ends_with(".xml"));
}

bool runs_have_revisions(const std::vector<Run>& runs, const std::optional<std::string>& extras) {
    if (std::any_of(runs.begin(), runs.end(), [](const Run& run) { return run.revision.has_value(); })) return true;
    return extras && (extras->find("<w:ins ") != std::string::npos || extras->find("<w:del ") != std::string::npos);
}

// Renumbers one text with the call's shared seen set and next id.
std::optional<std::string> renumber_revision_ids(std::string_view text, const std::vector<RevisionIdSlot>& slots,
                                                 std::unordered_set<std::uint64_t>& seen, std::uint64_t& next) {
    std::vector<std::pair<const RevisionIdSlot*, std::uint64_t>> replaced;
    for (const RevisionIdSlot& slot : slots) {
        if (slot.value && seen.insert(*slot.value).second) continue;
        seen.insert(next);
        replaced.emplace_back(&slot, next++);
    }
    if (replaced.empty()) return std::nullopt;
    std::string out;
    out.reserve(text.size() + 4 * replaced.size());
    std::size_t copied = 0;
    for (const auto& [slot, id] : replaced) {
        out.append(text.substr(copied, slot->start - copied));
        out += std::to_string(id);
        copied = slot->end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

std::vector<RevisionIdSlot> scan_revision_ids(std::string_view text) {
    std::vector<RevisionIdSlot> slots;
    constexpr std::string_view kId = " w:id=\"";
    for (std::size_t at = text.find("<w:"); at != std::string_view::npos; at = text.find("<w:", at + 3)) {
        const std::string_view rest = text.substr(at);
        if (std::none_of(std::begin(kRevisionTags), std::end(kRevisionTags),
                         [&](std::string_view tag) { return rest.starts_with(tag); })) {
            continue;
        }
        const auto gt = text.find('>', at);
        if (gt == std::string_view::npos) break;
        const auto id = text.substr(at, gt - at).find(kId);
        if (id == std::string_view::npos) continue;
        const std::size_t start = at + id + kId.size();
        const auto close = text.find('"', start);
        if (close == std::string_view::npos) continue;
        slots.push_back({start, close, parse_plus_decimal(text.substr(start, close - start))});
    }
    return slots;
}

std::vector<std::pair<std::size_t, std::string>> dedupe_revision_ids(const std::vector<std::string_view>& texts) {
    std::vector<std::vector<RevisionIdSlot>> slots;
    std::uint64_t largest = 0;
    bool any = false;
    for (const std::string_view text : texts) {
        slots.push_back(scan_revision_ids(text));
        for (const RevisionIdSlot& slot : slots.back()) {
            if (!slot.value) continue;
            largest = any ? std::max(largest, *slot.value) : *slot.value;
            any = true;
        }
    }
    std::uint64_t next = any ? largest + 1 : 1;
    std::unordered_set<std::uint64_t> seen;
    std::vector<std::pair<std::size_t, std::string>> out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (auto changed = renumber_revision_ids(texts[i], slots[i], seen, next)) out.emplace_back(i, std::move(*changed));
    }
    return out;
}

bool document_has_revisions(const Block& block) {
    if (const auto* p = std::get_if<Paragraph>(&block.value)) return runs_have_revisions(p->runs, p->ppr_extras_xml);
    if (const auto* h = std::get_if<Heading>(&block.value)) return runs_have_revisions(h->runs, h->ppr_extras_xml);
    if (const auto* list = std::get_if<List>(&block.value)) {
        return std::any_of(list->items.begin(), list->items.end(),
                           [](const ListItem& item) { return runs_have_revisions(item.runs, item.ppr_extras_xml); });
    }
    if (const auto* table = std::get_if<Table>(&block.value)) {
        for (const TableRow& row : table->rows) {
            for (const TableCell& cell : row.cells) {
                if (std::any_of(cell.blocks.begin(), cell.blocks.end(), document_has_revisions)) return true;
            }
        }
    }
    return false;
}

Result<std::string, std::string> revision_ids_pass(std::string_view package) {
    auto out = patch_package(package, [](EntryList& entries) -> Result<bool, zip::ZipError> {
        std::vector<std::size_t> parts;
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!is_story_part_for_ids(entries.name(i))) continue;
            auto content = entries.content(i);
            if (!content) return std::unexpected(content.error());
            parts.push_back(i);
            texts.push_back(text::to_utf8_lossy(**content));
        }
        const auto changed = dedupe_revision_ids(std::vector<std::string_view>(texts.begin(), texts.end()));
        for (auto& [position, text] : changed) entries.replace(parts[position], std::move(text));
        return !changed.empty();
    });
    if (!out) return std::unexpected(out.error().message());
    return std::move(*out);
}

}  // namespace ondrel::docs::passes
