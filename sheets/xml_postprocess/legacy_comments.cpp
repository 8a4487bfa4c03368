#include "sheets/xml_postprocess/legacy_comments.hpp"

#include "core/log/log.hpp"
#include "sheets/model/a1.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kDefaultAuthor = "Ondrel";

std::string_view author_of(const CellComment& c) { return c.author.empty() ? kDefaultAuthor : std::string_view(c.author); }

std::uint32_t next_comments_number(writer::PackageEntries& entries, const PreservedParts& preserved) {
    std::uint32_t largest = 0;
    const auto consider = [&](std::string_view name) {
        if (auto n = part_number(name, "xl/comments", ".xml")) largest = std::max(largest, *n);
    };
    for (const std::string& name : entries.names()) consider(name);
    for (const auto& [name, bytes] : preserved.parts) consider(name);
    return largest + 1;
}

}  // namespace

std::span<const CellComment> legacy_comments_for_save(const Workbook& workbook, std::size_t sheet) {
    if (sheet >= workbook.sheets.size()) return {};
    return workbook.sheets[sheet].cell_comments;
}

bool threaded_comments_changed(const Workbook&, std::size_t) { return false; }
bool persons_changed(const Workbook&) { return false; }

bool has_legacy_comments_to_write(const Workbook& workbook) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        if (!workbook.sheets[i].cell_comments.empty()) return true;
        if (threaded_comments_changed(workbook, i) && !legacy_comments_for_save(workbook, i).empty()) return true;
    }
    return false;
}

std::optional<std::uint32_t> part_number(std::string_view name, std::string_view prefix, std::string_view suffix) {
    if (name.size() < prefix.size() + suffix.size() + 1 || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

std::string comments_part_xml(std::span<const CellComment> comments) {
    std::vector<std::string_view> authors;
    for (const CellComment& c : comments)
        if (std::find(authors.begin(), authors.end(), author_of(c)) == authors.end()) authors.push_back(author_of(c));
    std::string out = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><authors>)";
    for (std::string_view a : authors) {
        out += "<author>";
        push_escaped_xml(out, a);
        out += "</author>";
    }
    out += "</authors><commentList>";
    for (const CellComment& c : comments) {
        const auto index = std::find(authors.begin(), authors.end(), author_of(c)) - authors.begin();
        out += fmt::format(R"(<comment ref="{}" authorId="{}">)", format_cell_ref(c.row, c.col), index);
        if (c.rich_text_xml) {
            out += "<text>" + *c.rich_text_xml + "</text>";
        } else {
            out += R"(<text><r><t xml:space="preserve">)";
            push_escaped_xml(out, c.text);
            out += "</t></r></text>";
        }
        out += "</comment>";
    }
    out += "</commentList></comments>";
    return out;
}

std::string unique_comments_rid(writer::PackageEntries& entries, std::string_view rels_part) {
    return unique_rid_in_rels(entries, rels_part, "rIdComments");
}

void add_comments_relationship(writer::PackageEntries& entries, std::string_view rels_part, std::string_view id,
                               std::string_view target) {
    add_relationship_element(entries, rels_part, relationship_element(id, "comments", target));
}

std::expected<void, PostProcessError> inject_comments(writer::PackageEntries& entries, const Workbook& workbook) {
    if (!has_legacy_comments_to_write(workbook)) return {};
    std::uint32_t next = next_comments_number(entries, workbook.preserved_parts);
    std::vector<std::string> overrides;
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const auto comments = legacy_comments_for_save(workbook, i);
        if (comments.empty()) continue;
        const std::string sheet = sheet_part_name(i);
        if (!entries.contains(sheet)) {
            log::warn(kXmlPostprocessTarget, "sheet XML não encontrada para injetar comments — pulando",
                      {{"expected", sheet}, {"sheet_idx", i}});
            continue;
        }
        entries.put(fmt::format("xl/comments{}.xml", next), comments_part_xml(comments));
        overrides.push_back(fmt::format(
            R"(<Override PartName="/xl/comments{}.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"/>)",
            next));
        const std::string rels = sheet_rels_part_name(i);
        add_comments_relationship(entries, rels, unique_comments_rid(entries, rels), fmt::format("../comments{}.xml", next));
        ++next;
    }
    if (overrides.empty()) return {};
    auto types = entries.text("[Content_Types].xml");
    if (!types) return std::unexpected(types.error());
    if (*types == nullptr) {
        log::warn(kXmlPostprocessTarget, "[Content_Types].xml ausente — Overrides de comments não injetados");
        return {};
    }
    entries.put("[Content_Types].xml", add_content_type_overrides(**types, overrides));
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
