#include "slides/api/master_carry.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "slides/api/design_edits.hpp"
#include "slides/api/save_core.hpp"
#include "slides/writer/package_parts.hpp"

namespace ondrel::slides::api {
namespace {

constexpr std::string_view types_entry = "[Content_Types].xml";
constexpr std::string_view presentation_rels_entry = "ppt/_rels/presentation.xml.rels";

// The written content types completed for the carried entries: a Default for every extension the
// text lacks, the origin's Overrides; none when nothing is added.
std::optional<std::string> completed_content_types(std::string_view package, std::string_view origin,
                                                   const MasterOverride& carried) {
    const auto types = read_entry_from_bytes(package, types_entry);
    if (!types || !text::is_valid_utf8(*types)) return std::nullopt;
    std::string text = *types;
    bool changed = false;
    std::string defaults;
    for (const std::string& ext : carried.extensions) {
        if (text.find("Extension=\"" + ext + "\"") != std::string::npos) continue;
        defaults += "<Default Extension=\"" + ext + "\" ContentType=\"" +
                    std::string(content_type_for_extension(ext)) + "\"/>";
    }
    if (!defaults.empty()) {
        const std::size_t types_at = text.find("<Types");
        const std::size_t close = types_at == std::string::npos ? std::string::npos : text.find('>', types_at);
        if (close != std::string::npos) {
            text.insert(close + 1, defaults);
            changed = true;
        }
    }
    if (auto merged = merge_override_content_types(text, override_content_types(origin, carried))) {
        text = std::move(*merged);
        changed = true;
    }
    if (!changed) return std::nullopt;
    return text;
}

}  // namespace

std::shared_ptr<const std::string> swap_template_origin(const Presentation& presentation, ImageStores& stores,
                                                        SaveSource& source, const time::Clock& clock) {
    if (!presentation.template_package) return nullptr;
    const TemplatePackage& package = *presentation.template_package;
    std::vector<std::pair<std::string, std::string>> media;
    for (const auto& [name, id] : package.media) {
        if (auto bytes = lookup_save_bytes(stores, source, id)) media.emplace_back(name, std::move(*bytes));
    }
    std::string synthetic;
    std::string_view base;
    if (source.opened) {
        base = *source.opened;
    } else {
        Presentation empty;
        empty.slide_width_emu = presentation.slide_width_emu;
        empty.slide_height_emu = presentation.slide_height_emu;
        empty.slide_size_type = presentation.slide_size_type;
        empty.template_package = presentation.template_package;
        auto written = write_pptx(empty, save_bytes_lookup(stores, source), clock);
        if (!written) {
            log::warn(save_log_target, "GAP-674: pacote sintético do template falhou",
                      {{"error", written.error().message()}});
            return nullptr;
        }
        synthetic = std::move(*written);
        base = synthetic;
    }
    auto merged = merge_masters_and_layouts(base, package, media, clock);
    if (!merged) {
        log::warn(save_log_target, "GAP-674: não foi possível trocar o template na origem do save",
                  {{"error", merged.error().message()}});
        return nullptr;
    }
    return std::make_shared<const std::string>(std::move(*merged));
}

std::optional<MasterOverride> extract_master_override(const Presentation& presentation, std::string_view origin,
                                                      std::string_view path) {
    auto carried = collect_master_parts(origin);
    if (!carried) {
        log::warn(save_log_target, "save_pptx: falha ao extrair override de masters/layouts — escrevendo sem override",
                  {{"path", path}, {"error", carried.error().message()}});
        return std::nullopt;
    }
    if (carried->empty()) return std::nullopt;
    apply_master_theme_edit(presentation, carried->parts);
    return std::move(*carried);
}

std::string apply_master_override(std::string package, std::shared_ptr<const std::string> origin,
                                  MasterOverride carried, std::string_view path, const UnhealedFallback& fallback,
                                  const time::Clock& clock) {
    if (auto types = completed_content_types(package, *origin, carried)) {
        carried.parts[std::string(types_entry)] = std::move(*types);
    }
    const auto origin_rels = read_entry_from_bytes(*origin, presentation_rels_entry);
    auto applied = apply_part_overrides(package, carried.parts, *origin, clock);
    if (applied) {
        if (!origin_rels) return std::move(*applied);
        auto relinked = relink_template_masters(*applied, *origin_rels, clock);
        if (!relinked) {
            log::warn(save_log_target,
                      "save_pptx: falha ao religar masters do template na presentation — gravando sem a religação (BUG-083)",
                      {{"path", path}, {"error", relinked.error().message()}});
            return std::move(*applied);
        }
        return *relinked ? std::move(**relinked) : std::move(*applied);
    }
    log::warn(save_log_target, "save_pptx: falha ao aplicar override de masters/layouts — escrevendo sem override",
              {{"path", path}, {"error", applied.error().message()}});
    if (!fallback.presentation) return package;
    auto flattened = write_pptx(*fallback.presentation, save_bytes_lookup(*fallback.stores, *fallback.source), clock);
    if (!flattened) return package;
    std::string merged = merge_preserved_pptx_entries(std::move(*flattened), std::move(origin), path, clock);
    record_fidelity_warning("template_nao_preservado",
                            "O master/layout/tema do arquivo original não pôde ser preservado nesta gravação — as "
                            "decorações herdadas foram gravadas dentro de cada slide.");
    return merged;
}

std::string apply_design_edit_to_written(std::string package, const Presentation& presentation,
                                         const time::Clock& clock) {
    std::map<std::string, std::string> parts;
    for (const std::string_view name : {"ppt/theme/theme1.xml", "ppt/slideMasters/slideMaster1.xml"}) {
        if (auto bytes = read_entry_from_bytes(package, name)) parts.emplace(name, std::move(*bytes));
    }
    apply_master_theme_edit(presentation, parts);
    auto applied = apply_part_overrides(package, parts, clock);
    if (!applied) {
        log::warn(save_log_target, "save_pptx: edição de Design não aplicada ao deck novo",
                  {{"error", applied.error().message()}});
        return package;
    }
    return std::move(*applied);
}

}  // namespace ondrel::slides::api
