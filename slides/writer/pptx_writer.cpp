#include "slides/writer/pptx_writer.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/api/shape_utils.hpp"
#include "slides/writer/bullet_pictures.hpp"
#include "slides/writer/comment_parts.hpp"
#include "slides/writer/ink_parts.hpp"
#include "slides/writer/master_parts.hpp"
#include "slides/writer/package_parts.hpp"
#include "slides/writer/package_texts.hpp"
#include "slides/writer/slide_part.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view writer_log_target = "ondrel_slides::writer";
constexpr std::string_view tag_prefix = "__tag:";
constexpr std::string_view image_prefix = "__img:";
constexpr std::string_view pptx_office_rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct PreparedSlide {
    SlideMediaLists lists;
    std::vector<std::pair<std::string, std::size_t>> tags;  // tag id, tag number
    std::uint64_t first_free = 2;
};

// The `__tag:` ids of the p:tags elements of a text, in order.
void collect_tag_ids(std::string_view text, std::vector<std::string>& ids) {
    for (auto at = find_tag(text, "<p:tags", 0); at; at = find_tag(text, "<p:tags", *at + 1)) {
        const std::size_t end = tag_end_outside_quotes(text, *at);
        const auto value = decoded_attr_value(text.substr(*at, end - *at), "r:id");
        if (value && value->starts_with(tag_prefix) && value->size() > tag_prefix.size()) {
            ids.push_back(value->substr(tag_prefix.size()));
        }
    }
}

void collect_shape_tag_ids(const std::vector<Shape>& shapes, std::vector<std::string>& ids) {
    for (const Shape& shape : shapes) {
        if (const auto* image = std::get_if<Shape::Image>(&shape.value)) {
            if (image->cust_data_xml) collect_tag_ids(*image->cust_data_xml, ids);
        } else if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
            collect_shape_tag_ids(group->children, ids);
        }
    }
}

std::string bullet_extension(std::string_view bytes) { return std::string(image_extension(bytes)); }

PreparedSlide prepare_slide(const Slide& slide, const SaveBytesLookup& lookup, std::vector<std::string>& tag_parts,
                            MediaRegistry& media, std::vector<ChartPackagePart>& charts) {
    PreparedSlide prepared;
    std::vector<std::string> tag_ids;
    if (slide.csld_cust_data_xml) collect_tag_ids(*slide.csld_cust_data_xml, tag_ids);
    collect_shape_tag_ids(slide.shapes, tag_ids);
    for (const std::string& id : tag_ids) {
        auto bytes = lookup(id);
        if (!bytes) {
            log::warn(writer_log_target, "write_pptx: bytes da part de tags não encontrados — o <p:tags> sai", {{"tag_id", id}});
            continue;
        }
        tag_parts.push_back(std::move(*bytes));
        prepared.tags.emplace_back(id, tag_parts.size());
    }
    collect_shape_media(slide.shapes, lookup, prepared.lists, media, charts);
    std::vector<std::string> bullets;
    collect_bullet_picture_ids(slide.shapes, bullets);
    for (const std::string& id : bullets) {
        auto bytes = lookup(id);
        if (!bytes) {
            log::warn(writer_log_target, "write_pptx: bytes do marcador de imagem não encontrados — o marcador sai",
                      {{"image_id", id}});
            continue;
        }
        const std::string extension = bullet_extension(*bytes);
        std::string part = media.register_picture(std::move(*bytes), extension);
        prepared.lists.images.push_back(ImageRel{.rid = {}, .target = "../" + part.substr(4), .svg_rid = {},
                                                 .svg_target = {}, .lookup_key = std::string(image_prefix) + id,
                                                 .image_id = {}});
    }
    std::uint64_t counter = 2;
    const auto next = [&counter] { return fmt::format("rId{}", counter++); };
    for (ImageRel& image : prepared.lists.images) {
        image.rid = next();
        if (image.svg_rid) image.svg_rid = next();
    }
    for (ChartRel& chart : prepared.lists.charts) chart.rid = next();
    for (MediaRel& rel : prepared.lists.media) {
        rel.rid = next();
        rel.media_rid = next();
    }
    prepared.first_free = counter + (slide.notes ? 1 : 0);
    return prepared;
}

