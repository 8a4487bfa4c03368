#include "sheets/xml_postprocess/repack.hpp"

#include "core/time/civil.hpp"
#include "core/zip/writer.hpp"

namespace ondrel::sheets::xml_postprocess {

std::optional<std::string> repack_with_renames(const zip::Archive& package,
                                               const std::unordered_map<std::string, std::string>& renames,
                                               const std::optional<std::string>& content_types) {
    // Only the rewritten content-types entry gets a new time; the copies keep their own.
    zip::Writer out(time::UtcTime{315'532'800, 0});
    const auto entries = package.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        if (content_types && name == "[Content_Types].xml") {
            if (!out.add(name, *content_types)) return std::nullopt;
            continue;
        }
        const auto renamed = renames.find(name);
        if (!out.add_raw(package, i, renamed == renames.end() ? name : renamed->second)) return std::nullopt;
    }
    auto bytes = out.finish();
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace ondrel::sheets::xml_postprocess
