#include <gtest/gtest.h>

#include <future>

#include "core/tests/temp_dir.hpp"
#include "src/commands/fonts/font_database.hpp"
#include "src/commands/fonts/font_substitution.hpp"

namespace ondrel::app::fonts {
namespace {

InstalledFace face(std::string family, std::string full, std::string file, std::uint16_t weight = 400,
                   FaceStyle style = FaceStyle::Normal, bool mono = false, std::uint32_t index = 0) {
    InstalledFace f;
    f.families = {family};
    f.full_names = {full};
    f.postscript_name = full;
    f.file = std::move(file);
    f.index = index;
    f.weight = weight;
    f.style = style;
    f.monospaced = mono;
    return f;
}

FontDatabase machine() {
    return FontDatabase({
        face("Arial", "Arial", "/f/arial.ttf"),
        face("Arial", "Arial Bold", "/f/arialbd.ttf", 700),
        face("Arial", "Arial Bold Italic", "/f/arialbi.ttf", 700, FaceStyle::Italic),
        face("Liberation Sans", "Liberation Sans", "/f/ls.ttf"),
        face("Solo", "Solo Regular", "/f/solo.ttf"),
        face("Slanted", "Slanted Oblique", "/f/slanted.ttf", 400, FaceStyle::Oblique),
        face("Carlito", "Carlito Bold", "/f/carlito-bold.ttf", 700),
        face("Carlito", "Carlito", "/f/carlito.ttf"),
    });
}

TEST(FontDatabase, ResolutionChain) {
    const FontDatabase db = machine();
    struct Case {
        const char* family;
        bool bold, italic;
        const char* postscript;
        bool fallback;
    };
    const Case cases[] = {
        {"arial", false, false, "Arial", false},
        {"  ARIAL ", false, false, "Arial", false},
        {"Arial Bold", false, false, "Arial Bold", false},         // full-name index
        {"Arial", true, true, "Arial Bold Italic", false},
        {"Solo", true, false, "Solo Regular", true},               // only a regular face
        {"Slanted", false, true, "Slanted Oblique", false},        // oblique answers italic
        {"Calibri", true, false, "Carlito Bold", true},            // substitution table
        {"Aptos", false, false, "Liberation Sans", true},
        {"!!!", false, false, "Arial", true},                      // no key: generic sans serif
        {"", false, false, "Arial", true},
        {"Unknown Family", false, false, "Arial", true},
    };
    for (const Case& c : cases) {
        const auto r = db.resolve_font_face(c.family, c.bold, c.italic);
        ASSERT_TRUE(r.has_value()) << c.family;
        EXPECT_EQ(db.faces()[r->face].postscript_name, c.postscript) << c.family;
        EXPECT_EQ(r->fallback_used, c.fallback) << c.family;
    }
}

TEST(FontDatabase, MetaOfResolvedFaces) {
    const FontDatabase db = machine();
    const auto solo = db.face_meta(*db.resolve_font_face("Solo", true, false), true, false);
    ASSERT_TRUE(solo.has_value());
    EXPECT_TRUE(solo->synthetic_bold);
    EXPECT_TRUE(solo->fallback_used);
    EXPECT_EQ(solo->family_used, "Solo");
    const auto bold = db.face_meta(*db.resolve_font_face("Arial Bold", false, false), false, false);
    EXPECT_FALSE(bold->synthetic_bold);
    EXPECT_EQ(bold->weight, 700);
    const auto slanted = db.face_meta(*db.resolve_font_face("Slanted", false, true), false, true);
    EXPECT_TRUE(slanted->face_italic);
    EXPECT_FALSE(slanted->synthetic_italic);
    EXPECT_EQ(db.face_meta({99, false}, false, false).error(), "face resolvida sumiu do banco");
    EXPECT_EQ(db.read_face_bytes(0).error(), "não foi possível ler os bytes da fonte 'Arial'");
}

TEST(FontDatabase, FaceBytesAreTheWholeFileOrAnError) {
    ondrel::testing::TempDir dir;
    std::string program(70000, '\0');
    for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>(i * 7 % 251);
    std::ofstream(dir / "big.ttf", std::ios::binary) << program;
    std::ofstream(dir / "empty.ttf", std::ios::binary);
    std::filesystem::create_directory(dir / "folder.ttf");
    const FontDatabase db({face("Big", "Big", (dir / "big.ttf").string()), face("Empty", "Empty", (dir / "empty.ttf").string()),
                           face("Folder", "Folder", (dir / "folder.ttf").string()),
                           face("Gone", "Gone", (dir / "gone.ttf").string())});
    struct Case {
        const char* family;
        std::optional<std::string> bytes;  // nothing: the error naming the face
    };
    for (const Case& c : {Case{"Big", program}, Case{"Empty", std::string()}, Case{"Folder", std::nullopt},
                          Case{"Gone", std::nullopt}}) {
        const auto found = db.find_family_face(c.family, false, false);
        ASSERT_TRUE(found.has_value()) << c.family;
        const auto bytes = db.read_face_bytes(found->face);
        if (c.bytes) {
            ASSERT_TRUE(bytes.has_value()) << c.family << ": " << bytes.error();
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *c.bytes) << c.family;
        } else {
            EXPECT_EQ(bytes.error(), "não foi possível ler os bytes da fonte '" + std::string(c.family) + "'");
        }
    }
    EXPECT_EQ(db.read_face_bytes(4).error(), "não foi possível ler os bytes da fonte '?'");
}

TEST(FontDatabase, LastResorts) {
    const FontDatabase mono({face("Code", "Code", "/f/b.ttf", 400, FaceStyle::Normal, true),
                             face("Also Code", "Also Code", "/f/a.ttf", 400, FaceStyle::Normal, true)});
    const auto first = mono.resolve_font_face("Times", false, false);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(mono.faces()[first->face].file, "/f/a.ttf") << "database order is by file path";
    EXPECT_TRUE(first->fallback_used);
    const FontDatabase mixed({face("Code", "Code", "/f/a.ttf", 400, FaceStyle::Normal, true), face("Text", "Text", "/f/b.ttf")});
    EXPECT_EQ(mixed.faces()[mixed.resolve_font_face("Times", false, false)->face].file, "/f/b.ttf");
    const FontDatabase none({});
    EXPECT_EQ(none.resolve_font_face("Calibri", false, false).error(),
              "nenhuma fonte disponível no sistema para resolver 'Calibri'");
}

TEST(FontSubstitution, TableLookups) {
    EXPECT_EQ(metric_fallbacks(" ARIAL "), (std::vector<std::string>{"Liberation Sans", "Arimo", "Helvetica"}));
    EXPECT_EQ(metric_fallbacks("ARIAL NARROW"), std::vector<std::string>{"Liberation Sans Narrow"});
    EXPECT_EQ(metric_fallbacks("Times New Roman"), (std::vector<std::string>{"Liberation Serif", "Tinos"}));
    EXPECT_TRUE(metric_fallbacks("TimesNewRoman").empty());
    EXPECT_EQ(normalize_font_name("Arial Bold Italic"), "arialbolditalic");
    EXPECT_EQ(normalize_font_name("Segoe UI Semibold"), "segoeuisemibold");
    EXPECT_EQ(normalize_font_name("Ärger-Sans 2"), "\xC3\xA4rgersans2");
}

TEST(FontDatabase, InstalledCarlitoStandsForCalibri) {
    const FontDatabase& db = FontDatabase::system();
    const auto r = db.resolve_font_face("Calibri", true, false);
    ASSERT_TRUE(r.has_value()) << r.error();
    const auto meta = db.face_meta(*r, true, false);
    EXPECT_EQ(meta->family_used, "Carlito");
    EXPECT_EQ(meta->weight, 700);
    EXPECT_FALSE(meta->synthetic_bold);
    EXPECT_TRUE(meta->fallback_used);
    const auto bytes = db.read_face_bytes(r->face);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_GT(bytes->size(), 1000u);
    // Embedding takes only the family asked for, in the style asked for.
    EXPECT_FALSE(db.embeddable_font_bytes("Calibri", true, false).has_value());
    const auto carlito = db.embeddable_font_bytes("Carlito", true, false);
    ASSERT_TRUE(carlito.has_value());
    EXPECT_EQ(*carlito, *bytes);
}

TEST(FontDatabase, WarmUpOnAThreadBuildsTheDatabaseLookupsUse) {
    // A lookup arriving while the warm-up builds waits for that build rather than making another.
    auto warming = std::async(std::launch::async, warm_font_database);
    const auto resolved = FontDatabase::system().resolve_font_face("Carlito", false, false);
    const WarmUp warm = warming.get();
    ASSERT_TRUE(resolved.has_value()) << resolved.error();
    const FontDatabase& db = FontDatabase::system();
    EXPECT_GT(warm.faces, 0u);
    EXPECT_EQ(warm.faces, db.faces().size());
    EXPECT_EQ(warm.full_names, db.full_name_count());
    EXPECT_GT(warm.full_names, 0u);
    EXPECT_EQ(db.faces()[resolved->face].families.front(), "Carlito");
}

}  // namespace
}  // namespace ondrel::app::fonts
