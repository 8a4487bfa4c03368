// Note parts and note references read back; see notes_reader.hpp.
#include "docs/notes/notes_reader.hpp"

#include <charconv>
#include <string>

#include "docs/notes/tag_scan.hpp"
#include "docs/sections/sections_reader.hpp"

namespace ondrel::docs::notes {
namespace {

// A signed decimal as written, optional sign, digits only.
std::optional<std::int64_t> parse_signed(std::string_view value) {
    if (value.starts_with('+')) value.remove_prefix(1);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    return number;
}

std::optional<std::uint32_t> note_id(std::string_view start_tag) {
    const auto raw = w_id_of_tag(start_tag);
    if (!raw) return std::nullopt;
    const auto number = parse_signed(*raw);
    if (!number || *number < 1 || *number > 4294967295LL) return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

std::string note_text(std::string_view body) {
    std::string out;
    bool first = true;
    std::size_t at = 0;
    while (const auto p = find_start(body, "<w:p", at)) {
        const auto gt = quoted_tag_end(body, *p);
        if (!gt) break;
        if (is_self_closing(body.substr(*p, *gt - *p))) {
            if (!first) out += '\n';
            first = false;
            at = *gt;
            continue;
        }
        const auto close = body.find("</w:p>", *gt);
        if (close == std::string_view::npos) break;
        if (!first) out += '\n';
        out += w_t_text(body.substr(*gt, close - *gt));
        first = false;
        at = close + 6;
    }
    return out;
}

template <typename Note>
std::vector<Note> read_notes(std::string_view package, std::string_view part, std::string_view start,
                             std::string_view end) {
    std::vector<Note> out;
    const auto text = sections::read_entry_text(package, part);
    if (!text) return out;
    const std::string_view xml = *text;
    std::size_t at = 0;
    while ((at = xml.find(start, at)) != std::string_view::npos) {
        const auto gt = quoted_tag_end(xml, at);
        if (!gt) break;
        const std::string_view tag = xml.substr(at, *gt - at);
        const auto id = note_id(tag);
        if (is_self_closing(tag)) {
            if (id) out.push_back(Note{*id, {}});
            at = *gt;
            continue;
        }
        const auto close = xml.find(end, *gt);
        if (close == std::string_view::npos) break;
        if (id) out.push_back(Note{*id, note_text(xml.substr(*gt, close - *gt))});
        at = close + end.size();
    }
    return out;
}

// (paragraph counter, id) of each reference tag outside tables, counting every w:p start tag
// outside tables from 0.
std::vector<std::pair<std::uint64_t, std::uint32_t>> references_in_body(std::string_view body,
                                                                       std::string_view sought) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> out;
    std::int64_t paragraph = -1;
    std::uint64_t depth = 0;
    std::size_t at = 0;
    while ((at = body.find('<', at)) != std::string_view::npos) {
        const auto end = quoted_tag_end(body, at);
        if (!end) break;
        const std::string_view tag = body.substr(at, *end - at);
        if (tag.size() >= 4 && tag.starts_with("<!--")) {
            const auto close = body.find("-->", at);
            if (close == std::string_view::npos) break;
            at = close + 3;
            continue;
        }
        at = *end;
        if (tag.starts_with("<?")) continue;
        if (tag_is(tag, "<w:tbl", true)) {
            if (!is_self_closing(tag)) ++depth;
            continue;
        }
        if (tag_is(tag, "</w:tbl", false)) {
            if (depth > 0) --depth;
            continue;
        }
        if (depth > 0) continue;
        if (!tag.starts_with("</") && tag.size() < 4) continue;
        if (tag_is(tag, "<w:p", true)) ++paragraph;
        if (!tag.starts_with(sought)) continue;
        const auto raw = w_id_of_tag(tag);
        const auto id = raw ? parse_signed(*raw) : std::nullopt;
        if (id && *id > 0 && paragraph >= 0) {
            out.emplace_back(static_cast<std::uint64_t>(paragraph), static_cast<std::uint32_t>(*id));
        }
    }
    return out;
}

// The runs of each model paragraph: paragraphs, headings and list items, in block order.
std::vector<std::vector<Run>*> model_paragraph_runs(std::vector<Block>& blocks) {
    std::vector<std::vector<Run>*> out;
    for (Block& block : blocks) {
        if (auto* p = std::get_if<Paragraph>(&block.value)) {
            out.push_back(&p->runs);
        } else if (auto* h = std::get_if<Heading>(&block.value)) {
            out.push_back(&h->runs);
        } else if (auto* list = std::get_if<List>(&block.value)) {
            for (ListItem& item : list->items) out.push_back(&item.runs);
        }
    }
    return out;
}

void scan_references(Document& document, std::string_view package, std::string_view sought,
                     std::optional<std::uint32_t> Run::* field) {
    const auto text = sections::read_entry_text(package, "word/document.xml");
    if (!text) return;
    const std::string_view xml = *text;
    const auto body_at = xml.find("<w:body");
    if (body_at == std::string_view::npos) return;
    const auto gt = xml.find('>', body_at);
    if (gt == std::string_view::npos) return;
    const auto close = xml.find("</w:body>", gt);
    if (close == std::string_view::npos) return;
    const auto found = references_in_body(xml.substr(gt + 1, close - gt - 1), sought);
    if (found.empty()) return;
    const auto paragraphs = model_paragraph_runs(document.blocks);
    for (const auto& [index, id] : found) {
        if (index >= paragraphs.size()) continue;
        std::vector<Run>& runs = *paragraphs[index];
        if (runs.empty()) runs.emplace_back();
        runs.back().*field = id;
    }
}

}  // namespace

std::optional<std::string_view> w_id_of_tag(std::string_view tag) {
    constexpr std::string_view kAttr = "w:id=\"";
    const auto at = tag.find(kAttr);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t from = at + kAttr.size();
    const auto quote = tag.find('"', from);
    if (quote == std::string_view::npos) return std::nullopt;
    return tag.substr(from, quote - from);
}

std::vector<Footnote> read_footnotes(std::string_view package) {
    return read_notes<Footnote>(package, "word/footnotes.xml", "<w:footnote ", "</w:footnote>");
}

std::vector<Endnote> read_endnotes(std::string_view package) {
    return read_notes<Endnote>(package, "word/endnotes.xml", "<w:endnote ", "</w:endnote>");
}

void scan_footnote_references(Document& document, std::string_view package) {
    scan_references(document, package, "<w:footnoteReference", &Run::footnote_ref);
}

void scan_endnote_references(Document& document, std::string_view package) {
    scan_references(document, package, "<w:endnoteReference", &Run::endnote_ref);
}

}  // namespace ondrel::docs::notes
