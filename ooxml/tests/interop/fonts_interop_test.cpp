// Embedded-font routines checked by independent programs: fontTools builds collections and loads
// every font we assemble, extract or subset; hb-shape shapes our subsets like the full fonts;
// eot-utils reads our EOT files and writes EOT files we read.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/tests/interop/zip_tools.hpp"
#include "ooxml/fontes_embutidas/eot.hpp"
#include "ooxml/fontes_embutidas/sfnt.hpp"
#include "ooxml/fontes_embutidas/subset.hpp"
#include "ooxml/tests/font_fixture.hpp"

namespace ondrel::ooxml {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;
using ondrel::testing::spill;
using test::chars_of;

constexpr const char* kCarlito = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";
constexpr const char* kCarlitoBold = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf";
constexpr const char* kLiberationSerif = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

Bytes bytes_of(const std::filesystem::path& path) {
    const std::string s = slurp(path);
    EXPECT_FALSE(s.empty()) << path << " is missing: run scripts/install-deps";
    return Bytes(s.begin(), s.end());
}

void write(const std::filesystem::path& path, const Bytes& bytes) {
    spill(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Runs a Python program under Debian's python3 with the given arguments.
ondrel::testing::Ran python(const std::string& program, const std::vector<std::filesystem::path>& args) {
    std::string command = "/usr/bin/python3 -c " + sh(program);
    for (const auto& a : args) command += " " + sh(a);
    return run(command);
}

// Loads a font with every table decompiled and every table checksum verified.
void expect_fonttools_loads(const std::filesystem::path& font) {
    const auto r = python(
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1], checkChecksums=2, lazy=False)\n"
        "for tag in f.keys(): f[tag]\n"
        "print('ok', len(f.getGlyphOrder()))\n",
        {font});
    EXPECT_EQ(r.status, 0) << font << ": " << r.output;
}

TEST(FontsInterop, FacesOfAFontToolsCollection) {
    ScratchDir dir;
    const auto collection = dir / "pair.ttc";
    const auto made = python(
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "from fontTools.ttLib.ttCollection import TTCollection\n"
        "c = TTCollection()\n"
        "c.fonts = [TTFont(sys.argv[2]), TTFont(sys.argv[3])]\n"
        "c.save(sys.argv[1])\n",
        {collection, kCarlito, kCarlitoBold});
    ASSERT_EQ(made.status, 0) << made.output;
    const Bytes ttc = bytes_of(collection);
    for (std::uint32_t index : {0u, 1u}) {
        SCOPED_TRACE(index);
        const auto face = extract_font_face(ttc, index);
        ASSERT_TRUE(face.has_value());
        const auto path = dir / ("face" + std::to_string(index) + ".ttf");
        write(path, *face);
        expect_fonttools_loads(path);
        // Every table as the collection holds it (head apart from its adjustment).
        const auto same = python(
            "import sys\n"
            "from fontTools.ttLib import TTFont\n"
            "from fontTools.ttLib.ttCollection import TTCollection\n"
            "c = TTCollection(sys.argv[1]).fonts[int(sys.argv[3])]\n"
            "f = TTFont(sys.argv[2])\n"
            "assert sorted(c.reader.keys()) == sorted(f.reader.keys()), (c.reader.keys(), f.reader.keys())\n"
            "for tag in c.reader.keys():\n"
            "    a, b = c.reader[tag], f.reader[tag]\n"
            "    if tag == 'head': a, b = a[:8] + a[12:], b[:8] + b[12:]\n"
            "    assert a == b, tag\n",
            {collection, path, std::to_string(index)});
        EXPECT_EQ(same.status, 0) << same.output;
    }
    EXPECT_FALSE(extract_font_face(ttc, 2).has_value());
}

TEST(FontsInterop, SubsetsShapeLikeTheFullFont) {
    struct Case {
        const char* font;
        std::string text;
    };
    const std::vector<Case> cases{
        {kCarlito, "office fifty: ação, coração"},
        {kLiberationSerif, "Ελληνικά γράμματα, café"},
        {kDejaVuSans, "مرحبا بالعالم"},
        {kDejaVuSans, "שָׁלוֹם עוֹלָם"},
        {kFreeSerif, "Straße fine office"},
    };
    ScratchDir dir;
    const auto full_path = dir / "full";
    const auto subset_path = dir / "subset";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font + (": " + c.text));
        const Bytes full = bytes_of(c.font);
        const auto subset = subset_font(full, chars_of(c.text));
        ASSERT_TRUE(subset.has_value());
        write(subset_path, *subset);
        expect_fonttools_loads(subset_path);

        const std::string options = " --no-glyph-names --show-extents --text=" + sh(c.text);
        const auto expected = run("hb-shape " + sh(c.font) + options);
        const auto got = run("hb-shape " + sh(subset_path) + options);
        ASSERT_EQ(expected.status, 0) << expected.output;
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.output, expected.output);
        // Only the spaces shape to empty glyphs.
        const std::regex empty_extents(R"(<0,0,0,0>)");
        const auto blanks = std::distance(std::sregex_iterator(got.output.begin(), got.output.end(), empty_extents),
                                          std::sregex_iterator());
        EXPECT_EQ(blanks, std::count(c.text.begin(), c.text.end(), ' ')) << got.output;
    }
}

TEST(FontsInterop, EotInfoReadsOurFiles) {
    struct Case {
        const char* font;
        const char* family;
        const char* style;
        const char* weight;
    };
    ScratchDir dir;
    const auto eot_path = dir / "font.eot";
    for (const Case& c : {Case{kCarlitoBold, "Carlito", "Bold", "700"},
                          Case{kLiberationSerif, "Liberation Serif", "Regular", "400"},
                          // FreeSerif's first Unicode style record is a Russian one; the language is
                          // not chosen, so the style is whatever that first record holds.
                          Case{kFreeSerif, "FreeSerif", nullptr, "400"}}) {
        SCOPED_TRACE(c.font);
        const Bytes font = bytes_of(c.font);
        const auto eot = build_eot(font);
        ASSERT_TRUE(eot.has_value());
        write(eot_path, *eot);
        const auto info = run("eotinfo " + sh(eot_path));
        ASSERT_EQ(info.status, 0) << info.output;
        const auto field = [&](const std::string& name) {
            const std::regex line("(^|\n)" + name + ": *([^\n]*)");
            std::smatch m;
            return std::regex_search(info.output, m, line) ? m[2].str() : std::string("<missing>");
        };
        EXPECT_EQ(field("EOTSize"), std::to_string(eot->size()));
        EXPECT_EQ(field("FontDataSize"), std::to_string(font.size()));
        EXPECT_EQ(field("Version"), "0x00020001");
        EXPECT_EQ(field("FamilyName"), c.family);
        EXPECT_EQ(field("StyleName"), c.style ? c.style : read_name_table(font).at(2));
        EXPECT_EQ(field("Weight"), c.weight);
        EXPECT_EQ(field("FullName"), read_name_table(font).at(4));
    }
}

TEST(FontsInterop, EotFilesOfMkeotDecode) {
    ScratchDir dir;
    const auto eot_path = dir / "font.eot";
    for (const char* path : {kCarlito, kDejaVuSans, kFreeSerif}) {
        SCOPED_TRACE(path);
        const auto made = run("mkeot " + sh(path) + " > " + sh(eot_path));
        ASSERT_EQ(made.status, 0) << made.output;
        EXPECT_EQ(decode_embedded_font(bytes_of(eot_path), std::nullopt), bytes_of(path));
    }
}

}  // namespace
}  // namespace ondrel::ooxml
