// The package reader: relationships, the main part, numbering, headers and footers.
#include "docs/wml/reader.hpp"

#include <map>
#include <utility>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "docs/fidelity_catalogue.hpp"
#include "docs/wml/detail/ns_reader.hpp"
#include "docs/wml/detail/relationships.hpp"
#include "docs/wml/detail/story_reader.hpp"

namespace ondrel::docs::wml {
namespace {

using detail::has_type;
using detail::Name;
using detail::Ns;
using detail::NsReader;
using detail::parse_relationships;
using detail::relationships_part_of;
using xml::Event;
using xml::EventKind;
using xml::XmlError;

constexpr std::string_view kLogTarget = "ondrel_docs::reader";
// Stories nest far deeper than other parts in files from the wild (tables in cells in tables):
// what lies beyond the modelled depth is skipped, not refused, up to this many open elements
// (16 bytes of reader state each).
constexpr std::size_t kMaxStoryElementNesting = std::size_t{1} << 16;

// Parts are UTF-8 nearly always; a few producers write UTF-16 with a byte-order mark. Either
// comes back as UTF-8 without the mark (unpaired surrogates become U+FFFD).
std::string decode_part(std::string bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
    const bool le = bytes.starts_with("\xFF\xFE");
    const bool be = bytes.starts_with("\xFE\xFF");
    if (!le && !be) return bytes;
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return le ? (b << 8 | a) : (a << 8 | b);
    };
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        text::append_utf8(out, c);
    }
    return out;
}

// The root element's start tag, past the declaration, comments and processing instructions.
Result<Event, XmlError> root_element(NsReader& reader) {
    for (;;) {
        auto event = reader.next();
        if (!event) return event;
        if (event->kind == EventKind::StartTag || event->kind == EventKind::EmptyTag ||
            event->kind == EventKind::EndOfInput) {
            return event;
        }
    }
}

// After the root's content was read: the rest of the input must close it and hold no more
// elements.
Result<void, XmlError> finish(NsReader& reader) {
    for (;;) {
        auto event = reader.next();
        if (!event) return std::unexpected(event.error());
        if (event->kind == EventKind::EndOfInput) break;
    }
    if (reader.depth() != 0) {
        return std::unexpected(XmlError{XmlError::Kind::UnexpectedEnd, 0, "elementos não fechados no fim da part"});
    }
    return {};
}


// A story part (body, header or footer) read through its root element `root_local`.
struct StoryRead {
    std::vector<BlockChild> blocks;
    std::optional<SectionProperties> section;
    std::uint64_t skipped = 0;
};

class PackageReader {
public:
    explicit PackageReader(std::string_view bytes) : bytes_(bytes) {}

    Result<WordPackage, ReadError> read();

private:
    std::optional<std::string> part(std::string_view name) const {
        auto bytes = zip::read_zip_entry(*archive_, name);
        if (!bytes) return std::nullopt;
        return decode_part(std::move(*bytes));
    }
    std::vector<Relationship> relationships_of(std::string_view part_name) const;
    Result<StoryRead, XmlError> read_story(std::string_view xml, std::string_view root_local,
                                           std::string_view part_name, bool body) const;
    void read_numbering(WordPackage& package) const;
    void read_styles(WordPackage& package) const;
    void read_headers_footers(WordPackage& package) const;

    std::string_view bytes_;
    std::optional<zip::Archive> archive_;
};

std::vector<Relationship> PackageReader::relationships_of(std::string_view part_name) const {
    const std::string name = relationships_part_of(part_name);
    const auto xml = part(name);
    if (!xml) return {};
    auto relationships = parse_relationships(*xml);
    if (!relationships) {
        log::warn(kLogTarget, "part de relações ilegível; a part fica sem relações",
                  {{"part", name}, {"erro", relationships.error().message()}});
        return {};
    }
    return std::move(*relationships);
}

