#include "docs/api/embedded_fonts.hpp"

#include "core/fs/file_robustness.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/font_embed/font_embed.hpp"
#include "docs/fonts/font_table.hpp"

namespace ondrel::docs::api {
namespace {

std::string extension_of(std::string_view target) {
    const std::size_t slash = target.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? target : target.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return "fntdata";
    return std::string(name.substr(dot + 1));
}

EmbedFonts flags_of(const zip::Archive& archive) {
    auto settings = zip::read_zip_entry(archive, "word/settings.xml");
    if (!settings) return {};
    const std::string text = text::to_utf8_lossy(*settings);
    return {font_embed::settings_flag_on(text, "<w:embedTrueTypeFonts"), font_embed::settings_flag_on(text, "<w:saveSubsetFonts")};
}

}  // namespace

std::string_view embedded_font_format_name(EmbeddedFontFormat format) {
    switch (format) {
        case EmbeddedFontFormat::Ttf: return "ttf";
        case EmbeddedFontFormat::Otf: return "otf";
        case EmbeddedFontFormat::Odttf: return "odttf";
    }
    return "ttf";
}

Result<std::vector<EmbeddedFont>, std::string> read_docx_embedded_fonts(const std::filesystem::path& path) {
    const auto failure = [&](const std::string& cause) {
        return std::unexpected("abrir .docx " + fs::display_path(path) + ": " + cause);
    };
    if (auto size = fs::check_file_size_limit(path, kOpenSizeLimit); !size) return failure(size.error().message());
    auto package = zip::open_package_file(path);
    if (!package) return failure(package.error().message());
    auto table = zip::read_zip_entry(*package, "word/fontTable.xml");
    if (!table) return std::vector<EmbeddedFont>{};
    auto rels = zip::read_zip_entry(*package, "word/_rels/fontTable.xml.rels");
    const auto targets = rels ? fonts::font_table_relationships(*rels) : std::map<std::string, std::string>{};

    std::vector<EmbeddedFont> out;
    for (fonts::FontTableEmbed& embed : fonts::parse_font_table(*table)) {
        const auto target = targets.find(embed.r_id);
        if (target == targets.end()) continue;
        auto bytes = zip::read_zip_entry(*package, fonts::font_part_path(target->second));
        if (!bytes) continue;
        EmbeddedFont font{.name = std::move(embed.font_name), .variant = std::move(embed.style), .format = {}, .data = {}};
        switch (fonts::font_format_from_extension(extension_of(target->second))) {
            case fonts::FontFormat::TrueType:
                font.format = EmbeddedFontFormat::Ttf;
                font.data = std::move(*bytes);
                break;
            case fonts::FontFormat::OpenType:
                font.format = EmbeddedFontFormat::Otf;
                font.data = std::move(*bytes);
                break;
            case fonts::FontFormat::Other: {
                auto restored = embed.font_key ? fonts::deobfuscate_embedded_font(*bytes, *embed.font_key) : std::nullopt;
                if (!restored) continue;  // still obfuscated: no use to the front end
                font.format = restored->starts_with("OTTO") ? EmbeddedFontFormat::Otf : EmbeddedFontFormat::Ttf;
                font.data = std::move(*restored);
                break;
            }
        }
        out.push_back(std::move(font));
    }
    return out;
}

EmbedFonts read_embed_fonts_flags(std::string_view package) {
    auto archive = zip::open_package(std::make_shared<const std::string>(package));
    return archive ? flags_of(*archive) : EmbedFonts{};
}

EmbedFonts read_embed_fonts_flags_of_file(const std::filesystem::path& path) {
    if (auto size = fs::check_file_size_limit(path, kOpenSizeLimit); !size) return {};
    auto archive = zip::open_package_file(path);
    return archive ? flags_of(*archive) : EmbedFonts{};
}

}  // namespace ondrel::docs::api
