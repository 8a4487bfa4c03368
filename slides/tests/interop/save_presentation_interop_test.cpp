// Decks that LibreOffice Impress and pandoc write, opened and saved to a new path by the save
// core, then judged by programs that share no code with it: LibreOffice's PDF of the opened and
// the saved file (pdftotext text and page count), LibreOffice's ODF exports of both, the package
// lint; and by the package itself: masters, layouts, themes and preserved parts as they were,
// the saved file reading back to the model that was saved, a second save changing only the
// document dates, and autosave giving the bytes of the save.
#include <gtest/gtest.h>

#include <regex>

#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "slides/api/save_core.hpp"
#include "slides/api/save_presentation.hpp"
#include "slides/api/shape_utils.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/tests/interop/fixture_decks.hpp"
#include "slides/tests/writer/deck_builder.hpp"
#include "serde/serde.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::slides {
namespace {

const time::ManualClock first_save_clock(time::UtcTime{1'765'000'000, 0});
const time::ManualClock second_save_clock(time::UtcTime{1'766'000'000, 0});

struct SavedDeck {
    std::string opened;
    Presentation presentation;
    std::string saved;
    std::string autosaved;
};

// Opens dir/name, saves it as dir/saved-name with the source given, and autosaves it.
SavedDeck open_and_save(const std::filesystem::path& dir, const std::string& name) {
    SavedDeck deck;
    deck.opened = test::file_bytes(dir / name);
    auto read = read_pptx(std::string_view(deck.opened));
    EXPECT_TRUE(read.has_value()) << name;
    if (!read) return deck;
    deck.presentation = std::move(read->first);
    ImageStores stores(1 << 24);
    const std::string source = (dir / name).string();
    stores.populate(source, std::move(read->second));
    auto saved = api::build_pptx_bytes(deck.presentation, {.target = (dir / ("saved-" + name)).string(), .source = source},
                                       nullptr, stores, first_save_clock);
    EXPECT_TRUE(saved.has_value()) << name;
    if (saved) deck.saved = std::move(*saved);
    test::write_text(dir / ("saved-" + name), deck.saved);
    auto autosaved = api::serialize_pptx_for_autosave(deck.presentation, dir / name, stores, first_save_clock);
    EXPECT_TRUE(autosaved.has_value()) << name;
    if (autosaved) deck.autosaved = std::move(*autosaved);
    return deck;
}

// Entry name to (method, crc, compressed size) and name to bytes.
struct EntryFacts {
    std::map<std::string, std::tuple<std::uint16_t, std::uint32_t, std::uint64_t>> stored;
    std::map<std::string, std::string> bytes;
};

EntryFacts entry_facts(const std::string& package) {
    EntryFacts facts;
    auto archive = zip::Archive::open(std::make_shared<const std::string>(package));
    EXPECT_TRUE(archive.has_value());
    if (!archive) return facts;
    for (const zip::Entry& entry : archive->entries()) {
        facts.stored[entry.name] = {entry.method, entry.crc32, entry.compressed_size};
        facts.bytes[entry.name] = test::entry_text(*archive, entry.name);
    }
    return facts;
}

bool is_master_set_xml(const std::string& name) {
    return name.find("/_rels/") == std::string::npos && name.ends_with(".xml") &&
           (name.starts_with("ppt/slideMasters/") || name.starts_with("ppt/slideLayouts/") ||
            name.starts_with("ppt/theme/") || name.starts_with("ppt/notesMasters/"));
}

// Parts the writer never makes and the save carries over raw from the opened file, as it does
// the masters, layouts and themes.
bool is_preserved_part(const std::string& name) {
    return name == "ppt/presProps.xml" || name == "ppt/viewProps.xml" || name == "ppt/tableStyles.xml" ||
           name.starts_with("docProps/thumbnail") || name.starts_with("ppt/handoutMasters/");
}

std::string pdf_text(const std::filesystem::path& pdf) {
    return test::run("pdftotext -layout " + pdf.string() + " -").output;
}

std::string pdf_pages(const std::filesystem::path& pdf) {
    const std::string info = test::run("pdfinfo " + pdf.string()).output;
    std::smatch match;
    static const std::regex pages("Pages:\\s+(\\d+)");
    return std::regex_search(info, match, pages) ? match[1].str() : std::string("?");
}

// The slides of a flat ODF export: the body without the notes pages (the writer makes its own
// notes pages), shape names and descriptions (the model does not keep them), automatic style names (numbered in
// order of use, so notes shift them) and the encoding of embedded pictures.
std::string comparable_odf(const std::filesystem::path& fodp) {
    static const std::regex binary_data("<office:binary-data>[^<]*</office:binary-data>");
    static const std::regex notes("<presentation:notes[^>]*>[\\s\\S]*?</presentation:notes>");
    static const std::regex style_names("style-name=\"[A-Za-z]+[0-9]+\"");
    static const std::regex shape_names(" draw:name=\"[^\"]*\"|\\n *<svg:(desc|title)>[^<]*</svg:(desc|title)>");
    std::string text = test::file_bytes(fodp);
    const std::size_t body = text.find("<office:body>");
    if (body != std::string::npos) text = text.substr(body);
    text = std::regex_replace(text, binary_data, "<office:binary-data/>");
    text = std::regex_replace(text, notes, "");
    text = std::regex_replace(text, shape_names, "");
    return std::regex_replace(text, style_names, "style-name=\"-\"");
}

// What a slide shows, as JSON: its shapes without what ties them to the part they were read
// from (ids, picture names: a master's logo moves to its template name), its notes text, layout,
// transition, background, visibility and comments. The writer's defaults for a run's language
// and a table cell's properties are taken out on both sides.
std::string slide_as_read(const Slide& slide) {
    Slide shown;
    shown.shapes = comparable_shape_copies(slide.shapes);
    if (slide.notes) shown.notes = NotesSlide{slide.notes->text_blocks, std::nullopt, std::nullopt};
    shown.layout_id = slide.layout_id;
    shown.transition = slide.transition;
    shown.background = slide.background;
    shown.hidden = slide.hidden;
    shown.comments = slide.comments;
    static const std::regex writer_defaults(",?\n *\"(lang\": *\"pt-BR|tc_pr_xml\": *\"<a:tcPr/>)\"");
    return std::regex_replace(serde::to_json_pretty(shown), writer_defaults, "");
}

// diff's account of how two texts differ; empty when they are equal.
std::string text_difference(const std::filesystem::path& dir, const std::string& opened, const std::string& saved) {
    test::write_text(dir / "a.txt", opened);
    test::write_text(dir / "b.txt", saved);
    return test::run("diff " + (dir / "a.txt").string() + " " + (dir / "b.txt").string()).output;
}

class SavePresentationInterop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir();
        made_ = new test::Ran(test::make_fixture_decks(dir_->path()));
        if (made_->status != 0) return;
        decks_ = new std::map<std::string, SavedDeck>();
        for (const std::string name : {"impress.pptx", "pandoc.pptx"}) (*decks_)[name] = open_and_save(dir_->path(), name);
        const std::string files = "impress.pptx saved-impress.pptx pandoc.pptx saved-pandoc.pptx";
        pdf_ = new test::Ran(test::soffice_convert(dir_->path(), files, "pdf"));
        odp_ = new test::Ran(test::soffice_convert(dir_->path(), files, "fodp"));
    }
    static void TearDownTestSuite() {
        delete odp_;
        delete pdf_;
        delete decks_;
        delete made_;
        delete dir_;
    }

    static const SavedDeck& deck(const std::string& name) { return decks_->at(name); }

    static testing::TempDir* dir_;
    static test::Ran* made_;
    static std::map<std::string, SavedDeck>* decks_;
    static test::Ran* pdf_;
    static test::Ran* odp_;
};

testing::TempDir* SavePresentationInterop::dir_ = nullptr;
test::Ran* SavePresentationInterop::made_ = nullptr;
std::map<std::string, SavedDeck>* SavePresentationInterop::decks_ = nullptr;
test::Ran* SavePresentationInterop::pdf_ = nullptr;
test::Ran* SavePresentationInterop::odp_ = nullptr;

const char* const kDeckNames[] = {"impress", "pandoc"};

TEST_F(SavePresentationInterop, LibreOfficeShowsTheSavedFileAsTheOpenedOne) {
    ASSERT_EQ(made_->status, 0) << made_->output;
    ASSERT_EQ(pdf_->status, 0) << pdf_->output;
    ASSERT_EQ(odp_->status, 0) << odp_->output;
    for (const std::string name : kDeckNames) {
        const auto out = dir_->path() / "out";
        EXPECT_EQ(pdf_pages(out / ("saved-" + name + ".pdf")), pdf_pages(out / (name + ".pdf"))) << name;
        EXPECT_EQ(text_difference(dir_->path(), pdf_text(out / (name + ".pdf")), pdf_text(out / ("saved-" + name + ".pdf"))),
                  "")
            << name;
        EXPECT_EQ(text_difference(dir_->path(), comparable_odf(out / (name + ".fodp")),
                                  comparable_odf(out / ("saved-" + name + ".fodp"))),
                  "")
            << name;
    }
}

TEST_F(SavePresentationInterop, SavedFilesPassTheLint) {
    ASSERT_EQ(made_->status, 0) << made_->output;
    for (const std::string name : kDeckNames) {
        const auto linted = test::run("/usr/bin/python3 " ONDREL_SOURCE_DIR "/slides/tests/pptx_lint.py " +
                                      (dir_->path() / ("saved-" + name + ".pptx")).string());
        EXPECT_EQ(linted.status, 0) << name << ": " << linted.output;
        EXPECT_EQ(linted.output, "") << name;
    }
}

TEST_F(SavePresentationInterop, MasterSetAndPreservedPartsComeOverUnchanged) {
    ASSERT_EQ(made_->status, 0) << made_->output;
    for (const std::string name : kDeckNames) {
        const SavedDeck& saved = deck(name + ".pptx");
        const EntryFacts before = entry_facts(saved.opened);
        const EntryFacts after = entry_facts(saved.saved);
        std::size_t master_parts = 0;
        for (const auto& [entry, bytes] : before.bytes) {
            if (is_master_set_xml(entry)) ++master_parts;
            if (is_master_set_xml(entry) || is_preserved_part(entry)) {
                ASSERT_TRUE(after.stored.contains(entry)) << name << " " << entry;
                EXPECT_EQ(after.stored.at(entry), before.stored.at(entry)) << name << " " << entry;
            }
        }
        EXPECT_GT(master_parts, 2U) << name;
    }
}

TEST_F(SavePresentationInterop, SavedFileReadsBackToTheSavedModelAndSavesAgainAlike) {
    ASSERT_EQ(made_->status, 0) << made_->output;
    for (const std::string name : kDeckNames) {
        const SavedDeck& saved = deck(name + ".pptx");
        auto reread = read_pptx(std::string_view(saved.saved));
        ASSERT_TRUE(reread.has_value()) << name;
        ASSERT_EQ(reread->first.slides.size(), saved.presentation.slides.size()) << name;
        for (std::size_t i = 0; i < saved.presentation.slides.size(); ++i) {
            EXPECT_EQ(text_difference(dir_->path(), slide_as_read(saved.presentation.slides[i]),
                                      slide_as_read(reread->first.slides[i])),
                      "")
                << name << " slide " << i;
        }
        EXPECT_EQ(saved.autosaved, saved.saved) << name;

        // The saved file opened and saved again: only the document dates move.
        ImageStores stores(1 << 24);
        const auto first = dir_->path() / ("saved-" + name + ".pptx");
        stores.populate(first.string(), std::move(reread->second));
        auto again = api::build_pptx_bytes(reread->first,
                                           {.target = (dir_->path() / ("again-" + name + ".pptx")).string(),
                                            .source = first.string()},
                                           nullptr, stores, second_save_clock);
        ASSERT_TRUE(again.has_value()) << name;
        const EntryFacts one = entry_facts(saved.saved);
        const EntryFacts two = entry_facts(*again);
        std::vector<std::string> names_one, names_two, changed;
        for (const auto& [entry, bytes] : one.bytes) names_one.push_back(entry);
        for (const auto& [entry, bytes] : two.bytes) {
            names_two.push_back(entry);
            if (one.bytes.contains(entry) && one.bytes.at(entry) != bytes) changed.push_back(entry);
        }
        EXPECT_EQ(names_two, names_one) << name;
        EXPECT_EQ(changed, std::vector<std::string>{"docProps/core.xml"}) << name;
    }
}

TEST(SavePresentationFontsInterop, PackageWithEmbeddedFontsPassesTheLintAndOpensInLibreOffice) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(dejavu));
    const std::string font = test::file_bytes(dejavu);
    const FontSource installed = [&font](std::string_view typeface, bool bold,
                                         bool italic) -> std::optional<std::string> {
        if (typeface != "DejaVu Sans" || bold || italic) return std::nullopt;
        return font;
    };
    Presentation deck;
    deck.slides.resize(1);
    Shape shape = test::text_box({"Fonte embutida"}, test::box(500000, 500000, 6000000, 900000));
    std::get<Shape::Text>(shape.value).paragraphs[0].runs[0].font_face = "DejaVu Sans";
    deck.slides[0].shapes.push_back(std::move(shape));

    const testing::TempDir dir;
    auto db = storage::testing::migrated_database();
    ImageStores stores(1 << 20);
    for (const bool used_only : {false, true}) {
        const std::string name = used_only ? "usadas.pptx" : "fontes.pptx";
        const auto target = dir.path() / name;
        auto saved = api::save_pptx(target, std::nullopt, deck, db, EmbedFontsOption{true, used_only}, stores, installed,
                                    first_save_clock);
        ASSERT_TRUE(saved.has_value()) << saved.error().message();
        const auto package = test::unpack(test::file_bytes(target));
        ASSERT_TRUE(package.parts.contains("ppt/fonts/font1.fntdata"));
        EXPECT_EQ(package.part("ppt/fonts/font1.fntdata").size() < font.size(), used_only);
        const auto linted = test::run("/usr/bin/python3 " ONDREL_SOURCE_DIR "/slides/tests/pptx_lint.py " + target.string());
        EXPECT_EQ(linted.status, 0) << linted.output;
        const auto pdf = test::soffice_convert(dir.path(), name, "pdf");
        ASSERT_EQ(pdf.status, 0) << pdf.output;
        const auto pdf_path = dir.path() / "out" / std::filesystem::path(name).replace_extension("pdf");
        EXPECT_NE(test::run("pdftotext " + pdf_path.string() + " -").output.find("Fonte embutida"), std::string::npos);
    }
}

}  // namespace
}  // namespace ondrel::slides