Result<StoryRead, XmlError> PackageReader::read_story(std::string_view xml, std::string_view root_local,
                                                      std::string_view part_name, bool body) const {
    std::map<std::string, std::string, std::less<>> targets;
    for (Relationship& r : relationships_of(part_name)) targets.emplace(r.id, std::move(r.target));
    const auto hyperlink_target = [&targets](std::string_view id) {
        const auto found = targets.find(id);
        return found == targets.end() ? std::string() : found->second;
    };

    NsReader reader(xml, kMaxStoryElementNesting);
    auto root = root_element(reader);
    if (!root) return std::unexpected(root.error());
    if (root->kind == EventKind::EndOfInput || !reader.name(*root).is(Ns::W, root_local)) {
        return std::unexpected(XmlError{XmlError::Kind::Malformed, root->begin,
                                        "a raiz não é w:" + std::string(root_local)});
    }
    StoryRead out;
    detail::StoryReader story(reader, hyperlink_target);
    if (root->kind == EventKind::StartTag) {
        if (body) {
            // The document's children: the body, and others (the background) that the model
            // reads from the raw part.
            const std::size_t depth = reader.depth();
            for (;;) {
                auto event = reader.next();
                if (!event) return std::unexpected(event.error());
                if (event->kind == EventKind::EndOfInput) break;
                if (event->kind == EventKind::EndTag && reader.depth() < depth) break;
                if (event->kind != EventKind::StartTag && event->kind != EventKind::EmptyTag) continue;
                if (reader.name(*event).is(Ns::W, "body") && event->kind == EventKind::StartTag) {
                    auto blocks = story.blocks(&out.section);
                    if (!blocks) return std::unexpected(blocks.error());
                    out.blocks = std::move(*blocks);
                } else if (auto skipped = reader.skip(*event); !skipped) {
                    return std::unexpected(skipped.error());
                }
            }
        } else {
            auto blocks = story.blocks(nullptr);
            if (!blocks) return std::unexpected(blocks.error());
            out.blocks = std::move(*blocks);
        }
    }
    if (auto done = finish(reader); !done) return std::unexpected(done.error());
    out.skipped = story.skipped();
    return out;
}

// The part the main part's first internal relationship of this kind names.
std::optional<std::string> related_part(const WordPackage& package, std::string_view kind) {
    for (const Relationship& r : package.main_relationships) {
        if (r.mode == TargetMode::Internal && has_type(r, kind)) return resolve_target(package.main_part, r.target);
    }
    return std::nullopt;
}

StyleType style_type(const std::optional<std::string>& type) {
    if (type == "character") return StyleType::Character;
    if (type == "table") return StyleType::Table;
    if (type == "numbering") return StyleType::Numbering;
    return StyleType::Paragraph;
}

void PackageReader::read_styles(WordPackage& package) const {
    const auto name = related_part(package, "styles");
    if (!name) return;
    const auto xml = part(*name);
    if (!xml) return;

    std::vector<Style> out;
    NsReader reader(*xml);
    detail::StoryReader properties(reader, [](std::string_view) { return std::string(); });
    const auto fail = [&](const XmlError& error) {
        log::warn(kLogTarget, "part de estilos ilegível; documento sem definições de estilo",
                  {{"part", *name}, {"erro", error.message()}});
    };
    Style* style = nullptr;
    std::size_t style_depth = 0;
    for (;;) {
        auto event = reader.next();
        if (!event) return fail(event.error());
        if (event->kind == EventKind::EndOfInput) break;
        if (event->kind == EventKind::EndTag) {
            if (style != nullptr && reader.depth() < style_depth) style = nullptr;
            continue;
        }
        if (event->kind != EventKind::StartTag && event->kind != EventKind::EmptyTag) continue;
        const Event& tag = *event;
        const Name n = reader.name(tag);
        const auto val = [&] { return reader.attribute(tag, Ns::W, "val"); };
        if (n.is(Ns::W, "styles")) continue;  // the root: read on into it
        if (n.is(Ns::W, "style") && style == nullptr) {
            auto id = reader.attribute(tag, Ns::W, "styleId");
            if (!id) {
                if (auto skipped = reader.skip(tag); !skipped) return fail(skipped.error());
                continue;
            }
            Style s;
            s.type = style_type(reader.attribute(tag, Ns::W, "type"));
            s.id = std::move(*id);
            const auto is_default = reader.attribute(tag, Ns::W, "default");
            s.is_default = is_default && detail::on_off(is_default);
            out.push_back(std::move(s));
            if (tag.kind == EventKind::StartTag) {
                style = &out.back();
                style_depth = reader.depth();
            }
            continue;
        }
        if (style == nullptr || n.ns != Ns::W || reader.depth() != style_depth + (tag.kind == EventKind::StartTag)) {
            if (auto skipped = reader.skip(tag); !skipped) return fail(skipped.error());
            continue;
        }
        Result<void, XmlError> read;
        if (n.local == "name") style->name = val();
        else if (n.local == "basedOn") style->based_on = val();
        else if (n.local == "next") style->next = val();
        else if (n.local == "pPr" && tag.kind == EventKind::StartTag) read = properties.paragraph_properties(style->paragraph);
        else if (n.local == "rPr" && tag.kind == EventKind::StartTag) read = properties.run_properties(style->run);
        else read = reader.skip(tag);
        if (!read) return fail(read.error());
    }
    // A style's paragraph properties end no section.
    for (Style& s : out) s.paragraph.section.reset();
    package.styles = std::move(out);
}

