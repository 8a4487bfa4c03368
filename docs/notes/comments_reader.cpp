// Comments with their ranges and threads; see comments_reader.hpp.
#include "docs/notes/comments_reader.hpp"

#include <string>
#include <unordered_map>

#include "core/text/ascii.hpp"
#include "core/time/format.hpp"
#include "docs/notes/tag_scan.hpp"
#include "docs/notes/text_preview.hpp"
#include "docs/reader/text_units.hpp"
#include "docs/sections/sections_reader.hpp"

namespace ondrel::docs::notes {
namespace {

struct OpenRange {
    std::string text;
    std::uint64_t paragraph = 0;
    std::uint64_t offset = 0;
};
struct ClosedRange {
    std::string preview;
    std::uint64_t start_paragraph = 0;
    std::uint64_t start_offset = 0;
    std::uint64_t end_paragraph = 0;
    std::uint64_t end_offset = 0;
};
struct Thread {
    std::optional<std::string> parent;
    bool done = false;
};

std::uint64_t created_at_of(std::string_view date) {
    if (date.empty()) return 0;
    const auto parsed = time::parse_rfc3339(date);
    return parsed && parsed->seconds > 0 ? static_cast<std::uint64_t>(parsed->seconds) : 0;
}

std::string attribute_copy(std::string_view tag, std::string_view name) {
    return std::string(quoted_attribute(tag, name).value_or(""));
}

std::vector<Comment> comment_records(std::string_view xml) {
    std::vector<Comment> out;
    std::size_t at = 0;
    while ((at = xml.find("<w:comment ", at)) != std::string_view::npos) {
        const auto gt = quoted_tag_end(xml, at);
        if (!gt) break;
        const std::string_view tag = xml.substr(at, *gt - at);
        Comment comment;
        comment.id = attribute_copy(tag, "w:id");
        comment.author = attribute_copy(tag, "w:author");
        comment.date = attribute_copy(tag, "w:date");
        comment.created_at = created_at_of(comment.date);
        if (is_self_closing(tag)) {
            at = *gt;
        } else {
            const auto close = xml.find("</w:comment>", *gt);
            if (close == std::string_view::npos) break;
            comment.text = w_t_text(xml.substr(*gt, close - *gt));
            at = close;
        }
        if (!comment.id.empty()) out.push_back(std::move(comment));
    }
    return out;
}

// 1 for a drawing whose content holds an inline picture; anchored drawings take no place.
std::uint64_t inline_drawing_count(std::string_view xml, std::size_t after_tag) {
    const auto close = xml.find("</w:drawing>", after_tag);
    const std::string_view inner = xml.substr(after_tag, close == std::string_view::npos ? xml.npos : close - after_tag);
    return inner.find("<wp:inline") != std::string_view::npos ? 1 : 0;
}

std::unordered_map<std::string, ClosedRange> comment_ranges(std::string_view xml) {
    std::unordered_map<std::string, OpenRange> open;
    std::unordered_map<std::string, ClosedRange> closed;
    std::int64_t paragraph = -1;
    std::uint64_t offset = 0;
    const auto current = [&] { return paragraph < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(paragraph); };
    std::size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const auto end = quoted_tag_end(xml, at);
        if (!end) break;
        const std::string_view tag = xml.substr(at, *end - at);
        if (tag.size() < 4) {
            at = *end;
            continue;
        }
        if (tag.starts_with("<!--")) {
            const auto close = xml.find("-->", at);
            if (close == std::string_view::npos) break;
            at = close + 3;
            continue;
        }
        at = *end;
        if (tag.starts_with("<?")) continue;
        if (tag_is(tag, "<w:p", true)) {
            ++paragraph;
            offset = 0;
        } else if (tag.starts_with("<w:commentRangeStart")) {
            if (const auto id = quoted_attribute(tag, "w:id")) open[std::string(*id)] = OpenRange{{}, current(), offset};
        } else if (tag.starts_with("<w:commentRangeEnd")) {
            const auto id = quoted_attribute(tag, "w:id");
            if (!id) continue;
            const auto found = open.find(std::string(*id));
            if (found == open.end()) continue;
            closed[found->first] = ClosedRange{truncate_preview(found->second.text), found->second.paragraph,
                                               found->second.offset, current(), offset};
            open.erase(found);
        } else if (tag.starts_with("<w:drawing") && !tag.ends_with("/>")) {
            offset += inline_drawing_count(xml, *end);
        } else if (tag_is(tag, "<w:t", false) && !is_self_closing(tag)) {
            const auto close = xml.find("</w:t>", *end);
            if (close == std::string_view::npos) continue;
            const std::string_view text = xml.substr(*end, close - *end);
            offset += reader::count_text_units(text);
            for (auto& [id, range] : open) range.text.append(text);
            at = close + 6;
        }
    }
    return closed;
}

// Comment id -> w14:paraId of its first paragraph.
std::unordered_map<std::string, std::string> first_paragraph_ids(std::string_view xml) {
    std::unordered_map<std::string, std::string> out;
    std::size_t at = 0;
    while ((at = xml.find("<w:comment", at)) != std::string_view::npos) {
        const std::size_t after = at + 10;
        if (after >= xml.size() || (xml[after] != ' ' && xml[after] != '\t' && xml[after] != '>')) {
            at = after;
            continue;
        }
        const auto gt = quoted_tag_end(xml, at);
        if (!gt) break;
        const auto id = quoted_attribute(xml.substr(at, *gt - at), "w:id");
        const auto close = xml.find("</w:comment>", *gt);
        if (!id || id->empty() || close == std::string_view::npos) {
            at = *gt;
            continue;
        }
        const std::string_view body = xml.substr(*gt, close - *gt);
        if (const auto p = find_start(body, "<w:p", 0)) {
            if (const auto p_end = quoted_tag_end(body, *p)) {
                if (const auto para_id = quoted_attribute(body.substr(*p, *p_end - *p), "w14:paraId")) {
                    out[std::string(*id)] = std::string(*para_id);
                }
            }
        }
        at = close;
    }
    return out;
}

std::unordered_map<std::string, Thread> threads(std::string_view xml,
                                                const std::unordered_map<std::string, std::string>& para_ids) {
    std::unordered_map<std::string, Thread> out;
    if (xml.empty()) return out;
    std::unordered_map<std::string, std::string> comment_of;
    for (const auto& [comment, para] : para_ids) comment_of.emplace(para, comment);
    std::size_t at = 0;
    while ((at = xml.find("<w15:commentEx", at)) != std::string_view::npos) {
        const auto gt = quoted_tag_end(xml, at);
        if (!gt) break;
        const std::string_view tag = xml.substr(at, *gt - at);
        at = *gt;
        if (tag.starts_with("<w15:commentsEx")) continue;
        const auto found = comment_of.find(std::string(quoted_attribute(tag, "w15:paraId").value_or("")));
        if (found == comment_of.end()) continue;
        Thread thread;
        const std::string_view done = quoted_attribute(tag, "w15:done").value_or("");
        thread.done = done == "1" || text::equals_ignoring_ascii_case(done, "true");
        if (const auto parent = quoted_attribute(tag, "w15:paraIdParent"); parent && !parent->empty()) {
            if (const auto p = comment_of.find(std::string(*parent)); p != comment_of.end()) thread.parent = p->second;
        }
        out[found->second] = std::move(thread);
    }
    return out;
}

}  // namespace

