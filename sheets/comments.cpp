#include "sheets/comments.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "core/zip/package.hpp"
#include "ooxml/relationships.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_scan.hpp"
#include "sheets/model/cell_ref.hpp"
#include "sheets/reader/sheet_paths.hpp"
#include "sheets/xml_entities.hpp"

#include <optional>

namespace ondrel::sheets {
namespace {

constexpr std::string_view kCommentsTarget = "ondrel_sheets::comments";
constexpr std::string_view kDefaultAuthor = "Ondrel";

// Character data as the note keeps it: references resolved; the raw text when they cannot be
// (an entity such as &nbsp;); nothing for bytes that are not UTF-8 (text between markup of a part
// that is UTF-8 as a whole is UTF-8 too).
void append_char_data(std::string& out, std::string_view raw, bool part_is_utf8) {
    if (!part_is_utf8 && !text::is_valid_utf8(raw)) return;
    if (raw.find('&') == std::string_view::npos) {
        out += raw;
        return;
    }
    auto resolved = xml::unescape_strict(raw);
    out += resolved ? std::string_view(*resolved) : raw;
}

std::size_t count_occurrences(std::string_view text, std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

// Run formatting, or more than one run: a plain note keeps no markup.
bool is_rich_markup(std::string_view markup) {
    return markup.find("<rPr") != std::string_view::npos ||
           count_occurrences(markup, "<r>") + count_occurrences(markup, "<r ") >= 2;
}

struct PendingNote {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::optional<std::uint32_t> author;
    std::optional<std::string_view> markup;  // the inner markup of its own unprefixed `text`, in the part
};

struct CommentsWalk {
    std::string_view part;
    bool part_is_utf8 = false;
    std::vector<std::string> authors;
    std::string author_buffer;
    std::string text_buffer;
    bool in_authors = false;
    bool in_author = false;
    bool in_list = false;
    bool in_text = false;
    bool in_t = false;
    std::optional<PendingNote> pending;
    std::vector<CellComment> out;

    void start(const xml::Event& ev, std::string_view name) {
        const bool empty = ev.kind == xml::EventKind::EmptyTag;
        if (name == "authors") {
            if (!empty) in_authors = true;
        } else if (name == "author") {
            if (!in_authors) return;
            if (empty) {
                authors.emplace_back();
                return;
            }
            author_buffer.clear();
            in_author = true;
        } else if (name == "commentList") {
            if (!empty) in_list = true;
        } else if (name == "comment") {
            if (!in_list || empty) return;
            pending.reset();
            constexpr std::string_view kNames[] = {"ref", "authorId"};
            std::optional<std::string> v[2];
            read_attrs(ev, kNames, v);
            const auto& [ref, author] = v;
            const auto pos = ref ? parse_cell_ref_ignoring_dollars(*ref) : std::nullopt;
            if (!pos) return;
            pending = PendingNote{pos->row, pos->col, author ? detail::parse_u32(*author) : std::nullopt, std::nullopt};
        } else if (name == "text") {
            if (!pending) return;
            text_buffer.clear();
            pending->markup = own_markup(ev);
            in_text = !empty;
        } else if (name == "t") {
            if (!empty && in_text) in_t = true;
        }
    }

    void end(std::string_view name) {
        if (name == "authors") {
            in_authors = false;
        } else if (name == "author") {
            if (!in_authors) return;
            authors.emplace_back(text::trim(author_buffer));
            author_buffer.clear();
            in_author = false;
        } else if (name == "commentList") {
            in_list = false;
        } else if (name == "comment") {
            if (pending) emit();
            pending.reset();
            text_buffer.clear();
        } else if (name == "text") {
            in_text = false;
        } else if (name == "t") {
            in_t = false;
        }
    }

    void char_data(std::string_view raw) {
        if (in_author) {
            append_char_data(author_buffer, raw, part_is_utf8);
        } else if (in_t) {
            append_char_data(text_buffer, raw, part_is_utf8);
        }
    }

    // The markup between an unprefixed `text` start tag and the next "</text>", byte for byte.
    std::optional<std::string_view> own_markup(const xml::Event& ev) const {
        if (!part_is_utf8 || ev.name != "text") return std::nullopt;
        if (ev.kind == xml::EventKind::EmptyTag) return std::string_view();
        const std::size_t close = part.find("</text>", ev.end);
        if (close == std::string_view::npos) return std::nullopt;
        return part.substr(ev.end, close - ev.end);
    }

    void emit() {
        CellComment note;
        note.row = pending->row;
        note.col = pending->col;
        note.text = std::move(text_buffer);
        text_buffer = {};
        const auto a = pending->author;
        note.author = a && *a < authors.size() && !authors[*a].empty() ? authors[*a] : std::string(kDefaultAuthor);
        if (pending->markup && is_rich_markup(*pending->markup)) note.rich_text_xml = std::string(*pending->markup);
        out.push_back(std::move(note));
    }
};

SheetPartError malformed(std::string_view part, std::string message) {
    return SheetPartError{SheetPartError::XmlMalformed{std::string(part), std::move(message)}};
}

// The Target of the sheet's first comments relationship; none without one.
Result<std::optional<std::string>, SheetPartError> comments_target(const zip::Archive& package, const std::string& rels_part) {
    if (!zip::zip_entry_exists(package, rels_part)) return std::nullopt;
    auto rels = zip::read_zip_entry(package, rels_part);
    if (!rels) return std::unexpected(zip_read_error(rels_part, rels.error()));
    std::optional<std::string> target;
    const auto failed = detail::scan_xml_for_error(*rels, [&](const xml::Event& ev) {
        if (!detail::is_start(ev) || local_name_strict_view(ev.name) != "Relationship") return detail::ScanStep::go_on;
        const auto type = read_attr(ev, "Type");
        if (!type || !type->ends_with("/comments")) return detail::ScanStep::go_on;
        target = read_attr(ev, "Target");
        return detail::ScanStep::stop;
    });
    if (failed) return std::unexpected(malformed(rels_part, detail::xml_reader_message("rels", *failed)));
    return target;
}

}  // namespace

Result<std::vector<CellComment>, std::string> parse_comments_part(std::string_view bytes) {
    CommentsWalk walk;
    walk.part = bytes;
    walk.part_is_utf8 = text::is_valid_utf8(bytes);
    const auto failed = detail::scan_xml_for_error(bytes, [&](const xml::Event& ev) {
        switch (ev.kind) {
            case xml::EventKind::StartTag:
            case xml::EventKind::EmptyTag: walk.start(ev, local_name_strict_view(ev.name)); break;
            case xml::EventKind::EndTag: walk.end(local_name_strict_view(ev.name)); break;
            case xml::EventKind::Text: walk.char_data(ev.body); break;
            default: break;
        }
        return detail::ScanStep::go_on;
    });
    if (failed) return std::unexpected(detail::xml_reader_message("comments", *failed));
    return std::move(walk.out);
}

// Relative targets resolve against xl/worksheets whatever folder the worksheet lies in: that is
// where every producer puts worksheets, and where the targets written by them point from.
std::string resolve_comments_target(std::string_view target) {
    return ooxml::resolve_rel_target("xl/worksheets/sheet.xml", target);
}

Result<std::vector<CellComment>, SheetPartError> read_comments_of_sheet_part(const zip::Archive& package,
                                                                             std::string_view sheet_part) {
    auto target = comments_target(package, ooxml::rels_part_for(sheet_part));
    if (!target) return std::unexpected(std::move(target.error()));
    if (!*target) return std::vector<CellComment>{};
    const std::string part = resolve_comments_target(**target);
    if (!zip::zip_entry_exists(package, part)) {
        log::warn(kCommentsTarget, "rel aponta para comments ausente — pulando", {{"comments_path", part}});
        return std::vector<CellComment>{};
    }
    auto bytes = zip::read_zip_entry(package, part);
    if (!bytes) return std::unexpected(zip_read_error(part, bytes.error()));
    auto notes = parse_comments_part(*bytes);
    if (!notes) return std::unexpected(malformed(part, std::move(notes.error())));
    return std::move(*notes);
}

Result<std::vector<CellComment>, SheetPartError> read_sheet_comments(
    const std::shared_ptr<const std::string>& package_bytes, std::size_t sheet_position) {
    const auto package = zip::open_package(package_bytes);
    if (!package) return std::unexpected(SheetPartError{SheetPartError::ZipOpen{package.error().message()}});
    const auto sheet_part = reader::sheet_part_path(*package, sheet_position);
    if (!sheet_part) return std::vector<CellComment>{};
    return read_comments_of_sheet_part(*package, *sheet_part);
}

}  // namespace ondrel::sheets