// Each element found by `find` handled by `edit`: it returns the element to write, or nothing to
// leave it out.
template <class Edit>
std::string rewrite_elements(std::string_view xml, const std::vector<std::pair<std::size_t, std::size_t>>& elements,
                             Edit edit) {
    std::string out;
    std::size_t copied = 0;
    for (const auto& [start, end] : elements) {
        out.append(xml.substr(copied, start - copied));
        if (auto kept = edit(xml.substr(start, end - start))) out += *kept;
        copied = end;
    }
    out.append(xml.substr(copied));
    return out;
}

// The element with the value of its `attribute` replaced through `map`, which gives nothing to
// drop the element; one without the attribute is dropped.
template <class Map>
std::optional<std::string> remap_attribute(std::string_view element, std::string_view attribute, Map map) {
    const std::size_t name = element.find(attribute);
    if (name == std::string_view::npos) return std::nullopt;
    const std::size_t value_start = name + attribute.size();
    const std::size_t value_end = element.find('"', value_start);
    if (value_end == std::string_view::npos) return std::nullopt;
    const std::string_view value = element.substr(value_start, value_end - value_start);
    auto replacement = map(value);
    if (!replacement) return std::nullopt;
    std::string out(element);
    out.replace(value_start, value.size(), *replacement);
    return out;
}

std::string resolve_bullet_markers(std::string_view xml, const std::vector<ImageRel>& images) {
    return rewrite_elements(xml, find_bu_blip_elements(xml), [&](std::string_view element) {
        return remap_attribute(element, " r:embed=\"", [&](std::string_view value) -> std::optional<std::string> {
            if (!value.starts_with(image_prefix)) return std::string(value);
            const auto found = std::find_if(images.begin(), images.end(), [&](const ImageRel& r) { return r.lookup_key == value; });
            if (found == images.end()) return std::nullopt;
            return found->rid;
        });
    });
}

std::vector<std::pair<std::size_t, std::size_t>> tags_elements(std::string_view xml) {
    std::vector<std::pair<std::size_t, std::size_t>> elements;
    for (auto at = find_tag(xml, "<p:tags", 0); at; at = find_tag(xml, "<p:tags", *at + 1)) {
        const std::size_t tag_end = tag_end_outside_quotes(xml, *at);
        if (tag_end >= xml.size()) break;
        std::size_t end = tag_end + 1;
        if (xml[tag_end - 1] != '/') {
            const std::size_t close = xml.find("</p:tags>", tag_end);
            if (close == std::string_view::npos) break;
            end = close + 9;
        }
        elements.emplace_back(*at, end);
        at = end - 1;
    }
    return elements;
}

// The slide's tag markers pointed at "rIdTag{k}", each entry taken once in document order; `used`
// tells which entries the text names afterwards.
std::string resolve_tag_markers(std::string_view xml, const std::vector<std::pair<std::string, std::size_t>>& tags,
                                std::vector<bool>& used) {
    std::map<std::string, std::deque<std::size_t>, std::less<>> unused;
    for (std::size_t k = 0; k < tags.size(); ++k) unused[tags[k].first].push_back(k);
    return rewrite_elements(xml, tags_elements(xml), [&](std::string_view element) {
        return remap_attribute(element, " r:id=\"", [&](std::string_view value) -> std::optional<std::string> {
            if (!value.starts_with(tag_prefix)) return std::string(value);
            const auto found = unused.find(value.substr(tag_prefix.size()));
            if (found == unused.end() || found->second.empty()) return std::nullopt;
            const std::size_t k = found->second.front();
            found->second.pop_front();
            used[k] = true;
            return fmt::format("rIdTag{}", k + 1);
        });
    });
}

