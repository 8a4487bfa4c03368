// Source media names; see source_media_names.hpp.
#include "docs/passes/source_media_names.hpp"

#include <algorithm>
#include <optional>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs::passes {
namespace {

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Whether an entry other than `own` is named `name` with other bytes than `own`'s.
Result<bool, zip::ZipError> taken_by_other_bytes(EntryList& list, std::size_t own, std::string_view name) {
    for (std::size_t j = 0; j < list.size(); ++j) {
        if (j == own || list.name(j) != name) continue;
        auto theirs = list.content(j);
        if (!theirs) return std::unexpected(theirs.error());
        auto mine = list.content(own);
        if (!mine) return std::unexpected(mine.error());
        if (**theirs != **mine) return true;
    }
    return false;
}

std::optional<std::size_t> other_named(const EntryList& list, std::size_t own, std::string_view name) {
    for (std::size_t j = 0; j < list.size(); ++j) {
        if (j != own && list.name(j) == name) return j;
    }
    return std::nullopt;
}

}  // namespace

Result<std::string, std::string> restore_source_media_names(std::string_view package,
                                                            const std::vector<writer::ImageMediaEntry>& records) {
    if (records.empty()) return std::string(package);
    auto patched = patch_package(package, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        std::vector<std::string> extensions;
        bool changed = false;
        for (const writer::ImageMediaEntry& record : records) {
            std::optional<std::size_t> at;
            std::string stem;
            for (std::string_view prefix : {"", "header", "footer"}) {
                stem = std::string(prefix) + record.rel_id;
                if ((at = list.find("word/media/" + stem + ".png"))) break;
            }
            if (!at) continue;
            const std::string old_target = "Target=\"media/" + stem + ".png\"";
            bool cited = false;
            for (std::size_t j = 0; j < list.size() && !cited; ++j) {
                if (!list.name(j).ends_with(".rels")) continue;
                auto rels = list.content(j);
                if (!rels) return std::unexpected(rels.error());
                cited = text::to_utf8_lossy(**rels).find(old_target) != std::string::npos;
            }
            if (!cited) continue;
            const auto dot = record.media_path.rfind('.');
            if (dot == std::string::npos) continue;
            const std::string extension = text::ascii_lower(record.media_path.substr(dot + 1));
            const std::string fallback = "word/media/" + stem + "." + extension;

            std::optional<std::string> name;
            for (const std::string& candidate : {record.media_path, fallback}) {
                auto taken = taken_by_other_bytes(list, *at, candidate);
                if (!taken) return std::unexpected(taken.error());
                if (!*taken) {
                    name = candidate;
                    break;
                }
            }
            if (!name || *name == list.name(*at)) continue;
            if (other_named(list, *at, *name)) {
                list.remove(*at);
            } else {
                list.rename(*at, *name);
            }
            std::string new_target(*name);
            while (std::string_view(new_target).starts_with("word/")) new_target.erase(0, 5);
            new_target = "Target=\"" + new_target + "\"";
            for (std::size_t j = 0; j < list.size(); ++j) {
                if (!list.name(j).ends_with(".rels")) continue;
                auto rels = list.content(j);
                if (!rels) return std::unexpected(rels.error());
                std::string text = text::to_utf8_lossy(**rels);
                if (text.find(old_target) == std::string::npos) continue;
                list.replace(j, replace_all(std::move(text), old_target, new_target));
            }
            if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
                extensions.push_back(extension);
            }
            changed = true;
        }
        if (!changed) return false;
        for (std::size_t j = 0; j < list.size(); ++j) {
            if (list.name(j) != "[Content_Types].xml") continue;
            auto types = list.content(j);
            if (!types) return std::unexpected(types.error());
            list.replace(j, ensure_image_content_type_defaults(text::to_utf8_lossy(**types), extensions));
        }
        log::info("ondrel_docs::api", "BUG-325: entries de media renomeadas para o nome de origem (bytes já vinham byte-a-byte do writer)",
                  {{"imagens", static_cast<std::uint64_t>(records.size())}});
        return true;
    });
    if (!patched) return std::unexpected(patched.error().message());
    return std::move(*patched);
}

}  // namespace ondrel::docs::passes
