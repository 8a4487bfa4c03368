// Attribute readers of the shape tree: each table row is one tag as a file may write it and the
// value the model must hold, edge values included (overflow, signs, case, empty values).
#include <gtest/gtest.h>

#include "slides/reader/attribute_readers.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/tests/reader/tag_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::TagFixture;

TEST(AttributeReaders, PositionsRotationAndFlips) {
    EXPECT_EQ(read_off(TagFixture(R"(<a:off x="-12" y="abc"/>)").event), (std::pair<std::int64_t, std::int64_t>{-12, 0}));
    EXPECT_EQ(read_ext(TagFixture(R"(<a:ext cx="+5"/>)").event), (std::pair<std::int64_t, std::int64_t>{5, 0}));
    EXPECT_EQ(read_ext(TagFixture(R"(<a:ext cx="99999999999999999999" cy="7"/>)").event),
              (std::pair<std::int64_t, std::int64_t>{0, 7}));
    const TagFixture xfrm(R"(<a:xfrm rot="x" rot="5400000" flipH="TRUE" flipV="0">)");
    EXPECT_EQ(read_xfrm_rotation(xfrm.event), 5400000);
    EXPECT_EQ(read_xfrm_flips(xfrm.event), (std::pair<bool, bool>{true, false}));
}

TEST(AttributeReaders, ParagraphAttributes) {
    Paragraph paragraph;
    read_ppr_attrs(TagFixture(R"(<a:pPr lvl="9" algn="ctr" marL="342900" indent="-342900"/>)").event, paragraph);
    EXPECT_EQ(paragraph.indent_level, 8);
    EXPECT_EQ(paragraph.align, "ctr");
    EXPECT_EQ(paragraph.margin_left_emu, 342900);
    EXPECT_EQ(paragraph.indent_emu, -342900);
    read_ppr_attrs(TagFixture(R"(<a:pPr lvl="300" marL="x"/>)").event, paragraph);
    EXPECT_EQ(paragraph.indent_level, 8);
    EXPECT_EQ(paragraph.margin_left_emu, 342900);
}

TEST(AttributeReaders, RunAttributes) {
    struct Case {
        const char* tag;
        slides::Run expected;
    };
    const auto run = [](auto change) {
        slides::Run r;
        change(r);
        return r;
    };
    const Case cases[] = {
        {R"(<a:rPr b="1"/>)", run([](slides::Run& r) { r.bold = true; })},
        {R"(<a:rPr b="1" b="TrUe"/>)", slides::Run{}},
        {R"(<a:rPr i="True"/>)", run([](slides::Run& r) { r.italic = true; })},
        {R"(<a:rPr x:b="true"/>)", run([](slides::Run& r) { r.bold = true; })},
        {R"(<a:rPr u="dbl"/>)", run([](slides::Run& r) { r.underline = true; })},
        {R"(<a:rPr u="NONE"/>)", slides::Run{}},
        {R"(<a:rPr sz="+1800"/>)", run([](slides::Run& r) { r.size_hundredths = 1800; })},
        {R"(<a:rPr sz="-1800"/>)", slides::Run{}},
        {R"(<a:rPr sz="18.5"/>)", slides::Run{}},
        {R"(<a:rPr sz="4294967296"/>)", slides::Run{}},
        {R"(<a:rPr baseline="-25000" spc="2147483648"/>)", run([](slides::Run& r) { r.baseline = -25000; })},
        {R"(<a:rPr kern="1200" spc="-50"/>)", run([](slides::Run& r) { r.kern = 1200; r.spc = -50; })},
        {R"(<a:rPr lang="pt-BR" lang="" cap="small" strike="sngStrike"/>)",
         run([](slides::Run& r) { r.lang = "pt-BR"; r.caps = "small"; r.strike = "sngStrike"; })},
    };
    for (const auto& c : cases) {
        slides::Run actual;
        read_rpr_attrs(TagFixture(c.tag).event, actual);
        EXPECT_EQ(actual, c.expected) << c.tag;
    }
    slides::Run underlined;
    underlined.underline = true;
    read_rpr_attrs(TagFixture(R"(<a:rPr u="none"/>)").event, underlined);
    EXPECT_TRUE(underlined.underline) << "none never clears an underline";
}

TEST(AttributeReaders, Placeholders) {
    const auto read = [](const char* tag) { return read_placeholder_attrs(TagFixture(tag).event); };
    EXPECT_EQ(read("<p:ph/>"), (Placeholder{PlaceholderType{PlaceholderType::Body{}}, std::nullopt}));
    EXPECT_EQ(read(R"(<p:ph type="ctrTitle" idx="+12"/>)"), (Placeholder{PlaceholderType{PlaceholderType::CtrTitle{}}, 12}));
    EXPECT_EQ(read(R"(<p:ph type="obj" idx="4294967295"/>)"),
              (Placeholder{PlaceholderType{PlaceholderType::Other{"obj"}}, 4294967295u}));
    for (const char* idx : {"4294967296", "-1", "1e3", "+"}) {
        EXPECT_FALSE(read((std::string(R"(<p:ph type="sldNum" idx=")") + idx + "\"/>").c_str()).idx) << idx;
    }
}

