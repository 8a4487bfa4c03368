// Picture crops, alternative texts and the media of kept drawings; see image_media_passes.hpp.
#include "docs/passes/image_media_passes.hpp"

#include <map>

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/image/picture.hpp"
#include "docs/package/docx_text.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/package/relationship_ids.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/preservation/drawing_scans.hpp"
#include "docs/writer/image_alt_texts.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::string_view kMediaLogTarget = "ondrel_docs::api";
constexpr std::string_view kImageRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// Every story part through `transform`; only the parts whose text it changed are written back.
Result<std::string, std::string> patch_story_parts(std::string_view package,
                                                   const std::function<std::string(std::string_view)>& transform) {
    auto out = patch_zip_entry(package, [](std::string_view name) { return is_story_part(name); },
                               [&](std::string_view text) -> std::optional<std::string> {
                                   std::string changed = transform(text);
                                   if (changed == text) return std::nullopt;
                                   return changed;
                               });
    if (!out) return std::unexpected(out.error().message());
    return std::move(*out);
}

std::optional<std::string> extension_for_mime(std::string_view mime) {
    static const std::map<std::string, std::string, std::less<>> kByMime = {
        {"image/png", "png"},   {"image/jpeg", "jpeg"}, {"image/jpg", "jpeg"},     {"image/gif", "gif"},
        {"image/bmp", "bmp"},   {"image/x-ms-bmp", "bmp"}, {"image/emf", "emf"},   {"image/x-emf", "emf"},
        {"image/wmf", "wmf"},   {"image/x-wmf", "wmf"}, {"image/tiff", "tiff"},    {"image/webp", "webp"},
        {"image/svg+xml", "svg"},
    };
    const auto found = kByMime.find(text::ascii_lower(mime));
    if (found == kByMime.end()) return std::nullopt;
    return found->second;
}

void collect_pictures(const std::vector<Block>& blocks, std::vector<AnchoredPicture>& out) {
    for (const Block& block : blocks) {
        if (const auto* raw = std::get_if<RawXml>(&block.value)) {
            if (!raw->image_ref) continue;
            if (auto id = drawing_image_rel_id(raw->content)) out.push_back({std::move(*id), *raw->image_ref});
        } else if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                for (const TableCell& cell : row.cells) collect_pictures(cell.blocks, out);
            }
        }
    }
}

}  // namespace

std::string apply_image_crops(std::string_view xml, const std::vector<writer::ImageCropEntry>& crops) {
    std::string out(xml);
    for (const writer::ImageCropEntry& record : crops) {
        if (record.crop == ImageCrop{}) continue;
        const auto at = writer::xml_embeds_image(out, record.rel_id);
        if (!at) continue;
        const auto blip_end = out.find('>', *at);
        if (blip_end == std::string::npos) continue;
        std::size_t rect = blip_end + 1;
        while (rect < out.size() && (out[rect] == ' ' || out[rect] == '\t' || out[rect] == '\n' || out[rect] == '\r')) {
            ++rect;
        }
        if (!std::string_view(out).substr(rect).starts_with("<a:srcRect")) continue;
        const auto gt = out.find('>', rect);
        if (gt == std::string::npos || out[gt - 1] != '/') continue;
        out.replace(rect, gt + 1 - rect, src_rect_xml(record.crop));
    }
    return out;
}

Result<std::string, std::string> image_crop_pass(std::string_view package,
                                                 const std::vector<writer::ImageCropEntry>& crops) {
    if (crops.empty()) return std::string(package);
    return patch_story_parts(package, [&](std::string_view text) { return apply_image_crops(text, crops); });
}

Result<std::string, std::string> image_alt_text_pass(std::string_view package,
                                                     const std::vector<writer::ImageAltTextEntry>& alt_texts) {
    if (alt_texts.empty()) return std::string(package);
    const writer::DrawingAltTextRewrite rewrite = [](std::string_view drawing, std::string_view alt, bool decorative) {
        return preservation::reinject_image_alt_text(drawing, std::string(alt), decorative);
    };
    return patch_story_parts(package, [&](std::string_view text) {
        return writer::apply_image_alt_texts(text, alt_texts, rewrite);
    });
}

std::vector<AnchoredPicture> anchored_pictures(const std::vector<Block>& blocks) {
    std::vector<AnchoredPicture> out;
    collect_pictures(blocks, out);
    return out;
}

std::vector<AnchoredPicture> preserved_drawing_image_refs(const std::vector<const Block*>& marker_blocks,
                                                          const std::vector<Block>& blocks) {
    std::vector<AnchoredPicture> out;
    for (const Block* block : marker_blocks) {
        const auto* raw = std::get_if<RawXml>(&block->value);
        if (raw == nullptr || !raw->image_ref) continue;
        if (auto id = drawing_image_rel_id(raw->content)) out.push_back({std::move(*id), *raw->image_ref});
    }
    for (const Block& block : blocks) {
        const std::vector<Run>* runs = nullptr;
        if (const auto* p = std::get_if<Paragraph>(&block.value)) runs = &p->runs;
        if (const auto* h = std::get_if<Heading>(&block.value)) runs = &h->runs;
        if (runs == nullptr) continue;
        for (const Run& run : *runs) {
            if (!run.inline_drawing_xml || !run.inline_image) continue;
            auto id = drawing_image_rel_id(*run.inline_drawing_xml);
            if (!id) continue;
            RawXmlImageRef ref;
            ref.image_id = run.inline_image->image_id;
            ref.mime_type = run.inline_image->mime_type;
            out.push_back({std::move(*id), std::move(ref)});
        }
    }
    return out;
}

