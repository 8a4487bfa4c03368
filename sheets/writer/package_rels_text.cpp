#include "sheets/writer/package_rels_text.hpp"

#include "sheets/detail/utf8_check.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"

#include <array>
#include <span>

namespace ondrel::sheets::writer {

namespace {

constexpr std::string_view kTargetNeedle = "Target=\"";
constexpr std::size_t kNone = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<std::string_view> value_after(std::string_view element, std::size_t needle_at, std::size_t needle_size) {
    const std::size_t start = needle_at + needle_size;
    const std::size_t close = element.find('"', start);
    if (close == kNone) return std::nullopt;
    return element.substr(start, close - start);
}

bool contains_any(std::string_view text, std::span<const std::string> needles) {
    for (const std::string& n : needles)
        if (text.find(n) != kNone) return true;
    return false;
}

std::array<std::string, 2> type_needles(std::string_view type_word) {
    const std::string base = "relationships/" + std::string(type_word);
    return {base + "\"", base + " "};
}

std::optional<std::string_view> first_target_of(std::string_view rels, std::span<const std::string> needles) {
    for (std::string_view element : relationship_elements(rels)) {
        if (!contains_any(element, needles)) continue;
        if (auto target = target_attribute(element)) return target;
    }
    return std::nullopt;
}

std::vector<std::string_view> split_pieces(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t slash = text.find('/', from);
        const std::size_t end = slash == kNone ? text.size() : slash;
        out.push_back(text.substr(from, end - from));
        if (slash == kNone) break;
        from = slash + 1;
    }
    return out;
}

std::string join_pieces(const std::vector<std::string_view>& pieces) {
    std::string out;
    for (std::string_view p : pieces) {
        if (!out.empty()) out.push_back('/');
        out.append(p);
    }
    return out;
}

void walk_target(std::vector<std::string_view>& pieces, std::string_view target) {
    for (std::string_view piece : split_pieces(target)) {
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            if (!pieces.empty()) pieces.pop_back();
            continue;
        }
        pieces.push_back(piece);
    }
}

// Skips "<?...?>", "<!--...-->" and, when `cdata`, "<![CDATA[...]]>" at `lt`; the position after
// it, `lt` itself when none starts there, none when one is left open.
std::optional<std::size_t> skip_markup(std::string_view text, std::size_t lt, bool any_declaration) {
    const std::string_view rest = text.substr(lt);
    const auto after = [&](std::string_view close) -> std::optional<std::size_t> {
        const std::size_t at = text.find(close, lt + 2);
        if (at == kNone) return std::nullopt;
        return at + close.size();
    };
    if (rest.starts_with("<?")) return after("?>");
    if (rest.starts_with("<!--")) return after("-->");
    if (rest.starts_with("<![CDATA[")) return after("]]>");
    if (any_declaration && rest.starts_with("<!")) return after(">");
    return lt;
}

}  // namespace

std::optional<std::string_view> target_attribute(std::string_view element) {
    const std::size_t at = element.find(kTargetNeedle);
    if (at == kNone) return std::nullopt;
    return value_after(element, at, kTargetNeedle.size());
}

std::optional<std::string_view> target_attribute_at_boundary(std::string_view element) {
    std::size_t from = 0;
    while (true) {
        const std::size_t at = element.find(kTargetNeedle, from);
        if (at == kNone) return std::nullopt;
        if (at == 0 || is_space(element[at - 1]) || element[at - 1] == '<') {
            return value_after(element, at, kTargetNeedle.size());
        }
        from = at + 1;
    }
}

std::vector<std::string_view> relationship_elements(std::string_view rels) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = rels.find("<Relationship", pos);
        if (start == kNone) break;
        if (rels.find("/>", start) == kNone) break;
        const std::size_t gt = rels.find('>', start);
        out.push_back(rels.substr(start, gt + 1 - start));
        pos = gt + 1;
    }
    return out;
}

std::vector<std::string_view> rels_targets(std::string_view rels) {
    std::vector<std::string_view> out;
    for (std::string_view element : relationship_elements(rels))
        if (auto target = target_attribute(element)) out.push_back(*target);
    return out;
}

std::vector<std::string_view> rels_targets_of_type(std::string_view rels, std::string_view type_word) {
    const auto needles = type_needles(type_word);
    std::vector<std::string_view> out;
    for (std::string_view element : relationship_elements(rels)) {
        if (!contains_any(element, needles)) continue;
        if (auto target = target_attribute(element)) out.push_back(*target);
    }
    return out;
}

std::optional<std::string_view> drawing_rel_target(std::string_view sheet_rels) {
    return first_target_of(sheet_rels, type_needles("drawing"));
}

std::optional<std::string_view> comments_rel_target(std::string_view sheet_rels) {
    return first_target_of(sheet_rels, type_needles("comments"));
}

std::optional<std::string_view> vml_drawing_rel_target(std::string_view sheet_rels) {
    const std::array<std::string, 1> needles = {"/vmlDrawing"};
    return first_target_of(sheet_rels, needles);
}

std::optional<std::string_view> printer_settings_rel_target(std::string_view sheet_rels) {
    return first_target_of(sheet_rels, type_needles("printerSettings"));
}

