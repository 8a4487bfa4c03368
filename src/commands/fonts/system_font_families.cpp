#include "src/commands/fonts/system_font_families.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <unordered_set>

#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::app {

std::vector<std::string> tidy_family_names(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> kept;  // (lower-cased, as listed)
    std::unordered_set<std::string> seen;
    for (const std::string& name : names) {
        if (!text::is_valid_utf8(name) || text::trim(name).empty()) continue;
        std::string lower = text::to_lower(name);
        if (!seen.insert(lower).second) continue;
        kept.emplace_back(std::move(lower), name);
    }
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    out.reserve(kept.size());
    for (auto& [lower, name] : kept) out.push_back(std::move(name));
    return out;
}

std::vector<std::string> read_installed_family_names() {
    std::vector<std::string> names;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return names;
    FcPattern* query = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(config, query, objects);
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr) {
            names.emplace_back(reinterpret_cast<const char*>(family));
        }
    }
    if (set != nullptr) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(query);
    FcConfigDestroy(config);
    return names;
}

const std::vector<std::string>& system_font_families() {
    static const std::vector<std::string> families = tidy_family_names(read_installed_family_names());
    return families;
}

}  // namespace ondrel::app