Result<std::string, std::string> restore_anchored_image_media(std::string_view package, std::string_view part,
                                                              std::string_view rels_name,
                                                              const std::vector<AnchoredPicture>& pictures,
                                                              std::string_view location,
                                                              const std::optional<std::string>& source_rels) {
    std::uint64_t added_media = 0;
    auto out = patch_package(package, [&](EntryList& entries) -> Result<bool, zip::ZipError> {
        const auto part_at = entries.find(part);
        if (!part_at) return false;
        auto part_bytes = entries.content(*part_at);
        if (!part_bytes) return std::unexpected(part_bytes.error());
        const std::string part_text = text::to_utf8_lossy(**part_bytes);
        std::string rels;
        const auto rels_at = entries.find(rels_name);
        if (rels_at) {
            auto bytes = entries.content(*rels_at);
            if (!bytes) return std::unexpected(bytes.error());
            rels = text::to_utf8_lossy(**bytes);
        } else {
            rels = std::string(kEmptyRelationshipsPart);
        }
        if (rels.find("</Relationships>") == std::string::npos) {
            if (const auto root = rels.find("<Relationships"); root != std::string::npos) {
                if (const auto self = rels.find("/>", root); self != std::string::npos) {
                    rels = rels.substr(0, self) + "></Relationships>" + rels.substr(self + 2);
                }
            }
        }
        std::string added;
        std::vector<std::pair<std::string, std::string>> media;
        std::vector<std::string> extensions;
        const auto entry_bytes = [&](std::string_view name) -> std::optional<std::string> {
            for (const auto& [n, b] : media) {
                if (n == name) return b;
            }
            if (const auto at = entries.find(name)) {
                if (auto bytes = entries.content(*at)) return **bytes;
            }
            return std::nullopt;
        };
        for (const AnchoredPicture& picture : pictures) {
            const std::string quoted = "\"" + picture.rel_id + "\"";
            if (part_text.find("r:embed=" + quoted) == std::string::npos &&
                part_text.find("r:link=" + quoted) == std::string::npos) {
                continue;
            }
            if (rels.find("Id=" + quoted) != std::string::npos || added.find("Id=" + quoted) != std::string::npos) continue;
            const auto bytes = image_cache_find_by_name(picture.image.image_id);
            if (!bytes) {
                log::warn(kMediaLogTarget, "D90: bytes da imagem ancorada ausentes do image_cache; relationship seguiria pendurado",
                          {{"rid", picture.rel_id}, {"image_id", picture.image.image_id}});
                record_fidelity_warning("imagem_ancorada_sem_arquivo",
                                        "Uma imagem posicionada (flutuante) não pôde ser regravada porque os bytes dela não "
                                        "estavam disponíveis; ela pode aparecer quebrada ao reabrir o documento.",
                                        std::string(location));
                continue;
            }
            std::optional<std::string> extension = extension_for_mime(picture.image.mime_type);
            if (!extension) {
                if (const auto sniffed = sniff_image_extension(*bytes)) extension = std::string(*sniffed);
            }
            if (!extension) {
                log::warn(kMediaLogTarget, "D90: formato de imagem ancorada desconhecido; pulando",
                          {{"rid", picture.rel_id}, {"mime", picture.image.mime_type}});
                continue;
            }
            std::string name = "word/media/" + picture.rel_id + "." + *extension;
            if (source_rels) {
                if (const auto target = rel_target_by_id(*source_rels, picture.rel_id);
                    target && target->starts_with("word/media/")) {
                    const auto own = lowercase_extension(*target);
                    const auto existing = entry_bytes(*target);
                    if (own && canonical_image_extension(*own) == canonical_image_extension(*extension) &&
                        (!existing || *existing == *bytes)) {
                        name = *target;
                    }
                }
            }
            if (!entry_bytes(name)) {
                media.emplace_back(name, *bytes);
            }
            if (const auto ext = lowercase_extension(name);
                ext && std::find(extensions.begin(), extensions.end(), *ext) == extensions.end()) {
                extensions.push_back(*ext);
            }
            added += "<Relationship Id=\"" + picture.rel_id + "\" Type=\"" + std::string(kImageRelType) +
                     "\" Target=\"" + name.substr(5) + "\"/>";
        }
        if (added.empty()) return false;
        const auto close = rels.rfind("</Relationships>");
        if (close == std::string::npos) return false;
        rels.insert(close, added);
        entries.upsert(rels_name, std::move(rels));
        if (const auto types = entries.find("[Content_Types].xml")) {
            auto bytes = entries.content(*types);
            if (!bytes) return std::unexpected(bytes.error());
            entries.replace(*types, ensure_image_content_type_defaults(text::to_utf8_lossy(**bytes), extensions));
        }
        added_media = media.size();
        for (auto& [name, bytes] : media) entries.append(std::move(name), std::move(bytes));
        return true;
    });
    if (!out) return std::unexpected(out.error().message());
    if (added_media > 0 || *out != package) {
        log::info(kMediaLogTarget, "D90: media de imagem ancorada reinjetada no pacote (relationship + arquivo + content-type)",
                  {{"imagens", added_media}});
    }
    return std::move(*out);
}

}  // namespace ondrel::docs::passes