void PackageReader::read_numbering(WordPackage& package) const {
    const auto numbering_part = related_part(package, "numbering");
    if (!numbering_part) return;
    const std::string& name = *numbering_part;
    const auto xml = part(name);
    if (!xml) return;

    Numbering out;
    NsReader reader(*xml);
    const auto fail = [&](const XmlError& error) {
        log::warn(kLogTarget, "part de numeração ilegível; listas sem definições",
                  {{"part", name}, {"erro", error.message()}});
    };
    const auto integer = [&](const Event& tag, std::string_view attribute) {
        const auto value = reader.attribute(tag, Ns::W, attribute);
        return value ? detail::parse_integer(*value) : std::nullopt;
    };
    AbstractNumbering* abstract = nullptr;
    NumberingLevel* level = nullptr;
    NumberingInstance* instance = nullptr;
    std::size_t abstract_depth = 0, level_depth = 0, instance_depth = 0;
    std::size_t skip_depth = 0;  // inside a change record or override: read nothing
    for (;;) {
        auto event = reader.next();
        if (!event) return fail(event.error());
        if (event->kind == EventKind::EndOfInput) break;
        const std::size_t depth = reader.depth();
        if (event->kind == EventKind::EndTag) {
            if (skip_depth != 0 && depth < skip_depth) skip_depth = 0;
            if (level != nullptr && depth < level_depth) level = nullptr;
            if (abstract != nullptr && depth < abstract_depth) abstract = nullptr;
            if (instance != nullptr && depth < instance_depth) instance = nullptr;
            continue;
        }
        if (skip_depth != 0) continue;
        if (event->kind != EventKind::StartTag && event->kind != EventKind::EmptyTag) continue;
        const Event& tag = *event;
        const Name n = reader.name(tag);
        if (n.ns != Ns::W) continue;
        const std::size_t element_depth = tag.kind == EventKind::StartTag ? depth : depth + 1;
        const auto val = [&] { return reader.attribute(tag, Ns::W, "val"); };
        if (n.local == "abstractNum") {
            const auto id = integer(tag, "abstractNumId");
            if (!id) continue;
            out.abstract_numberings.push_back({*id, {}});
            // A self-closing element has no children and no end tag to close it.
            abstract = tag.kind == EventKind::StartTag ? &out.abstract_numberings.back() : nullptr;
            abstract_depth = element_depth;
        } else if (n.local == "num" && abstract == nullptr) {
            const auto id = integer(tag, "numId");
            if (!id) continue;
            out.instances.push_back({*id, 0});
            instance = tag.kind == EventKind::StartTag ? &out.instances.back() : nullptr;
            instance_depth = element_depth;
        } else if (n.local == "rPr" && level != nullptr && tag.kind == EventKind::StartTag) {
            // The label's run properties: a bullet drawn from Symbol or Wingdings needs its font.
            detail::StoryReader properties(reader, [](std::string_view) { return std::string(); });
            if (auto read = properties.run_properties(level->run_properties); !read) return fail(read.error());
        } else if (n.local == "lvlOverride" || n.local == "pPrChange" || n.local == "rPr" ||
                   n.local == "numPicBullet") {
            if (tag.kind == EventKind::StartTag) skip_depth = depth;
        } else if (instance != nullptr && n.local == "abstractNumId") {
            instance->abstract_id = detail::parse_integer(val().value_or("")).value_or(0);
        } else if (abstract != nullptr && n.local == "lvl") {
            NumberingLevel l;
            l.level = integer(tag, "ilvl").value_or(0);
            abstract->levels.push_back(l);
            level = tag.kind == EventKind::StartTag ? &abstract->levels.back() : nullptr;
            level_depth = element_depth;
        } else if (level != nullptr) {
            if (n.local == "start") level->start = detail::parse_integer(val().value_or(""));
            else if (n.local == "numFmt") level->format = val();
            else if (n.local == "lvlText") level->text = val();
            else if (n.local == "lvlJc") level->justification = val();
            else if (n.local == "lvlRestart") level->restart = detail::parse_integer(val().value_or(""));
            else if (n.local == "pStyle") level->paragraph_style = val();
            else if (n.local == "suff") {
                const auto suffix = val();
                level->suffix = suffix == "space"     ? LevelSuffix::Space
                                : suffix == "nothing" ? LevelSuffix::Nothing
                                                      : LevelSuffix::Tab;
            } else if (n.local == "ind") {
                Indentation ind;
                ind.start = integer(tag, "start");
                if (!ind.start) ind.start = integer(tag, "left");
                ind.end = integer(tag, "end");
                if (!ind.end) ind.end = integer(tag, "right");
                ind.hanging = integer(tag, "hanging");
                if (!ind.hanging) ind.first_line = integer(tag, "firstLine");
                level->indentation = ind;
            }
        }
    }
    package.numbering = std::move(out);
}