void collect_preserved_relationships(RelationshipKeeping& keeping, std::string_view rels_name, std::string_view rels) {
    if (rels.empty()) return;
    const std::size_t rels_folder = rels_name.rfind("_rels/");
    const std::string_view folder = rels_folder == kNone ? std::string_view{} : rels_name.substr(0, rels_folder);
    std::vector<std::string> kept;
    for (std::string_view element : relationship_elements(rels)) {
        if (element.find("TargetMode=\"External\"") != kNone) continue;
        const auto target = target_attribute(element);
        if (!target) continue;
        const std::string path = resolve_target_path(folder, *target);
        if (keeping.parts.contains(path) && !keeping.linked.contains(path)) kept.emplace_back(element);
    }
    if (!kept.empty()) keeping.kept.insert_or_assign(std::string(rels_name), std::move(kept));
}

std::string resolve_target_path(std::string_view base_folder, std::string_view target) {
    if (target.starts_with('/')) return std::string(target.substr(1));
    std::vector<std::string_view> pieces;
    for (std::string_view piece : split_pieces(base_folder))
        if (!piece.empty()) pieces.push_back(piece);
    walk_target(pieces, target);
    return join_pieces(pieces);
}

std::string join_rel_target(std::string_view base_folder, std::string_view target) {
    std::vector<std::string_view> pieces;
    if (!target.starts_with('/')) walk_target(pieces, base_folder);
    walk_target(pieces, target);
    return join_pieces(pieces);
}

std::string rels_name_of(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    if (slash == kNone) return "_rels/" + std::string(part) + ".rels";
    return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

std::optional<std::string_view> content_type_of_part(std::string_view content_types, std::string_view part_name) {
    const std::string needle = "PartName=\"" + std::string(part_name) + "\"";
    const std::size_t at = content_types.find(needle);
    if (at == kNone) return std::nullopt;
    const std::size_t open = content_types.rfind("<Override", at);
    if (open == kNone) return std::nullopt;
    const std::size_t close = content_types.find("/>", open);
    if (close == kNone) return std::nullopt;
    const std::string_view element = content_types.substr(open, close - open);
    constexpr std::string_view kType = "ContentType=\"";
    const std::size_t type_at = element.find(kType);
    if (type_at == kNone) return std::nullopt;
    return value_after(element, type_at, kType.size());
}

bool rels_reference_media(std::string_view rels_bytes) {
    if (detail::utf8_error(rels_bytes)) return false;
    return rels_bytes.find("../media/") != kNone || rels_bytes.find("/xl/media/") != kNone ||
           rels_bytes.find("Target=\"../embeddings/") != kNone;
}

std::optional<RootElement> parse_root_element(std::string_view xml) {
    std::size_t pos = 0;
    std::size_t root_lt = 0;
    while (true) {
        const std::size_t lt = xml.find('<', pos);
        if (lt == kNone) return std::nullopt;
        const auto skipped = skip_markup(xml, lt, true);
        if (!skipped) return std::nullopt;
        if (*skipped == lt) {
            root_lt = lt;
            break;
        }
        pos = *skipped;
    }
    const auto root_end = xml_postprocess::tag_end(xml, root_lt);
    if (!root_end) return std::nullopt;
    RootElement root;
    const std::string_view root_tag = xml.substr(root_lt, *root_end - root_lt);
    root.attributes = parse_start_tag(root_tag);
    if (root_tag.size() >= 2 && root_tag[root_tag.size() - 2] == '/') return root;

    std::size_t depth = 0;
    std::size_t child_start = 0;
    pos = *root_end;
    while (true) {
        const std::size_t lt = xml.find('<', pos);
        if (lt == kNone) return std::nullopt;
        const auto skipped = skip_markup(xml, lt, false);
        if (!skipped) return std::nullopt;
        if (*skipped != lt) {
            pos = *skipped;
            continue;
        }
        const auto end = xml_postprocess::tag_end(xml, lt);
        if (!end) return std::nullopt;
        const bool closing = xml.substr(lt).starts_with("</");
        const bool self_closed = xml[*end - 2] == '/';
        if (closing) {
            if (depth == 0) return root;
            if (--depth == 0) root.children.push_back(xml.substr(child_start, *end - child_start));
        } else if (depth == 0) {
            if (self_closed) {
                root.children.push_back(xml.substr(lt, *end - lt));
            } else {
                child_start = lt;
                depth = 1;
            }
        } else if (!self_closed) {
            ++depth;
        }
        pos = *end;
    }
}

std::vector<std::pair<std::string, std::string>> parse_start_tag(std::string_view tag) {
    while (tag.starts_with('<')) tag.remove_prefix(1);
    while (tag.ends_with('>')) tag.remove_suffix(1);
    while (tag.ends_with('/')) tag.remove_suffix(1);
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t name_end = 0;
    while (name_end < tag.size() && !is_space(tag[name_end])) ++name_end;
    if (name_end == tag.size()) return out;
    std::string_view rest = tag.substr(name_end);
    while (true) {
        const std::size_t eq = rest.find('=');
        if (eq == kNone) return out;
        const std::string_view name = trim(rest.substr(0, eq));
        std::size_t i = eq + 1;
        while (i < rest.size() && is_space(rest[i])) ++i;
        if (i >= rest.size() || (rest[i] != '"' && rest[i] != '\'')) return out;
        const std::size_t close = rest.find(rest[i], i + 1);
        if (close == kNone) return out;
        out.emplace_back(std::string(name), std::string(rest.substr(i + 1, close - i - 1)));
        rest.remove_prefix(close + 1);
    }
}

}  // namespace ondrel::sheets::writer
