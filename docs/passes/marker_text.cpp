// Marker finding and property insertion of the marker stages; see marker_text.hpp.
#include "docs/passes/marker_text.hpp"

#include "docs/package/docx_text.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/preservation/paragraph_scans.hpp"

namespace ondrel::docs::passes {
namespace {

bool run_start_at(std::string_view text, std::size_t at) {
    if (!text.substr(at).starts_with("<w:r")) return false;
    return at + 4 == text.size() || text[at + 4] == ' ' || text[at + 4] == '>';
}

bool paragraph_start_at(std::string_view text, std::size_t at) {
    if (!text.substr(at).starts_with("<w:p")) return false;
    if (at + 4 == text.size()) return true;
    const char c = text[at + 4];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>';
}

std::string rewrite_segments(std::string_view text, std::string_view opening, std::string_view closing,
                             bool (*starts)(std::string_view, std::size_t),
                             const std::function<std::string(std::string_view)>& rewrite) {
    std::string out;
    out.reserve(text.size());
    std::size_t cursor = 0;
    std::size_t copied = 0;
    while (true) {
        const auto at = text.find(opening, cursor);
        if (at == std::string_view::npos) break;
        if (!starts(text, at)) {
            cursor = at + 1;
            continue;
        }
        const auto close = text.find(closing, at);
        const std::size_t end = close == std::string_view::npos ? text.size() : close + closing.size();
        out.append(text.substr(copied, at - copied));
        out += rewrite(text.substr(at, end - at));
        copied = cursor = end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

std::optional<MarkerAt> find_marker(std::string_view text, std::string_view opening) {
    const auto at = text.find(opening);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t digits = at + opening.size();
    const auto close = text.find("__", digits);
    if (close == std::string_view::npos) return std::nullopt;
    return MarkerAt{at, close + 2, parse_plus_decimal(text.substr(digits, close - digits))};
}

std::string strip_marker_run(std::string_view text, std::string_view opening) {
    const auto at = text.find(opening);
    if (at == std::string_view::npos) return std::string(text);
    std::optional<std::size_t> run;
    for (std::size_t r = text.substr(0, at).rfind("<w:r"); r != std::string_view::npos;
         r = r == 0 ? std::string_view::npos : text.substr(0, r).rfind("<w:r")) {
        if (run_start_at(text, r)) {
            run = r;
            break;
        }
    }
    const auto close = text.find("</w:r>", at);
    if (run && close != std::string_view::npos) {
        return std::string(text.substr(0, *run)) + std::string(text.substr(close + 6));
    }
    const auto marker = find_marker(text, opening);
    if (!marker) return std::string(text);
    return std::string(text.substr(0, marker->start)) + std::string(text.substr(marker->end));
}

std::string rewrite_paragraph_segments(std::string_view text,
                                       const std::function<std::string(std::string_view)>& rewrite) {
    return rewrite_segments(text, "<w:p", "</w:p>", paragraph_start_at, rewrite);
}

std::string rewrite_run_segments(std::string_view text, const std::function<std::string(std::string_view)>& rewrite) {
    return rewrite_segments(text, "<w:r", "</w:r>", run_start_at, rewrite);
}

std::string insert_first_children(std::string_view element, std::string_view property, std::string_view parent,
                                  std::string_view children) {
    const std::string open = "<" + std::string(property);
    if (const auto at = element.find(open); at != std::string_view::npos) {
        if (const auto gt = element.find('>', at); gt != std::string_view::npos) {
            std::string out(element.substr(0, gt));
            if (element[gt - 1] == '/') {
                out.pop_back();
                out += ">";
                out += children;
                out += "</" + std::string(property) + ">";
            } else {
                out += ">";
                out += children;
            }
            out += element.substr(gt + 1);
            return out;
        }
    }
    const auto start = element.find("<" + std::string(parent));
    if (start == std::string_view::npos) return std::string(element);
    const auto gt = element.find('>', start);
    if (gt == std::string_view::npos) return std::string(element);
    return std::string(element.substr(0, gt + 1)) + open + ">" + std::string(children) + "</" + std::string(property) +
           ">" + std::string(element.substr(gt + 1));
}

std::optional<std::size_t> tag_end_outside_quotes(std::string_view xml, std::size_t lt) {
    char quote = 0;
    for (std::size_t i = lt; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> nested_element_end(std::string_view xml, std::size_t lt, std::string_view name) {
    const auto gt = xml.find('>', lt);
    if (gt == std::string_view::npos) return std::nullopt;
    if (xml[gt - 1] == '/') return gt + 1;
    const std::string open = "<" + std::string(name);
    const std::string close = "</" + std::string(name) + ">";
    std::size_t depth = 1;
    std::size_t cursor = gt + 1;
    while (true) {
        const auto next = xml.find('<', cursor);
        if (next == std::string_view::npos) return std::nullopt;
        if (xml.substr(next).starts_with(close)) {
            cursor = next + close.size();
            if (--depth == 0) return cursor;
        } else if (preservation::tag_at(xml, next, open)) {
            const auto inner = xml.find('>', next);
            if (inner == std::string_view::npos) return std::nullopt;
            if (xml[inner - 1] != '/') ++depth;
            cursor = inner + 1;
        } else {
            cursor = next + 1;
        }
    }
}

std::vector<TopLevelElement> top_level_elements(std::string_view fragment) {
    std::vector<TopLevelElement> out;
    std::size_t i = 0;
    while ((i = fragment.find('<', i)) != std::string_view::npos) {
        if (fragment.substr(i).starts_with("</")) {
            ++i;
            continue;
        }
        const auto name_end = fragment.find_first_of("\t\n\r />", i + 1);
        if (name_end == std::string_view::npos) break;
        const std::string_view name = fragment.substr(i + 1, name_end - i - 1);
        const auto end = nested_element_end(fragment, i, name);
        if (!end) break;
        out.push_back({name, fragment.substr(i, *end - i)});
        i = *end;
    }
    return out;
}

namespace {

Result<std::string, std::string> rewrite_parts(std::string_view package, const EntrySelection& selection,
                                               const std::function<std::string(std::string_view)>& transform,
                                               std::string_view error_prefix) {
    auto out = patch_zip_entry(package, selection,
                               [&](std::string_view text) -> std::optional<std::string> {
                                   std::string replaced = transform(text);
                                   if (replaced == text) return std::nullopt;
                                   return replaced;
                               });
    if (!out) return std::unexpected(std::string(error_prefix) + out.error().message());
    return std::move(*out);
}

}  // namespace

Result<std::string, std::string> rewrite_main_part(std::string_view package,
                                                   const std::function<std::string(std::string_view)>& transform,
                                                   std::string_view error_prefix) {
    return rewrite_parts(package, exact_entry("word/document.xml"), transform, error_prefix);
}

Result<std::string, std::string> rewrite_marker_parts(std::string_view package,
                                                      const std::function<std::string(std::string_view)>& transform,
                                                      std::string_view error_prefix) {
    return rewrite_parts(package, is_story_part, transform, error_prefix);
}

}  // namespace ondrel::docs::passes