void PackageReader::read_headers_footers(WordPackage& package) const {
    if (!package.body.section) return;
    std::map<std::string, const Relationship*, std::less<>> by_id;
    for (const Relationship& r : package.main_relationships) by_id.emplace(r.id, &r);

    const auto read_slot = [&](const std::vector<HeaderFooterReference>& references, bool header,
                               std::array<std::optional<HeaderFooter>, 3>& slots) {
        for (const HeaderFooterReference& reference : references) {
            auto& slot = slots[static_cast<std::size_t>(reference.type)];
            if (slot) continue;  // the first reference of each kind counts
            const auto found = by_id.find(reference.rel_id);
            if (found == by_id.end() || found->second->mode == TargetMode::External) continue;
            const std::string name = resolve_target(package.main_part, found->second->target);
            const auto xml = part(name);
            if (!xml) {
                log::warn(kLogTarget, "cabeçalho/rodapé referenciado ausente do pacote", {{"part", name}});
                continue;
            }
            auto story = read_story(*xml, header ? "hdr" : "ftr", name, false);
            if (!story) {
                log::warn(kLogTarget, "cabeçalho/rodapé ilegível; ignorado",
                          {{"part", name}, {"erro", story.error().message()}});
                continue;
            }
            package.skipped_nested += story->skipped;
            slot = HeaderFooter{name, std::move(story->blocks)};
        }
    };
    read_slot(package.body.section->headers, true, package.headers);
    read_slot(package.body.section->footers, false, package.footers);
    // A kind the last section does not name shows the nearest earlier section's part (files
    // written by LibreOffice name their headers in the first section only).
    for (auto child = package.body.children.rbegin(); child != package.body.children.rend(); ++child) {
        const auto* paragraph = std::get_if<Paragraph>(&child->value);
        if (paragraph == nullptr || !paragraph->properties.section) continue;
        read_slot(paragraph->properties.section->headers, true, package.headers);
        read_slot(paragraph->properties.section->footers, false, package.footers);
    }
}