bool is_compressed_media(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    static constexpr std::string_view packed[] = {"png", "jpg", "jpeg", "gif", "webp", "mp4", "m4a", "mp3"};
    const std::string extension = text::ascii_lower(name.substr(dot + 1));
    return std::find(std::begin(packed), std::end(packed), extension) != std::end(packed);
}

// The archive being written. The first refused entry ends the package: later entries are not
// added and finish() returns that refusal.
class PackageOut {
public:
    explicit PackageOut(const time::Clock& clock) : zip_(clock) {}

    void add(std::string_view name, std::string_view bytes) {
        if (error_) return;
        const zip::EntryOptions options = is_compressed_media(name)
                                              ? zip::EntryOptions{.method = zip::Method::Stored, .level = 6}
                                              : zip::EntryOptions{};
        if (auto added = write_package_entry(zip_, options, name, bytes); !added) error_ = std::move(added.error());
    }
    bool contains(std::string_view name) const { return zip_.contains(name); }
    void reserve(std::size_t bytes) { zip_.reserve(bytes); }
    Result<std::string, PptxWriteError> finish() {
        if (error_) return std::unexpected(std::move(*error_));
        auto bytes = zip_.finish();
        if (!bytes) return std::unexpected(PptxWriteError{PptxWriteError::Zip{"finish", bytes.error().message()}});
        return std::move(*bytes);
    }

private:
    zip::Writer zip_;
    std::optional<PptxWriteError> error_;
};

}  // namespace

// A template's part or medium the package may hold: a safe name in the folders of a master set,
// where none of the parts the writer makes itself can stand.
bool is_safe_template_name(std::string_view name, bool medium) {
    static constexpr std::string_view part_folders[] = {"ppt/slideMasters/", "ppt/slideLayouts/", "ppt/theme/"};
    const bool in_folder = medium ? name.starts_with("ppt/media/")
                                  : std::any_of(std::begin(part_folders), std::end(part_folders),
                                                [&](std::string_view folder) { return name.starts_with(folder); });
    return in_folder && is_safe_part_path(name);
}

std::string template_content_type_entries(const TemplatePackage& package, std::string_view content_types) {
    std::string overrides;
    for (const auto& [name, bytes] : package.parts) {
        if (name.find("/_rels/") != std::string::npos) continue;
        if (content_types.find(fmt::format("PartName=\"/{}\"", name)) != std::string_view::npos) continue;
        std::string_view type;
        if (name.starts_with("ppt/slideMasters/")) {
            type = "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml";
        } else if (name.starts_with("ppt/slideLayouts/")) {
            type = "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
        } else if (name.starts_with("ppt/theme/")) {
            type = "application/vnd.openxmlformats-officedocument.theme+xml";
        } else {
            continue;
        }
        fmt::format_to(std::back_inserter(overrides), R"(<Override PartName="/{}" ContentType="{}"/>)", name, type);
    }
    std::string defaults;
    std::set<std::string, std::less<>> seen;
    const std::string lower_types = text::ascii_lower(content_types);
    for (const auto& [name, id] : package.media) {
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string extension = text::ascii_lower(std::string_view(name).substr(dot + 1));
        if (!seen.insert(extension).second) continue;
        if (lower_types.find(fmt::format("extension=\"{}\"", extension)) != std::string::npos) continue;
        fmt::format_to(std::back_inserter(defaults), R"(<Default Extension="{}" ContentType="{}"/>)", extension,
                       content_type_for_extension(extension));
    }
    return defaults + overrides;
}