std::optional<std::string_view> quoted_attribute(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const std::size_t value = at + name.size();
        if (tag.substr(value).starts_with("=\"")) {
            const auto quote = tag.find('"', value + 2);
            if (quote == std::string_view::npos) return std::nullopt;
            return tag.substr(value + 2, quote - value - 2);
        }
        at = value;
    }
    return std::nullopt;
}

std::vector<Comment> read_comments(std::string_view package) {
    const auto comments_xml = sections::read_entry_text(package, "word/comments.xml");
    if (!comments_xml) return {};
    std::vector<Comment> out = comment_records(*comments_xml);
    if (out.empty()) return out;
    const std::string document = sections::read_entry_text(package, "word/document.xml").value_or("");
    const std::string extended = sections::read_entry_text(package, "word/commentsExtended.xml").value_or("");
    const auto ranges = document.empty() ? decltype(comment_ranges("")){} : comment_ranges(document);
    const auto thread_of = threads(extended, first_paragraph_ids(*comments_xml));
    for (Comment& comment : out) {
        if (const auto range = ranges.find(comment.id); range != ranges.end()) {
            const ClosedRange& r = range->second;
            comment.range_paragraph_index = r.start_paragraph;
            comment.range_text_preview = r.preview;
            comment.start_offset = r.start_offset;
            comment.end_offset = r.end_offset;
            if (r.end_paragraph != r.start_paragraph) comment.end_paragraph_index = r.end_paragraph;
        }
        if (const auto thread = thread_of.find(comment.id); thread != thread_of.end()) {
            comment.parent_id = thread->second.parent;
            comment.resolved = thread->second.done;
        }
    }
    return out;
}

}  // namespace ondrel::docs::notes
