// Package structure read from files written by independent programs: a deck with a branded
// master converted by LibreOffice (decorations inherited from the master, hidden on request, the
// master record against the theme LibreOffice wrote), slide transitions as LibreOffice writes them,
// and a pandoc deck read in order, also after its slide list is reversed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/tests/temp_dir.hpp"
#include "core/text/ascii.hpp"
#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"
#include "serde/serde.hpp"
#include "slides/reader/master_info.hpp"
#include "slides/reader/master_theme.hpp"
#include "slides/reader/part_paths.hpp"
#include "slides/reader/placeholder_lookup.hpp"
#include "slides/reader/slide_order.hpp"
#include "slides/reader/sp_tree.hpp"
#include "slides/reader/template_inheritance.hpp"
#include "slides/reader/transition_reader.hpp"
#include "slides/tests/interop/office_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::entry_text;
using test::run;
using test::write_text;

constexpr std::string_view kOdfHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:smil="urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
)";

// A 4x4 red PNG.
constexpr std::string_view kLogoPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEElEQVR4nGP4z8AARwzEcQCukw/x0F8jngAAAABJRU5ErkJggg==";

std::string page_style(const std::string& name, const std::string& properties) {
    return R"(<style:style style:name=")" + name + R"(" style:family="drawing-page"><style:drawing-page-properties )" +
           properties + "/></style:style>\n";
}

std::string odf_deck(const std::string& page_styles, const std::string& pages) {
    return std::string(kOdfHead) +
           R"(<office:styles><style:style style:name="bar" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#1f4e79" draw:stroke="none"/></style:style></office:styles>
<office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm"/></style:page-layout>
)" + page_style("Mdp", R"(draw:fill="none")") +
           page_styles + R"(</office:automatic-styles>
<office:master-styles><style:master-page style:name="Marca" style:page-layout-name="PM1" draw:style-name="Mdp">
<draw:frame draw:name="Logo" svg:x="24cm" svg:y="0.5cm" svg:width="3cm" svg:height="3cm"><draw:image><office:binary-data>)" +
           std::string(kLogoPng) + R"(</office:binary-data></draw:image></draw:frame>
<draw:rect draw:name="Barra" draw:style-name="bar" svg:x="0cm" svg:y="14.5cm" svg:width="28cm" svg:height="1.25cm"/>
</style:master-page></office:master-styles>
<office:body><office:presentation>
)" + pages + "</office:presentation></office:body></office:document>\n";
}

std::string odf_page(const std::string& style, const std::string& layout, const std::string& title) {
    return R"(<draw:page draw:style-name=")" + style + R"(" draw:master-page-name="Marca" presentation:presentation-page-layout-name=")" +
           layout + R"("><draw:frame svg:x="1cm" svg:y="5cm" svg:width="20cm" svg:height="2cm"><draw:text-box><text:p>)" + title +
           "</text:p></draw:text-box></draw:frame></draw:page>\n";
}

// The cNvPr ids of a part's top-level p:sp and p:pic elements that are not placeholders, read
// with plain pattern matching (the files are LibreOffice's, one element after another).
std::vector<std::uint32_t> decoration_ids(const std::string& xml) {
    std::vector<std::uint32_t> ids;
    const std::regex element(R"re(<p:(sp|pic)>([\s\S]*?)</p:\1>)re");
    const std::regex id(R"re(<p:cNvPr id="(\d+)")re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[2];
        std::smatch found;
        if (body.find("<p:ph") != std::string::npos || !std::regex_search(body, found, id)) continue;
        ids.push_back(static_cast<std::uint32_t>(std::stoul(found[1])));
    }
    return ids;
}

std::vector<std::uint32_t> ids_of(const std::vector<Shape>& shapes) {
    std::vector<std::uint32_t> ids;
    for (const Shape& shape : shapes) {
        std::visit([&](const auto& value) { ids.push_back(value.source_id.value_or(0)); }, shape.value);
    }
    return ids;
}

struct OpenedDeck {
    testing::TempDir dir;
    std::optional<zip::Archive> archive;
};

// Writes the flat ODF text and converts it to .pptx with LibreOffice.
void convert_deck(OpenedDeck& deck, const std::string& fodp) {
    write_text(deck.dir / "deck.fodp", fodp);
    const auto converted = test::soffice_convert(deck.dir.path(), "deck.fodp", "pptx");
    ASSERT_TRUE(std::filesystem::exists(deck.dir / "out" / "deck.pptx")) << converted.output;
    auto archive = zip::Archive::open_file(deck.dir / "out" / "deck.pptx");
    ASSERT_TRUE(archive.has_value());
    deck.archive = std::move(*archive);
}

