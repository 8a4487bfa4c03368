// Page-number tokens into simple fields; see page_fields.hpp.
#include "docs/passes/page_fields.hpp"

#include <array>
#include <utility>

#include "docs/package/docx_text.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kTokens = {
    std::pair{std::string_view("{PAGE}"), std::string_view("PAGE")},
    std::pair{std::string_view("{NUMPAGES}"), std::string_view("NUMPAGES")}};

bool has_token(std::string_view text) {
    for (const auto& [token, instruction] : kTokens) {
        if (text.find(token) != std::string_view::npos) return true;
    }
    return false;
}

// The w:rPr of the run that holds the text element at `t`, to carry the run's look over.
std::string_view enclosing_run_properties(std::string_view xml, std::size_t t) {
    const std::string_view before = xml.substr(0, t);
    for (std::size_t r = before.rfind("<w:r"); r != std::string_view::npos;
         r = r == 0 ? std::string_view::npos : before.rfind("<w:r", r - 1)) {
        if (r + 4 >= before.size() || (before[r + 4] != ' ' && before[r + 4] != '>')) continue;
        const auto rpr = before.find("<w:rPr>", r);
        if (rpr == std::string_view::npos) return {};
        const auto close = before.find("</w:rPr>", rpr);
        if (close == std::string_view::npos) return {};
        return before.substr(rpr, close + 8 - rpr);
    }
    return {};
}

std::string split_text(std::string_view text, std::string_view rpr) {
    std::string out;
    std::size_t copied = 0;
    while (true) {
        std::size_t best = std::string_view::npos;
        std::size_t which = 0;
        for (std::size_t i = 0; i < kTokens.size(); ++i) {
            const auto at = text.find(kTokens[i].first, copied);
            if (at < best) {
                best = at;
                which = i;
            }
        }
        if (best == std::string_view::npos) break;
        out.append(text.substr(copied, best - copied));
        out += "</w:t></w:r><w:fldSimple w:instr=\"";
        out += kTokens[which].second;
        out += "\"><w:r>";
        out += rpr;
        out += "<w:t>1</w:t></w:r></w:fldSimple><w:r>";
        out += rpr;
        out += "<w:t xml:space=\"preserve\">";
        copied = best + kTokens[which].first.size();
    }
    out.append(text.substr(copied));
    return out;
}

bool runs_have_tokens(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (has_token(run.text)) return true;
    }
    return false;
}

bool blocks_have_tokens(const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block.value)) {
            if (runs_have_tokens(p->runs)) return true;
        } else if (const auto* h = std::get_if<Heading>(&block.value)) {
            if (runs_have_tokens(h->runs)) return true;
        } else if (const auto* list = std::get_if<List>(&block.value)) {
            for (const ListItem& item : list->items) {
                if (runs_have_tokens(item.runs)) return true;
            }
        } else if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                for (const TableCell& cell : row.cells) {
                    if (blocks_have_tokens(cell.blocks)) return true;
                }
            }
        } else if (const auto* raw = std::get_if<RawXml>(&block.value)) {
            if (has_token(raw->content)) return true;
        }
    }
    return false;
}

}  // namespace

bool document_has_page_tokens(const Document& document) {
    return blocks_have_tokens(document.blocks) || blocks_have_tokens(document.headers) ||
           blocks_have_tokens(document.footers);
}

std::string replace_page_tokens(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    std::size_t copied = 0;
    for (std::size_t at = xml.find("<w:t"); at != std::string_view::npos; at = xml.find("<w:t", at + 4)) {
        if (at + 4 >= xml.size() || (xml[at + 4] != '>' && xml[at + 4] != ' ')) continue;
        const auto gt = xml.find('>', at);
        if (gt == std::string_view::npos) break;
        if (xml[gt - 1] == '/') continue;
        const auto close = xml.find("</w:t>", gt);
        if (close == std::string_view::npos) break;
        const std::string_view text = xml.substr(gt + 1, close - gt - 1);
        if (!has_token(text)) continue;
        out.append(xml.substr(copied, gt + 1 - copied));
        out += split_text(text, enclosing_run_properties(xml, at));
        copied = close;
        at = close;
    }
    out.append(xml.substr(copied));
    return out;
}

Result<std::string, std::string> page_fields_pass(std::string_view package) {
    auto out = patch_zip_entry(package, is_story_part, [](std::string_view text) -> std::optional<std::string> {
        if (!has_token(text)) return std::nullopt;
        std::string replaced = replace_page_tokens(text);
        if (replaced == text) return std::nullopt;
        return replaced;
    });
    if (!out) return std::unexpected(out.error().message());
    return std::move(*out);
}

}  // namespace ondrel::docs::passes