TEST(AttributeReaders, BodyPropertiesAndInsets) {
    struct Case {
        const char* tag;
        std::optional<TextBodyProperties> props;
    };
    const auto props = [](auto change) {
        TextBodyProperties p;
        change(p);
        return std::optional<TextBodyProperties>(p);
    };
    const Case cases[] = {
        {"<a:bodyPr/>", std::nullopt},
        {R"(<a:bodyPr anchor="ctr"/>)", props([](auto& p) { p.anchor = TextAnchor::Middle; })},
        {R"(<a:bodyPr anchor="CTR"/>)", std::nullopt},
        {R"(<a:bodyPr wrap="square"/>)", std::nullopt},
        {R"(<a:bodyPr wrap="none"/>)", props([](auto& p) { p.wrap = TextWrap::None; })},
        {R"(<a:bodyPr numCol="0" spcCol="0"/>)", props([](auto& p) { p.column_spacing_emu = 0; })},
        {R"(<a:bodyPr numCol="2"/>)", props([](auto& p) { p.column_count = 2u; })},
        {R"(<a:bodyPr rot="-5400000"/>)", props([](auto& p) { p.rotation_60k = -5400000; })},
        {R"(<a:bodyPr rot="1.5"/>)", std::nullopt},
        {R"(<a:bodyPr vert="horz"/>)", std::nullopt},
        {R"(<a:bodyPr vert="vert270"/>)", props([](auto& p) { p.vert = "vert270"; })},
    };
    for (const auto& c : cases) EXPECT_EQ(read_body_props(TagFixture(c.tag).event), c.props) << c.tag;

    EXPECT_FALSE(read_body_insets(TagFixture("<a:bodyPr/>").event));
    EXPECT_FALSE(read_body_insets(TagFixture(R"(<a:bodyPr lIns="x"/>)").event));
    EXPECT_EQ(read_body_insets(TagFixture(R"(<a:bodyPr lIns="0"/>)").event), (TextInsets{0, 45720, 91440, 45720}));
    EXPECT_EQ(read_body_insets(TagFixture(R"(<a:bodyPr lIns="1" tIns="2" rIns="3" bIns="-4"/>)").event),
              (TextInsets{1, 2, 3, -4}));
}

TEST(AttributeReaders, Autofit) {
    struct Case {
        const char* local;
        const char* tag;
        std::optional<AutofitKind> expected;
    };
    const Case cases[] = {
        {"normAutofit", R"(<a:normAutofit fontScale="62500" lnSpcReduction="20000"/>)",
         AutofitKind{AutofitKind::NormalAutofit{62500u, 20000u}}},
        {"normAutofit", "<a:normAutofit/>", AutofitKind{AutofitKind::NormalAutofit{}}},
        {"normAutofit", R"(<a:normAutofit fontScale="62.5%" lnSpcReduction="-1"/>)",
         AutofitKind{AutofitKind::NormalAutofit{}}},
        {"normAutofit", R"(<a:normAutofit fontScale="4294967296"/>)", AutofitKind{AutofitKind::NormalAutofit{}}},
        {"noAutofit", "<a:noAutofit/>", AutofitKind{AutofitKind::NoAutofit{}}},
        {"spAutoFit", "<a:spAutoFit/>", AutofitKind{AutofitKind::ShapeAutofit{}}},
        {"spAutofit", "<a:spAutofit/>", std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<TextBodyProperties> props;
        read_autofit(props, c.local, TagFixture(c.tag).event);
        EXPECT_EQ(props ? props->autofit : std::nullopt, c.expected) << c.tag;
    }
    std::optional<TextBodyProperties> props;
    read_autofit(props, "noAutofit", TagFixture("<a:noAutofit/>").event);
    read_autofit(props, "spAutoFit", TagFixture("<a:spAutoFit/>").event);
    EXPECT_EQ(props->autofit, AutofitKind{AutofitKind::ShapeAutofit{}}) << "a second autofit replaces the first";
}

TEST(AttributeReaders, RootNamespacesLevelsAndLists) {
    const auto ns = read_root_namespaces(TagFixture(R"(<p:sld xmlns="urn:d" xmlns:a="urn:a&amp;b" xmlns:="x">)").event);
    EXPECT_EQ(ns, (std::map<std::string, std::string>{{"a", "urn:a&b"}}));
    EXPECT_EQ(read_thru_blk(TagFixture(R"(<p:transition thruBlk="True"/>)").event), std::nullopt);
    EXPECT_EQ(read_thru_blk(TagFixture(R"(<p:transition thruBlk="1"/>)").event), true);
    EXPECT_EQ(list_level_index("lvl9pPr"), 8);
    EXPECT_EQ(list_level_index("lvl10pPr"), std::nullopt);
    EXPECT_EQ(list_level_index("lvl0pPr"), std::nullopt);
    std::vector<std::string> texts;
    set_string_at(texts, 2, "v");
    EXPECT_EQ(texts, (std::vector<std::string>{"", "", "v"}));
    std::vector<double> values{1.0};
    set_f64_at(values, 2, 3.0);
    EXPECT_EQ(values, (std::vector<double>{1.0, 0.0, 3.0}));
}

TEST(Numbers, SignsAndOverflow) {
    EXPECT_EQ(parse_owned_i64("+5"), 5);
    EXPECT_EQ(parse_owned_i64("-5"), -5);
    for (const char* bad : {"", "+", "-", "+-1", "1 ", " 1", "1e3", "0x10", "9223372036854775808"}) {
        EXPECT_FALSE(parse_owned_i64(bad)) << bad;
    }
    EXPECT_FALSE(parse_owned_u32("-0"));
    EXPECT_EQ(parse_owned_u32("4294967295"), 4294967295u);
    EXPECT_EQ(parse_owned_f64("+1.5e2"), 150.0);
    EXPECT_FALSE(parse_owned_f64("0x1p3"));
    EXPECT_FALSE(parse_owned_f64("1.5 "));
}

}  // namespace
}  // namespace ondrel::slides