TEST(PackageStructureInterop, MasterDecorationsAndRecord) {
    OpenedDeck deck;
    const std::string styles = page_style("shown", R"(presentation:background-objects-visible="true")") +
                               page_style("hidden", R"(presentation:background-objects-visible="false")");
    convert_deck(deck, odf_deck(styles, odf_page("shown", "AL1T0", "Um") + odf_page("hidden", "AL2T1", "Dois") +
                                            odf_page("shown", "AL1T0", "Três")));
    ASSERT_TRUE(deck.archive);
    const zip::Archive& archive = *deck.archive;

    const SlideOrder order = read_slide_order(archive);
    ASSERT_EQ(order.slides.size(), 3u);
    PackageReadState state;
    state.slide_positions = order.positions;
    std::set<std::string> layouts;
    std::size_t hidden_slides = 0;
    for (const auto& [number, part] : order.slides) {
        const std::string slide_xml = entry_text(archive, part);
        const auto rels = read_part_rels(archive, rels_part_path(part));
        ASSERT_TRUE(rels.has_value()) << part;
        layouts.insert(layout_id_from_rels(*rels));
        const ThemeColors colors = read_master_theme(archive, *rels, part, state);
        const auto read = parse_sp_tree(slide_xml, SpTreeContext{.colors = colors});
        ASSERT_TRUE(read.has_value()) << read.error();
        const InheritedShapes inherited =
            resolve_slide_inheritance(archive, *rels, part, colors, state, read->show_master_shapes);
        ASSERT_TRUE(inherited.master_path) << part;

        const bool hidden = slide_xml.find(R"(showMasterSp="0")") != std::string::npos;
        hidden_slides += hidden ? 1 : 0;
        const std::string master_xml = entry_text(archive, *inherited.master_path);
        std::vector<std::uint32_t> expected = hidden ? std::vector<std::uint32_t>{} : decoration_ids(master_xml);
        const std::string layout_part = resolve_part_target(part, rels->first_of_type("slideLayout")->second.target);
        for (const auto id : decoration_ids(entry_text(archive, layout_part))) expected.push_back(id);
        EXPECT_EQ(ids_of(inherited.shapes), expected) << part;
        if (!hidden) {
            EXPECT_EQ(inherited.master_shape_count, 2u) << part << ": the logo and the footer bar";
        }

        bool logo = false;
        for (const Shape& shape : inherited.shapes) {
            const auto* image = std::get_if<Shape::Image>(&shape.value);
            if (image == nullptr) continue;
            logo = !image->image_id.empty() && state.images.contains(image->image_id);
        }
        EXPECT_EQ(logo, !hidden) << part << ": the logo picture is resolved from the master's relationships";
    }
    EXPECT_EQ(layouts.size(), 2u) << "three slides on two layouts";
    EXPECT_EQ(hidden_slides, 1u);
    EXPECT_EQ(state.parses.templates, 3u) << "two layouts and one master, each parsed once";

    const auto info = parse_slide_master_info(archive);
    ASSERT_TRUE(info.has_value());
    const auto theme_name = read_first_master_theme(archive);
    ASSERT_TRUE(theme_name.has_value());
    const std::string& theme = *theme_name;
    const std::regex slot(R"re(<a:(dk1|lt1|dk2|lt2|accent[1-6]|hlink|folHlink)>\s*<a:(?:srgbClr val|sysClr val="[^"]*" lastClr)="([0-9A-Fa-f]{6})")re");
    std::map<std::string, std::string> written;
    for (auto it = std::sregex_iterator(theme.begin(), theme.end(), slot); it != std::sregex_iterator(); ++it) {
        written[(*it)[1]] = (*it)[2];
    }
    ASSERT_EQ(info->color_scheme.size(), written.size());
    for (const auto& entry : info->color_scheme) {
        EXPECT_EQ(text::ascii_lower(entry.hex), text::ascii_lower(written[entry.slot])) << entry.slot;
    }
    std::smatch major;
    std::smatch minor;
    ASSERT_TRUE(std::regex_search(theme, major, std::regex(R"re(<a:majorFont>\s*<a:latin typeface="([^"]*)")re")));
    ASSERT_TRUE(std::regex_search(theme, minor, std::regex(R"re(<a:minorFont>\s*<a:latin typeface="([^"]*)")re")));
    EXPECT_EQ(info->theme_major_font, major[1].str());
    EXPECT_EQ(info->theme_minor_font, minor[1].str());
    std::smatch theme_tag;
    ASSERT_TRUE(std::regex_search(theme, theme_tag, std::regex(R"re(<a:theme [^>]*name="([^"]*)")re")));
    EXPECT_EQ(info->theme_name, theme_tag[1].str());
    EXPECT_EQ(info->color_map.size(), 12u);
}

// The local name of the element a kind stands for, and its direction.
// The direction is absent as a whole for kinds that carry none.
using Direction = std::optional<std::optional<std::string>>;
std::pair<std::string, Direction> kind_element(const TransitionKind& kind) {
    return std::visit(
        [](const auto& value) -> std::pair<std::string, Direction> {
            using T = std::decay_t<decltype(value)>;
            Direction direction;
            if constexpr (requires { value.direction; }) direction = value.direction;
            if constexpr (std::is_same_v<T, TransitionKind::Fade>) return {"fade", direction};
            if constexpr (std::is_same_v<T, TransitionKind::Push>) return {"push", direction};
            if constexpr (std::is_same_v<T, TransitionKind::Wipe>) return {"wipe", direction};
            if constexpr (std::is_same_v<T, TransitionKind::Cover>) return {"cover", direction};
            if constexpr (std::is_same_v<T, TransitionKind::Split>) return {"split", direction};
            if constexpr (std::is_same_v<T, TransitionKind::RandomBar>) return {"randomBar", direction};
            return {"?", direction};
        },
        kind.value);
}

TEST(PackageStructureInterop, TransitionsAsLibreOfficeWritesThem) {
    const std::pair<std::string, std::string> effects[] = {
        {"fade", R"(presentation:transition-type="automatic" presentation:duration="PT00H00M05S" smil:type="fade" smil:subtype="crossfade")"},
        {"push", R"(smil:type="pushWipe" smil:subtype="fromLeft")"},
        {"wipe", R"(smil:type="barWipe" smil:subtype="leftToRight")"},
        {"cover", R"(smil:type="slideWipe" smil:subtype="fromTop")"},
        {"split", R"(smil:type="barnDoorWipe" smil:subtype="vertical")"},
        {"randomBar", R"(smil:type="randomBarWipe" smil:subtype="vertical")"},
    };
    std::string styles;
    std::string pages;
    for (const auto& [name, properties] : effects) {
        styles += page_style(name, properties);
        pages += odf_page(name, "AL1T0", name);
    }
    OpenedDeck deck;
    convert_deck(deck, odf_deck(styles, pages));
    ASSERT_TRUE(deck.archive);
    const SlideOrder order = read_slide_order(*deck.archive);
    ASSERT_EQ(order.slides.size(), std::size(effects));
    const std::regex first_effect(R"re(<p:transition([^>]*)>\s*<p:(\w+)([^>]*)>)re");
    const std::regex dir(R"re(dir="([^"]*)")re");
    const std::regex advance(R"re(advTm="(\d+)")re");
    for (std::size_t i = 0; i < order.slides.size(); ++i) {
        const std::string xml = entry_text(*deck.archive, order.slides[i].second);
        std::smatch written;
        ASSERT_TRUE(std::regex_search(xml, written, first_effect)) << effects[i].first;
        const auto read = parse_sp_tree(xml, SpTreeContext{});
        ASSERT_TRUE(read.has_value() && read->transition_xml) << effects[i].first;
        const auto transition = transition_from_xml(*read->transition_xml);
        ASSERT_TRUE(transition.has_value()) << effects[i].first << ": " << *read->transition_xml;
        // What LibreOffice wrote crosses the command boundary unchanged.
        const auto crossed = serde::from_json<SlideTransition>(*serde::parse_json(serde::to_json(*transition)));
        ASSERT_TRUE(crossed.has_value()) << crossed.error().message();
        EXPECT_EQ(*crossed, *transition) << serde::to_json(*transition);

        const auto [element, direction] = kind_element(transition->kind);
        EXPECT_EQ(element, written[2].str()) << effects[i].first;
        EXPECT_EQ(element, effects[i].first) << "LibreOffice wrote the effect asked for";
        const std::string attrs = written[3];
        std::smatch dir_found;
        const bool has_dir = std::regex_search(attrs, dir_found, dir);
        if (direction) {
            EXPECT_EQ(*direction, has_dir ? std::optional(dir_found[1].str()) : std::nullopt) << effects[i].first;
        }
        const std::string transition_attrs = written[1];
        std::smatch advance_found;
        const bool timed = std::regex_search(transition_attrs, advance_found, advance);
        EXPECT_EQ(transition->advance_on_time_ms,
                  timed ? std::optional(static_cast<std::uint32_t>(std::stoul(advance_found[1]))) : std::nullopt)
            << effects[i].first;
        if (effects[i].first == "fade") {
            EXPECT_TRUE(timed) << "the automatic advance is written";
        }
    }
}

// The first a:t text of each slide in the given order.
std::vector<std::string> first_texts(const zip::Archive& archive, const SlideOrder& order) {
    std::vector<std::string> texts;
    const std::regex text(R"re(<a:t>([^<]*)</a:t>)re");
    for (const auto& [number, part] : order.slides) {
        const std::string xml = entry_text(archive, part);
        std::smatch found;
        texts.push_back(std::regex_search(xml, found, text) ? found[1].str() : std::string());
    }
    return texts;
}

TEST(PackageStructureInterop, PandocDeckInOrderAndReversed) {
    const testing::TempDir dir;
    std::string markdown;
    for (int i = 1; i <= 12; ++i) markdown += "# Slide " + std::to_string(i) + "\n\nCorpo " + std::to_string(i) + "\n\n";
    write_text(dir / "deck.md", markdown);
    const auto converted = run("cd " + dir.path().string() + " && timeout 120 pandoc deck.md -o deck.pptx");
    ASSERT_EQ(converted.status, 0) << converted.output;
    auto archive = zip::Archive::open_file(dir / "deck.pptx");
    ASSERT_TRUE(archive.has_value());

    const SlideOrder order = read_slide_order(*archive);
    const std::vector<std::string> texts = first_texts(*archive, order);
    std::vector<std::string> expected;
    for (int i = 1; i <= 12; ++i) expected.push_back("Slide " + std::to_string(i));
    EXPECT_EQ(texts, expected);

    // Placeholders the slides leave without a transform take the box of their layout (or master).
    PackageReadState state;
    std::size_t checked = 0;
    for (const auto& [number, part] : order.slides) {
        const auto rels = read_part_rels(*archive, rels_part_path(part));
        ASSERT_TRUE(rels.has_value());
        const auto read = parse_sp_tree(entry_text(*archive, part), SpTreeContext{});
        ASSERT_TRUE(read.has_value());
        const InheritedShapes inherited = resolve_slide_inheritance(*archive, *rels, part, {}, state, true);
        const std::string layout_part = resolve_part_target(part, rels->first_of_type("slideLayout")->second.target);
        const auto& layout_shapes = state.layouts.at(layout_part);
        for (const Shape& shape : read->shapes) {
            const auto* text = std::get_if<Shape::Text>(&shape.value);
            if (text == nullptr || !text->placeholder || !text->position.inherited_box) continue;
            if (text->position.width_emu != 0) continue;  // a box of its own
            auto box = find_placeholder_position(layout_shapes, *text->placeholder);
            if (!box && inherited.master_path) box = find_placeholder_position(state.masters.at(*inherited.master_path), *text->placeholder);
            ASSERT_TRUE(box.has_value()) << part;
            EXPECT_GT(box->width_emu, 0) << part;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u) << "pandoc leaves its placeholders without a transform";

    // The same deck with its slide list reversed: reversed order, part names kept.
    const std::string presentation = entry_text(*archive, "ppt/presentation.xml");
    const std::regex list(R"re(<p:sldIdLst>([\s\S]*?)</p:sldIdLst>)re");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(presentation, found, list));
    const std::string ids = found[1];
    std::vector<std::string> items;
    const std::regex item(R"re(<p:sldId [^>]*/>)re");
    for (auto it = std::sregex_iterator(ids.begin(), ids.end(), item); it != std::sregex_iterator(); ++it) items.push_back(it->str());
    ASSERT_EQ(items.size(), 12u);
    std::string reversed_ids;
    for (auto it = items.rbegin(); it != items.rend(); ++it) reversed_ids += *it;
    const std::string reversed = std::string(found.prefix()) + "<p:sldIdLst>" + reversed_ids + "</p:sldIdLst>" + std::string(found.suffix());

    zip::Writer writer(time::system_clock());
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
        const std::string& name = archive->entries()[i].name;
        if (name == "ppt/presentation.xml") {
            ASSERT_TRUE(writer.add(name, reversed).has_value());
        } else {
            ASSERT_TRUE(writer.add_raw(*archive, i, name).has_value()) << name;
        }
    }
    auto bytes = writer.finish();
    ASSERT_TRUE(bytes.has_value());
    auto copy = zip::open_package(std::make_shared<const std::string>(std::move(*bytes)));
    ASSERT_TRUE(copy.has_value());
    const SlideOrder reversed_order = read_slide_order(*copy);
    ASSERT_EQ(reversed_order.slides.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(reversed_order.slides[i], order.slides[11 - i]) << i;
    std::vector<std::string> reversed_texts(expected.rbegin(), expected.rend());
    EXPECT_EQ(first_texts(*copy, reversed_order), reversed_texts);
}

}  // namespace
}  // namespace ondrel::slides