namespace {

// Content indexes of the files saves read, newest last; a few files are edited at a time.
constexpr std::size_t kept_index_limit = 8;
std::mutex kept_indexes_mutex;
std::deque<std::pair<std::string, std::map<std::string, std::string>>> kept_indexes;

void forget_content_index(const std::string& key) {
    const std::lock_guard lock(kept_indexes_mutex);
    std::erase_if(kept_indexes, [&](const auto& kept) { return kept.first == key; });
}

std::optional<std::map<std::string, std::string>> kept_content_index(const std::string& key) {
    const std::lock_guard lock(kept_indexes_mutex);
    for (const auto& [kept_key, index] : kept_indexes) {
        if (kept_key == key) return index;
    }
    return std::nullopt;
}

void keep_content_index(const std::string& key, const std::map<std::string, std::string>& index) {
    forget_content_index(key);
    const std::lock_guard lock(kept_indexes_mutex);
    kept_indexes.emplace_back(key, index);
    if (kept_indexes.size() > kept_index_limit) kept_indexes.pop_front();
}

}  // namespace

std::optional<std::string> content_index_key(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return path.string() + '\n' + std::to_string(size) + '\n' +
           std::to_string(modified.time_since_epoch().count());
}

std::optional<std::string> lookup_save_bytes(ImageStores& stores, SaveSource& source, std::string_view id) {
    if (auto cache = stores.cache().lock()) {
        for (const std::string_view key : {std::string_view(source.path), std::string_view()}) {
            if (const std::string* bytes = (*cache)->get(ImageKey{std::string(key), std::string(id)})) return *bytes;
        }
    }
    if (auto pinned = stores.get_pinned(source.path, id)) return pinned;
    if (!source.opened) return std::nullopt;
    if (!source.index) {
        if (auto opened = zip::Archive::open(source.opened)) source.archive = std::move(*opened);
        if (source.index_key) source.index = kept_content_index(*source.index_key);
        source.index_kept = source.index.has_value();
        if (!source.index) {
            source.index.emplace();
            if (const auto& archive = source.archive) {
                for (const zip::Entry& entry : archive->entries()) {
                    const std::string lower = text::ascii_lower(entry.name);
                    if (lower.ends_with('/') || lower.ends_with('\\') || lower.ends_with(".xml") || lower.ends_with(".rels")) continue;
                    auto bytes = zip::read_zip_entry(*archive, entry.name);
                    if (bytes) source.index->emplace(short_sha256_hex(*bytes), entry.name);
                }
                if (source.index_key) keep_content_index(*source.index_key, *source.index);
            }
        }
    }
    const auto found = source.index->find(std::string(id));
    if (found != source.index->end() && source.archive) {
        auto bytes = zip::read_zip_entry(*source.archive, found->second);
        if (!bytes) return std::nullopt;
        if (!source.index_kept || short_sha256_hex(*bytes) == id) return std::move(*bytes);
    }
    if (!source.index_kept) return std::nullopt;
    // A kept index that misses or misleads: the file was rewritten within the clock's resolution
    // with its size unchanged. It is indexed again.
    forget_content_index(*source.index_key);
    source.index.reset();
    source.index_kept = false;
    source.index_key.reset();
    return lookup_save_bytes(stores, source, id);
}

SaveBytesLookup save_bytes_lookup(ImageStores& stores, SaveSource& source) {
    return [&stores, &source](std::string_view id) { return lookup_save_bytes(stores, source, id); };
}

std::string resolve_slide_layout_name(std::string_view layout_id, const std::vector<std::string>& layout_names) {
    const std::string_view id = text::trim(layout_id);
    if (!id.empty() && std::find(layout_names.begin(), layout_names.end(), id) != layout_names.end()) return std::string(id);
    return layout_names.empty() ? "slideLayout1" : layout_names.front();
}

