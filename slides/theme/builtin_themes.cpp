#include "slides/theme/builtin_themes.hpp"

#include <array>

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "core/time/clock.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"
#include "slides/api/template_layouts.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/writer/default_layouts.hpp"
#include "slides/writer/master_parts.hpp"
#include "slides/writer/pptx_writer.hpp"
#include "slides/writer/package_texts.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {

using namespace serde::dsl;

const serde::Codec& serde_codec(const VariantSpec*) {
    static const auto codec = record<VariantSpec>("VariantSpec")
                                  .field("id", &VariantSpec::id)
                                  .field("dark", &VariantSpec::dark)
                                  .field("colors", &VariantSpec::colors);
    return codec;
}

const serde::Codec& serde_codec(const ThemeSpec*) {
    static const auto codec = record<ThemeSpec>("ThemeSpec")
                                  .field("id", &ThemeSpec::id)
                                  .field("name", &ThemeSpec::name)
                                  .field("variants", &ThemeSpec::variants);
    return codec;
}

namespace {

constexpr std::string_view theme_log_target = "ondrel_slides::api";

// The default theme's colours, so that the built-in theme and a package written without one agree.
constexpr std::string_view builtin_catalogue_json = R"([
{"id":"ondrel-padrao","name":"Padrão","variants":[
 {"id":"claro","dark":false,"colors":{"dk1":"000000","lt1":"FFFFFF","dk2":"44546A","lt2":"E7E6E6",
  "accent1":"5B9BD5","accent2":"ED7D31","accent3":"A5A5A5","accent4":"FFC000","accent5":"4472C4",
  "accent6":"70AD47","hlink":"0563C1","folHlink":"954F72"}}]}
])";

constexpr std::array<std::string_view, 12> colour_slots = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2",
                                                           "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"};

// Twelve columns between margins of 762,000 EMU with gutters of 152,400 (749,300 EMU columns on
// a 16:9 page).
ColumnScheme column_scheme(std::int64_t width, std::int64_t height) {
    constexpr std::int64_t margin = 762000;
    constexpr std::int64_t gutter = 152400;
    return ColumnScheme{width, height, margin, gutter, (width - 2 * margin - 11 * gutter) / 12};
}

std::string_view placeholder_type_attr(DefaultPlaceholderKind kind) {
    switch (kind) {
        case DefaultPlaceholderKind::Title: return "title";
        case DefaultPlaceholderKind::CtrTitle: return "ctrTitle";
        case DefaultPlaceholderKind::SubTitle: return "subTitle";
        case DefaultPlaceholderKind::Body: return "body";
        case DefaultPlaceholderKind::Obj: return "";
        case DefaultPlaceholderKind::Pic: return "pic";
        case DefaultPlaceholderKind::Dt: return "dt";
        case DefaultPlaceholderKind::Ftr: return "ftr";
        case DefaultPlaceholderKind::SldNum: return "sldNum";
    }
    return "";
}

std::string_view placeholder_display_name(DefaultPlaceholderKind kind) {
    switch (kind) {
        case DefaultPlaceholderKind::Title:
        case DefaultPlaceholderKind::CtrTitle: return "Title";
        case DefaultPlaceholderKind::SubTitle: return "Subtitle";
        case DefaultPlaceholderKind::Body: return "Text Placeholder";
        case DefaultPlaceholderKind::Obj: return "Content Placeholder";
        case DefaultPlaceholderKind::Pic: return "Picture Placeholder";
        case DefaultPlaceholderKind::Dt: return "Date Placeholder";
        case DefaultPlaceholderKind::Ftr: return "Footer Placeholder";
        case DefaultPlaceholderKind::SldNum: return "Slide Number Placeholder";
    }
    return "Placeholder";
}

std::string placeholder_shape_xml(const DefaultPlaceholder& placeholder, std::uint32_t id, std::string_view language) {
    std::string ph = "<p:ph";
    if (const std::string_view type = placeholder_type_attr(placeholder.kind); !type.empty()) {
        fmt::format_to(std::back_inserter(ph), R"( type="{}")", type);
    }
    if (placeholder.size) fmt::format_to(std::back_inserter(ph), R"( sz="{}")", *placeholder.size);
    if (placeholder.idx) fmt::format_to(std::back_inserter(ph), R"( idx="{}")", *placeholder.idx);
    ph += "/>";
    std::string body_pr = "<a:bodyPr";
    if (placeholder.vertical) body_pr += R"( vert="eaVert")";
    if (placeholder.anchor) fmt::format_to(std::back_inserter(body_pr), R"( anchor="{}")", *placeholder.anchor);
    body_pr += "/>";
    return fmt::format(
        R"(<p:sp><p:nvSpPr><p:cNvPr id="{}" name="{} {}"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr><p:nvPr>{}</p:nvPr></p:nvSpPr>)"
        R"(<p:spPr><a:xfrm><a:off x="{}" y="{}"/><a:ext cx="{}" cy="{}"/></a:xfrm></p:spPr>)"
        R"(<p:txBody>{}<a:lstStyle/><a:p><a:endParaRPr lang="{}"/></a:p></p:txBody></p:sp>)",
        id, placeholder_display_name(placeholder.kind), id - 1, ph, placeholder.x, placeholder.y, placeholder.cx,
        placeholder.cy, body_pr, xml_escape(language));
}