Result<WordPackage, ReadError> PackageReader::read() {
    auto archive = zip::Archive::open_view(bytes_);
    if (!archive) return std::unexpected(ReadError(ReadError::Kind::NotAPackage, archive.error().message()));
    archive_ = std::move(*archive);

    const auto root_rels_xml = part("_rels/.rels");
    if (!root_rels_xml) return std::unexpected(ReadError(ReadError::Kind::NoMainPart, "_rels/.rels ausente"));
    auto root_rels = parse_relationships(*root_rels_xml);
    if (!root_rels) {
        return std::unexpected(ReadError(ReadError::Kind::NoMainPart,
                                         "_rels/.rels ilegível: " + root_rels.error().message()));
    }
    WordPackage package;
    for (const Relationship& r : *root_rels) {
        if (r.mode == TargetMode::Internal && has_type(r, "officeDocument")) {
            package.main_part = resolve_target("", r.target);
            break;
        }
    }
    if (package.main_part.empty()) {
        return std::unexpected(
            ReadError(ReadError::Kind::NoMainPart, "nenhuma relação officeDocument em _rels/.rels"));
    }
    // A main part that cannot be read is named for what went wrong: missing, damaged, or
    // inflating past the ceiling.
    auto main_bytes = zip::read_zip_entry(*archive_, package.main_part);
    if (!main_bytes) {
        if (main_bytes.error().kind == zip::PackageReadError::Kind::EntryNotFound) {
            return std::unexpected(ReadError(ReadError::Kind::NoMainPart, package.main_part + " ausente do pacote"));
        }
        return std::unexpected(ReadError(ReadError::Kind::NoMainPart, main_bytes.error().message()));
    }
    const std::optional<std::string> main_xml = decode_part(std::move(*main_bytes));
    package.main_relationships = relationships_of(package.main_part);

    auto body = read_story(*main_xml, "document", package.main_part, true);
    if (!body) {
        return std::unexpected(ReadError(ReadError::Kind::MainPartNotWellFormed,
                                         package.main_part + ": " + body.error().message()));
    }
    package.body.children = std::move(body->blocks);
    package.body.section = std::move(body->section);
    package.skipped_nested = body->skipped;

    read_numbering(package);
    read_styles(package);
    read_headers_footers(package);

    if (package.skipped_nested > 0) {
        log::warn(kLogTarget, "tabelas ou controles de conteúdo aninhados demais foram descartados",
                  {{"descartados", package.skipped_nested}});
        fidelity::nested_content_skipped(package.skipped_nested, detail::kMaxBlockNesting);
    }
    return package;
}

}  // namespace

std::string ReadError::message() const {
    switch (kind_) {
        case Kind::NotAPackage: return "o arquivo não é um pacote OOXML: " + detail_;
        case Kind::NoMainPart: return "o pacote não tem part principal de documento: " + detail_;
        case Kind::MainPartNotWellFormed: return "a part principal não é um documento bem-formado: " + detail_;
    }
    return detail_;
}

std::vector<Relationship> WordPackage::hyperlink_relationships() const {
    std::vector<Relationship> out;
    for (const Relationship& r : main_relationships) {
        if (has_type(r, "hyperlink")) out.push_back(r);
    }
    return out;
}

std::string resolve_target(std::string_view source_part, std::string_view target) {
    // %XX escapes of the URI.
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if (target[i] == '%' && i + 2 < target.size() && hex(target[i + 1]) >= 0 && hex(target[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(target[i + 1]) * 16 + hex(target[i + 2]));
            i += 2;
        } else {
            decoded += target[i];
        }
    }
    std::string path;
    if (decoded.starts_with('/')) {
        path = decoded;
    } else {
        const std::size_t slash = source_part.rfind('/');
        path = (slash == std::string_view::npos ? std::string() : std::string(source_part.substr(0, slash + 1))) + decoded;
    }
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& segment : segments) {
        if (!out.empty()) out += '/';
        out += segment;
    }
    return out;
}

Result<WordPackage, ReadError> read_package(std::string_view bytes) { return PackageReader(bytes).read(); }

}  // namespace ondrel::docs::wml
