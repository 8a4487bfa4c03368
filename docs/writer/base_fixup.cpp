// The base package fix-up; see base_fixup.hpp.
#include "docs/writer/base_fixup.hpp"

#include <algorithm>
#include <vector>

#include "core/text/utf8.hpp"
#include "docs/orderings.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs::writer {

std::pair<std::string, std::uint64_t> rel_id_number(std::string_view element) {
    const auto at = element.find("Id=\"");
    if (at == std::string_view::npos) return {};
    const auto close = element.find('"', at + 4);
    if (close == std::string_view::npos) return {};
    const RelationshipIdKey key = relationship_id_key(element.substr(at + 4, close - at - 4));
    return {std::string(key.text), key.number};
}

std::string renumber_revision_ids(std::string_view document) {
    std::string out;
    out.reserve(document.size());
    std::uint64_t counter = 0;
    std::size_t pos = 0;
    while (true) {
        const auto ins = document.find("<w:ins ", pos);
        const auto del = document.find("<w:del ", pos);
        const auto at = std::min(ins, del);
        if (at == std::string_view::npos) break;
        const auto gt = document.find('>', at);
        if (gt == std::string_view::npos) break;
        out.append(document.substr(pos, at - pos));
        const std::string_view tag = document.substr(at, gt - at);
        const auto id = tag.find("w:id=\"");
        const auto quote = id == std::string_view::npos ? id : tag.find('"', id + 6);
        if (quote == std::string_view::npos) {
            out.append(tag);
        } else {
            out.append(tag.substr(0, id + 6)).append(std::to_string(counter++)).append(tag.substr(quote));
        }
        pos = gt;
    }
    out.append(document.substr(pos));
    return out;
}

std::string order_hyperlink_relationships(std::string_view rels) {
    struct Slot {
        std::size_t start;
        std::size_t end;
    };
    std::vector<Slot> slots;
    std::size_t from = 0;
    while (true) {
        const auto at = rels.find("<Relationship ", from);
        if (at == std::string_view::npos) break;
        const auto gt = rels.find('>', at);
        if (gt == std::string_view::npos) break;
        if (rels.substr(at, gt + 1 - at).find("/relationships/hyperlink\"") != std::string_view::npos) {
            slots.push_back({at, gt + 1});
        }
        from = gt + 1;
    }
    if (slots.size() < 2) return std::string(rels);
    std::vector<std::string_view> sorted;
    for (const Slot& slot : slots) sorted.push_back(rels.substr(slot.start, slot.end - slot.start));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](std::string_view a, std::string_view b) { return rel_id_number(a) < rel_id_number(b); });
    std::string out;
    out.reserve(rels.size());
    std::size_t pos = 0;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        out.append(rels.substr(pos, slots[k].start - pos)).append(sorted[k]);
        pos = slots[k].end;
    }
    out.append(rels.substr(pos));
    return out;
}

Result<std::string, zip::ZipError> fixup_base_package(std::string_view package, const notes::NoteAnchors& footnotes,
                                                      const notes::NoteAnchors& endnotes) {
    return patch_package(package, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        bool changed = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string& name = list.name(i);
            if (name != "word/document.xml" && name != "word/_rels/document.xml.rels") continue;
            auto content = list.content(i);
            if (!content) return std::unexpected(content.error());
            std::string text = **content;
            if (name == "word/_rels/document.xml.rels") {
                if (text::is_valid_utf8(text)) text = order_hyperlink_relationships(text);
            } else {
                if (!footnotes.empty()) text = notes::inject_footnote_references(text, footnotes);
                if (!endnotes.empty()) text = notes::inject_endnote_references(text, endnotes);
                if (text::is_valid_utf8(text)) text = renumber_revision_ids(text);
            }
            if (text != **content) {
                list.replace(i, std::move(text));
                changed = true;
            }
        }
        return changed;
    });
}

}  // namespace ondrel::docs::writer