std::string layout_part_xml(const DefaultLayout& layout, std::string_view language) {
    std::string shapes;
    std::uint32_t id = 2;
    for (const DefaultPlaceholder& placeholder : layout.placeholders) shapes += placeholder_shape_xml(placeholder, id++, language);
    return fmt::format(
        R"({}<p:sldLayout xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
        R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" type="{}" preserve="1">)"
        R"(<p:cSld name="{}">{}<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>)"
        R"(<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>)"
        R"({}</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>)",
        xml_declaration, layout.layout_type, xml_escape(layout.name),
        layout.tinted_background ? R"(<p:bg><p:bgRef idx="1001"><a:schemeClr val="bg2"/></p:bgRef></p:bg>)" : "", shapes);
}

}  // namespace

std::span<const ThemeSpec> builtin_theme_catalogue() {
    static const std::vector<ThemeSpec> catalogue = [] {
        auto themes = serde::from_json_text<std::vector<ThemeSpec>>(builtin_catalogue_json);
        if (!themes) {
            log::error(theme_log_target, "catálogo de temas embutido ilegível", {{"error", themes.error().message()}});
            return std::vector<ThemeSpec>{};
        }
        return std::move(*themes);
    }();
    return catalogue;
}

const ThemeSpec* find_builtin_theme(std::string_view theme_id) {
    for (const ThemeSpec& theme : builtin_theme_catalogue()) {
        if (theme.id == theme_id) return &theme;
    }
    return nullptr;
}

std::string builtin_theme_xml(const ThemeSpec& theme, const VariantSpec& variant) {
    const std::string full_name = "Ondrel " + theme.name;
    std::string scheme = fmt::format(R"(<a:clrScheme name="{} {}">)", xml_escape(full_name), xml_escape(variant.id));
    for (const std::string_view slot : colour_slots) {
        const auto found = variant.colors.find(std::string(slot));
        const std::string colour = found != variant.colors.end() ? found->second : "000000";
        fmt::format_to(std::back_inserter(scheme), R"(<a:{0}><a:srgbClr val="{1}"/></a:{0}>)", slot, xml_escape(colour));
    }
    scheme += "</a:clrScheme>";
    std::string xml = default_theme_xml();
    constexpr std::string_view default_name = R"(name="Office Theme")";
    if (const std::size_t at = xml.find(default_name); at != std::string::npos) {
        xml.replace(at, default_name.size(), fmt::format(R"(name="{}")", xml_escape(full_name)));
    }
    const std::size_t begin = xml.find("<a:clrScheme");
    const std::size_t end = xml.find("</a:clrScheme>");
    if (begin != std::string::npos && end != std::string::npos) {
        xml.replace(begin, end + std::string_view("</a:clrScheme>").size() - begin, scheme);
    }
    return xml;
}

std::map<std::string, std::string> builtin_theme_parts(const ThemeSpec& theme, const VariantSpec& variant,
                                                       std::int64_t slide_width, std::int64_t slide_height,
                                                       std::string_view language) {
    std::map<std::string, std::string> parts;
    std::vector<std::string> names;
    const std::vector<DefaultLayout> layouts = default_slide_layouts(column_scheme(slide_width, slide_height));
    for (std::size_t k = 0; k < layouts.size(); ++k) {
        const std::string name = fmt::format("slideLayout{}", k + 1);
        parts[fmt::format("ppt/slideLayouts/{}.xml", name)] = layout_part_xml(layouts[k], language);
        parts[fmt::format("ppt/slideLayouts/_rels/{}.xml.rels", name)] = write_layout_rels();
        names.push_back(name);
    }
    parts["ppt/slideMasters/slideMaster1.xml"] = write_default_slide_master_xml(names, std::nullopt);
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] = write_default_master_rels(names);
    parts["ppt/theme/theme1.xml"] = builtin_theme_xml(theme, variant);
    return parts;
}

Result<Presentation, SlidesError> build_themed_presentation(std::string_view theme_id, std::optional<std::uint32_t> variant,
                                                            std::string_view language, ImageStores& stores,
                                                            const time::Clock& clock) {
    const ThemeSpec* theme = find_builtin_theme(theme_id);
    if (!theme) return std::unexpected(SlidesError(ThemeVariationError{ThemeVariationError::NoSuchTheme{std::string(theme_id)}}));
    const std::uint32_t variant_index = variant.value_or(0);
    if (variant_index >= theme->variants.size()) {
        return std::unexpected(SlidesError(ThemeVariationError{ThemeVariationError::NoSuchVariant{theme->id, variant_index}}));
    }
    Presentation shell;
    shell.template_package = TemplatePackage{
        builtin_theme_parts(*theme, theme->variants[variant_index], shell.slide_width_emu, shell.slide_height_emu, language),
        {}, theme->id, variant_index};
    SaveSource source;
    auto written = write_pptx(shell, save_bytes_lookup(stores, source), clock);
    if (!written) return std::unexpected(SlidesError(std::move(written.error())));
    auto read = read_pptx(std::make_shared<const std::string>(std::move(*written)));
    if (!read) return std::unexpected(SlidesError(std::move(read.error())));
    auto& [presentation, images] = *read;
    stores.populate("", std::move(images));
    presentation.template_package = std::move(shell.template_package);

    Slide title;
    title.layout_id = "slideLayout1";
    for (const SlideLayout& layout : presentation.layouts) {
        if (layout.id == title.layout_id) {
            title.shapes = api::layout_placeholder_shapes(layout.shapes);
            break;
        }
    }
    presentation.slides.push_back(std::move(title));
    log::info(theme_log_target, "GAP-674: apresentação nova com tema",
              {{"theme_id", theme_id}, {"variant", variant ? std::to_string(*variant) : std::string("none")}});
    return std::move(presentation);
}

Result<Presentation, SlidesError> build_themed_presentation(std::string_view theme_id, std::optional<std::uint32_t> variant,
                                                            std::string_view language) {
    return build_themed_presentation(theme_id, variant, language, pptx_image_stores(), time::system_clock());
}

}  // namespace ondrel::slides
