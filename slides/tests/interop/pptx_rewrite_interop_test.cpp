// Decks that LibreOffice Impress and pandoc made, opened with read_pptx and saved whole with
// write_pptx (their own shapes on the built-in master set): the package passes the lint, and
// LibreOffice reads the same texts, pictures and tables per slide from the saved package as from
// the opened one, and the notes that were read.
#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "slides/reader/package_reader.hpp"
#include "slides/reader/sp_tree.hpp"
#include "slides/tests/interop/fixture_decks.hpp"
#include "slides/tests/writer/deck_builder.hpp"

namespace ondrel::slides {
namespace {

// The opened deck with only each slide's own shapes: the reader puts copies of the layout's and
// master's decorations in front, which the built-in master set does not show.
Presentation own_shapes_only(PptxRead& read, const zip::Archive& archive) {
    Presentation presentation = read.first;
    for (std::size_t i = 0; i < presentation.slides.size(); ++i) {
        const std::string part = "ppt/slides/slide" + std::to_string(i + 1) + ".xml";
        const auto own = parse_sp_tree_shapes(test::entry_text(archive, part), {});
        EXPECT_TRUE(own.has_value()) << part;
        auto& shapes = presentation.slides[i].shapes;
        const std::size_t inherited = own ? shapes.size() - own->size() : 0;
        shapes.erase(shapes.begin(), shapes.begin() + static_cast<std::ptrdiff_t>(inherited));
    }
    return presentation;
}

std::string source_path(const std::string& name) { return "/decks/" + name + ".pptx"; }

TEST(PptxRewriteInterop, OpenedDecksSavedWholeReadTheSameInLibreOffice) {
    const testing::TempDir dir;
    const auto made = test::make_fixture_decks(dir.path());
    for (const std::string name : {"impress", "pandoc"}) {
        SCOPED_TRACE(name);
        const auto source = dir / (name + ".pptx");
        ASSERT_TRUE(std::filesystem::exists(source)) << made.output;
        const std::string bytes = test::file_bytes(source);
        auto read = read_pptx(bytes);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        auto archive = zip::Archive::open(std::make_shared<const std::string>(bytes));
        ASSERT_TRUE(archive.has_value());
        const Presentation presentation = own_shapes_only(*read, *archive);
        // The pictures come from the opened package, found by their content.
        ImageStores stores(1 << 20);
        SaveSource opened{.path = source_path(name), .opened = std::make_shared<const std::string>(bytes), .index = {}, .archive = {}};
        const std::string saved = test::write_deck_with(presentation, save_bytes_lookup(stores, opened));
        test::write_text(dir / ("saved_" + name + ".pptx"), saved);

        const auto linted = test::run("/usr/bin/python3 " ONDREL_SOURCE_DIR "/slides/tests/pptx_lint.py " +
                                      (dir / ("saved_" + name + ".pptx")).string());
        EXPECT_EQ(linted.status, 0) << linted.output;

        const auto converted = test::soffice_convert(dir.path(), name + ".pptx saved_" + name + ".pptx", "fodp");
        ASSERT_EQ(converted.status, 0) << converted.output;
        const auto before = test::oracle_facts(dir / "oracle.py", dir / "out" / (name + ".fodp"));
        const auto after = test::oracle_facts(dir / "oracle.py", dir / "out" / ("saved_" + name + ".fodp"));
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].texts, before[i].texts) << "slide " << i + 1;
            EXPECT_EQ(after[i].pictures, before[i].pictures) << "slide " << i + 1;
            EXPECT_EQ(after[i].tables, before[i].tables) << "slide " << i + 1;
            // LibreOffice reads notes only from a body placeholder; Impress writes its own notes as a
            // plain text box, which the save puts into one, so the saved notes are what was read.
            std::vector<std::string> notes;
            if (const auto& kept = presentation.slides[i].notes) {
                for (const Paragraph& paragraph : kept->text_blocks) {
                    std::string line;
                    for (const auto& run : paragraph.runs) line += run.text;
                    if (!line.empty()) notes.push_back(line);
                }
            }
            EXPECT_EQ(after[i].notes, notes) << "slide " << i + 1;
        }

        // Read again, the saved deck gives the same slides.
        auto again = read_pptx(saved);
        ASSERT_TRUE(again.has_value()) << again.error().message();
        ASSERT_EQ(again->first.slides.size(), presentation.slides.size());
        for (std::size_t i = 0; i < presentation.slides.size(); ++i) {
            EXPECT_EQ(again->first.slides[i].shapes.size(), presentation.slides[i].shapes.size()) << "slide " << i + 1;
            EXPECT_EQ(again->first.slides[i].notes.has_value(), presentation.slides[i].notes.has_value());
        }
    }
}

}  // namespace
}  // namespace ondrel::slides
