#include "sheets/writer/repack.hpp"

#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"

namespace ondrel::sheets::writer {

std::optional<std::string> repack_with_renames(const zip::Archive& archive,
                                               const std::map<std::string, std::string>& renames,
                                               const std::optional<std::string>& content_types) {
    zip::Writer out(time::system_clock());
    const auto entries = archive.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        if (name == "[Content_Types].xml" && content_types) {
            if (!out.add(name, *content_types)) return std::nullopt;
            continue;
        }
        const auto renamed = renames.find(name);
        if (!out.add_raw(archive, i, renamed == renames.end() ? name : renamed->second)) return std::nullopt;
    }
    auto bytes = out.finish();
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace ondrel::sheets::writer