Result<std::string, PptxWriteError> write_pptx(const Presentation& presentation, const SaveBytesLookup& lookup,
                                               const time::Clock& clock) {
    PackageOut out(clock);
    const std::vector<Slide>& slides = presentation.slides;
    const std::uint64_t slide_count = slides.size();
    const std::optional<TemplatePackage>& template_package = presentation.template_package;

    std::set<std::string, std::less<>> reserved_names;
    if (template_package) {
        for (const auto& [name, bytes] : template_package->parts) reserved_names.insert(name);
        for (const auto& [name, id] : template_package->media) reserved_names.insert(name);
    }
    std::vector<std::string> layout_names;
    if (template_package) layout_names = template_layout_stems(*template_package);
    if (layout_names.empty()) layout_names = collect_layouts_used(slides);

    // Ink pictures have names of their own in the media folder; the registry keeps off them.
    const InkPass ink = run_ink_pass(slides, lookup);
    for (const InkPackagePart& image : ink.images) reserved_names.insert(image.part_name);
    MediaRegistry media(reserved_names);
    std::vector<ChartPackagePart> charts;
    std::vector<std::string> tag_parts;
    std::vector<PreparedSlide> prepared;
    prepared.reserve(slides.size());
    for (const Slide& slide : slides) prepared.push_back(prepare_slide(slide, lookup, tag_parts, media, charts));
    // Media is stored as it is: room for it up front spares copying it on every growth.
    std::size_t stored_bytes = 0;
    for (const MediaPart& part : media.parts()) stored_bytes += part.bytes.size();
    out.reserve(stored_bytes + (std::size_t{1} << 20));

    std::vector<std::uint64_t> notes_numbers;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        if (slides[i].notes) notes_numbers.push_back(i + 1);
    }
    const bool has_notes = !notes_numbers.empty();
    std::vector<std::optional<std::string>> comment_parts;
    for (std::size_t i = 0; i < slides.size(); ++i) comment_parts.push_back(write_modern_comments_part(slides[i], i));
    const std::optional<std::string> authors = write_authors_part(presentation.authors_xml, slides);

    // Content types.
    const std::string main_type = presentation.main_part_content_type.value_or(std::string(presentation_main_content_type));
    std::string content_types = write_content_types_xml({.slide_count = slide_count,
                                                         .media = media.parts(),
                                                         .notes_slide_numbers = notes_numbers,
                                                         .charts = charts,
                                                         .layout_names = layout_names,
                                                         .has_embedded_fonts = presentation.embedded_font_lst_xml.has_value(),
                                                         .main_content_type = main_type});
    if (template_package) {
        insert_before_marker(content_types, "</Types>", template_content_type_entries(*template_package, content_types));
    }
    std::string comment_overrides;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        if (comment_parts[i]) {
            fmt::format_to(std::back_inserter(comment_overrides),
                           R"(<Override PartName="/ppt/comments/modernComment_{}.xml" ContentType="application/vnd.ms-powerpoint.comments+xml"/>)",
                           i + 1);
        }
    }
    for (std::size_t i = 0; i < slides.size(); ++i) {
        if (slides[i].legacy_comments_part_xml) {
            fmt::format_to(std::back_inserter(comment_overrides),
                           R"(<Override PartName="/ppt/comments/comment{}.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.comments+xml"/>)",
                           i + 1);
        }
    }
    if (authors) comment_overrides += R"(<Override PartName="/ppt/authors.xml" ContentType="application/vnd.ms-powerpoint.authors+xml"/>)";
    insert_before_marker(content_types, "</Types>", comment_overrides);
    std::string tag_overrides;
    for (std::size_t k = 1; k <= tag_parts.size(); ++k) {
        fmt::format_to(std::back_inserter(tag_overrides),
                       R"(<Override PartName="/ppt/tags/tag{}.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.tags+xml"/>)",
                       k);
    }
    insert_before_marker(content_types, "</Types>", tag_overrides);
    insert_before_marker(content_types, "</Types>", ink_content_type_overrides(ink));
    out.add("[Content_Types].xml", content_types);
    out.add("_rels/.rels", write_package_rels());

    // Presentation part and its relationships.
    RenumberedFonts fonts;
    if (presentation.embedded_font_lst_xml) {
        fonts = renumber_embedded_font_rids(*presentation.embedded_font_lst_xml, presentation.embedded_font_rels,
                                            slide_count + 3 + (has_notes ? 1 : 0));
    }
    const std::optional<std::string> font_lst =
        presentation.embedded_font_lst_xml ? std::optional(fonts.xml) : std::nullopt;
    out.add("ppt/presentation.xml",
                           write_presentation_xml({.has_notes_master = has_notes,
                                                   .notes_master_rel_number = slide_count + 3,
                                                   .sections = presentation.sections,
                                                   .custom_shows = presentation.custom_shows,
                                                   .slide_count = slide_count,
                                                   .custom_show_list_xml = presentation.custom_show_list_xml,
                                                   .slide_width_emu = presentation.slide_width_emu,
                                                   .slide_height_emu = presentation.slide_height_emu,
                                                   .slide_size_type = presentation.slide_size_type,
                                                   .embedded_font_lst_xml = font_lst,
                                                   .default_text_style_xml = presentation.default_text_style_xml,
                                                   .presentation_root_attrs = presentation.presentation_root_attrs}));
    std::string presentation_rels = write_presentation_rels(slide_count, has_notes, fonts.rels);
    if (authors) {
        insert_before_marker(presentation_rels, "</Relationships>",
                             R"(<Relationship Id="rIdOndrelAuthors" Type="http://schemas.microsoft.com/office/2018/10/relationships/authors" Target="authors.xml"/>)");
        out.add("ppt/authors.xml", *authors);
    }
    out.add("ppt/_rels/presentation.xml.rels", presentation_rels);

    // Slides.
    for (std::size_t i = 0; i < slides.size(); ++i) {
        const Slide& slide = slides[i];
        const PreparedSlide& ready = prepared[i];
        const std::uint64_t n = i + 1;
        SlidePartOutput part = write_slide_part(slide, {ready.lists.images, ready.lists.charts, ready.lists.media},
                                                ready.first_free, slide_count);
        std::string xml = std::move(part.xml);
        if (xml.find(image_prefix) != std::string::npos) xml = resolve_bullet_markers(xml, ready.lists.images);
        std::vector<bool> tags_used(ready.tags.size(), false);
        if (xml.find(tag_prefix) != std::string::npos) xml = resolve_tag_markers(xml, ready.tags, tags_used);
        insert_before_marker(xml, "</p:spTree>", ink.slides[i].blocks);
        out.add(fmt::format("ppt/slides/slide{}.xml", n), xml);

        std::string rels = write_slide_rels({.images = ready.lists.images,
                                             .charts = ready.lists.charts,
                                             .media = ready.lists.media,
                                             .notes_slide_number = slide.notes ? std::optional(n) : std::nullopt,
                                             .layout_name = resolve_slide_layout_name(slide.layout_id, layout_names),
                                             .links = part.hyperlink_rels,
                                             .kept = part.block_rels});
        std::string tag_rels;
        for (std::size_t k = 1; k <= ready.tags.size(); ++k) {
            if (!tags_used[k - 1]) continue;
            write_relationship_element(tag_rels, fmt::format("rIdTag{}", k), fmt::format("{}tags", pptx_office_rel),
                                       fmt::format("../tags/tag{}.xml", ready.tags[k - 1].second), false);
        }
        insert_before_marker(rels, "</Relationships>", tag_rels);
        insert_before_marker(rels, "</Relationships>", ink.slides[i].relationships);
        if (comment_parts[i]) {
            insert_before_marker(rels, "</Relationships>",
                                 fmt::format(R"(<Relationship Id="rIdOndrelComments" Type="http://schemas.microsoft.com/office/2018/10/relationships/comments" Target="../comments/modernComment_{}.xml"/>)", n));
            out.add(fmt::format("ppt/comments/modernComment_{}.xml", n), *comment_parts[i]);
        }
        if (slide.legacy_comments_part_xml) {
            insert_before_marker(rels, "</Relationships>",
                                 fmt::format(R"(<Relationship Id="rIdOndrelLegacyComments" Type="{}comments" Target="../comments/comment{}.xml"/>)", pptx_office_rel, n));
            out.add(fmt::format("ppt/comments/comment{}.xml", n), *slide.legacy_comments_part_xml);
        }
        out.add(fmt::format("ppt/slides/_rels/slide{}.xml.rels", n), rels);
        if (slide.notes) {
            const NotesSlideTexts notes = write_notes_slide(*slide.notes, n, slide_count);
            out.add(fmt::format("ppt/notesSlides/notesSlide{}.xml", n), notes.xml);
            out.add(fmt::format("ppt/notesSlides/_rels/notesSlide{}.xml.rels", n), notes.rels);
        }
    }

    // Master set.
    if (!template_package) {
        const auto display_names = [&presentation] {
            std::map<std::string, std::string, std::less<>> names;
            for (const AvailableLayout& layout : presentation.available_layouts) names[layout.id] = layout.name;
            return names;
        }();
        for (const std::string& layout : layout_names) {
            const auto found = display_names.find(layout);
            out.add(fmt::format("ppt/slideLayouts/{}.xml", layout),
                                   write_default_layout_xml(found != display_names.end() ? found->second : layout));
            out.add(fmt::format("ppt/slideLayouts/_rels/{}.xml.rels", layout), write_layout_rels());
        }
        out.add("ppt/slideMasters/slideMaster1.xml",
                               write_default_slide_master_xml(layout_names, presentation.footer_settings));
        out.add("ppt/slideMasters/_rels/slideMaster1.xml.rels", write_default_master_rels(layout_names));
        out.add("ppt/theme/theme1.xml", default_theme_xml());
    } else {
        const auto skip = [](std::string_view name) {
            log::warn(writer_log_target, "template: nome de part inseguro ou repetido — omitida", {{"part", name}});
        };
        for (const auto& [name, bytes] : template_package->parts) {
            if (!is_safe_template_name(name, false) || out.contains(name)) {
                skip(name);
                continue;
            }
            if (name == "ppt/slideMasters/slideMaster1.xml") {
                out.add(name, insert_master_hf(bytes, presentation.footer_settings));
            } else {
                out.add(name, bytes);
            }
        }
        for (const auto& [name, id] : template_package->media) {
            if (!is_safe_template_name(name, true) || out.contains(name)) {
                skip(name);
                continue;
            }
            auto bytes = lookup(id);
            if (!bytes) {
                log::warn(writer_log_target, "template: mídia do mestre sem bytes — omitida", {{"part", name}});
                continue;
            }
            out.add(name, *bytes);
        }
        if (!out.contains("ppt/theme/theme1.xml")) out.add("ppt/theme/theme1.xml", default_theme_xml());
    }
    if (has_notes) {
        out.add("ppt/notesMasters/notesMaster1.xml", write_notes_master_xml());
        out.add("ppt/notesMasters/_rels/notesMaster1.xml.rels", write_notes_master_rels());
    }
    for (const MediaPart& part : media.parts()) out.add(part.part_name, part.bytes);
    for (std::size_t k = 0; k < tag_parts.size(); ++k) out.add(fmt::format("ppt/tags/tag{}.xml", k + 1), tag_parts[k]);
    for (const InkPackagePart& part : ink.ink_parts) out.add(part.part_name, part.bytes);
    for (const InkPackagePart& part : ink.images) out.add(part.part_name, part.bytes);
    for (const ChartPackagePart& chart : charts) {
        out.add(chart.part_name, chart.xml);
        if (chart.rels_part_name && chart.rels) out.add(*chart.rels_part_name, *chart.rels);
        for (const ChartSidecar& sidecar : chart.sidecars) {
            const std::string name = "ppt/charts/" + sidecar.part_name;
            if (out.contains(name)) continue;
            out.add(name, std::string_view(reinterpret_cast<const char*>(sidecar.bytes.data()), sidecar.bytes.size()));
        }
    }
    return out.finish();
}

}  // namespace ondrel::slides
