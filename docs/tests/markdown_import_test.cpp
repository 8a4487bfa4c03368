// Markdown text into the document model: the block and inline structure, code blocks and front
// matter, tables, entities, pictures from files and data URIs with their warnings, the record of
// picture links per file, and the limits on hostile text.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "core/text/base64.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/markdown/conversion_keys.hpp"
#include "docs/markdown/markdown_import.hpp"
#include "docs/tests/markdown_test_support.hpp"
#include "docs/tests/picture_fixtures.hpp"

namespace ondrel::docs::markdown::import_tests {
namespace {

namespace fs = std::filesystem;
using testing::describe_blocks;

MarkdownImport import(std::string_view text, const std::optional<fs::path>& base = std::nullopt,
                      std::string_view document_path = "") {
    auto imported = markdown_to_document(text, base, document_path);
    EXPECT_TRUE(imported) << text;
    return imported ? std::move(*imported) : MarkdownImport{};
}

std::string described(std::string_view text) { return describe_blocks(import(text).document.blocks); }

struct Case {
    std::string markdown;
    std::string expected;
};

TEST(MarkdownImport, BlocksAndInlineFormatting) {
    const std::vector<Case> cases = {
        {"", "p:"},
        {"# Title", "h1:Title"},
        {"###### x", "h6:x"},
        {"a *b **c** d* e", "p:a _b _**_c_**_ d_ e"},
        {"one\ntwo", "p:one two"},
        {"[x *y*](docs/p.html \"t\")", "p:[x ](docs/p.html)[_y_](docs/p.html)"},
        {"`a*b`", "p:`a*b`"},
        {"~~gone~~", "p:~~gone~~"},
        {"a  \nb", "p:a⏎b"},
        {"a\\\nb", "p:a⏎b"},
        {"**[ligação](<a b.html>)**", "p:[**ligação**](a b.html)"},
        {"> quoted", "p{Quote}:quoted"},
        {"> # Head", "h1:Head"},
        {"***", "hr"},
        {"a\n\n---\n\nb", "p:a | hr | p:b"},
        {"<b>x</b> and a<br>b", "p:<b>x</b> and a<br>b"},
        {"<div>\nhi\n</div>", "p:<div>\nhi\n</div>\n"},
        {"&copy; &amp; &#35; &#x41; &#0; &bogus; &NotNestedGreaterGreater;",
         "p:© & # A \xEF\xBF\xBD &bogus; \xE2\xAA\xA2\xCC\xB8"},
        {"[a](x&amp;y \"t\")", "p:[a](x&y)"},
        {"a\\*b\\_c", "p:a*b_c"},
        {"$x$ and ==y== and ^z^ and [[w]] and :smile:", "p:$x$ and ==y== and ^z^ and [[w]] and :smile:"},
    };
    for (const Case& c : cases) EXPECT_EQ(described(c.markdown), c.expected) << c.markdown;
}

TEST(MarkdownImport, ListsFlattenIntoLevels) {
    const std::vector<Case> cases = {
        {"- [ ] buy\n- [x] sent\n- [X] also", "ul[0:☐ buy;0:☒ sent;0:☒ also]"},
        {"3. a\n4. b", "ol[0:a;0:b]"},
        {"- a\n  - b\n- c", "ul[0:a;1:b;0:c]"},
        {"1. a\n   - b\n2. c", "ol[0:a] | ul[1:b] | ol[0:c]"},
        {"- a\n\n  b", "ul[0:a⏎b]"},
        {"-\n  - b", "ul[1:b;0:]"},
        {"- # In a list\n\npara", "ul[0:In a list] | p:para"},
        {"- text\n  ```\n  code\n  ```", "ul[0:text⏎`code`]"},
        {"- a\n\n  ***\n- b", "ul[0:a] | hr | ul[0:b]"},
        {"- a\n\n  | x | y |\n  |---|---|\n  | 1 | 2 |", "ul[0:a] | table[p:x,p:y/p:1,p:2]"},
        {"* a\n\n+ b", "ul[0:a] | ul[0:b]"},
    };
    for (const Case& c : cases) EXPECT_EQ(described(c.markdown), c.expected) << c.markdown;

    std::string deep;
    for (int level = 0; level < 10; ++level) deep += std::string(static_cast<std::size_t>(level) * 2, ' ') + "- n\n";
    EXPECT_EQ(described(deep), "ul[0:n;1:n;2:n;3:n;4:n;5:n;6:n;7:n;8:n;8:n]");
}

TEST(MarkdownImport, CodeBlocksFrontMatterAndTables) {
    const std::vector<Case> cases = {
        {"```json extra\n[1,\n2]\n```\n\n```py\n```",
         "p{HTMLPreformatted}#_md_codigo_json=910000:`[1,`⏎`2]` | p{HTMLPreformatted}#_md_codigo_py=910001:"},
        {"```x-y+z\n```", "p{HTMLPreformatted}#_md_codigo_x-y_z=910000:"},
        {"```c++ç\nq\n```", "p{HTMLPreformatted}#_md_codigo_c___=910000:`q`"},
        {"    indented\n", "p{HTMLPreformatted}:`indented`"},
        {"```\na\n\nb\n```", "p{HTMLPreformatted}:`a`⏎⏎`b`"},
        {"~~~~\n```\n~~~~", "p{HTMLPreformatted}:`\x60\x60\x60`"},
        {"---\ntitle: x\nlist: [a]\n---\n# T",
         "p{HTMLPreformatted}#_md_codigo__frontmatter=910000:`title: x`⏎`list: [a]` | h1:T"},
        {"---\ntitle: x\n...\ntext", "p{HTMLPreformatted}#_md_codigo__frontmatter=910000:`title: x` | p:text"},
        // Not front matter: a blank line after the opening rule, or no closing line.
        {"---\n\ntext", "hr | p:text"},
        {"---\ntitle: x", "hr | p:title: x"},
        {"| a | b |\n|:--|--:|\n| 1 | 2 |", "table[p@left:a,p@right:b/p@left:1,p@right:2]"},
        {"| a | b | c |\n|---|:-:|---|\n| 1 |", "table[p:a,p@center:b,p:c/p:1,p@center:,p:]"},
        {"| *a* | `b` |\n|---|---|", "table[p:_a_,p:`b`]"},
    };
    for (const Case& c : cases) EXPECT_EQ(described(c.markdown), c.expected) << c.markdown;
}

TEST(MarkdownImport, DefaultStylesCoverWhatTheBodyUses) {
    const Document document = import("> q\n\n```\nx\n```").document;
    for (const std::string_view id : {"Quote", "HTMLPreformatted", "Normal"}) {
        EXPECT_TRUE(std::ranges::any_of(document.styles, [&](const StyleDefinition& s) { return s.style_id == id; })) << id;
    }
}

class MarkdownImages : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_ / "img"); }
    fs::path put(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    MarkdownImport run(std::string_view text, std::string_view document_path = "") {
        return import(text, dir_.path(), document_path);
    }
    ondrel::testing::TempDir dir_;
};

TEST_F(MarkdownImages, EmbeddedPicturesAreRegisteredAndSized) {
    const std::string logo = testing::png_picture(100, 50);
    put("img/logo.png", logo);
    put("my pic.png", testing::png_picture(1200, 600));
    put("pic.png", testing::png_picture(2, 3));
    std::string zero_width = testing::png_picture(1, 1);
    zero_width.replace(16, 4, std::string(4, '\0'));
    put("zero.png", zero_width);
    const std::string payload = text::base64_encode(testing::png_picture(4, 4));

    const std::vector<Case> cases = {
        {"![logo](img/logo.png)", "p:{img logo 952500x476250}"},
        {"![a%20b](my%20pic.png)", "p:{img a%20b 5486400x2743200}"},
        {"![x](pic.png?v=2#top)", "p:{img x 19050x28575}"},
        {"![z](zero.png)", "p:{img z 9525x9525}"},
        {"![d](data:image/png;base64," + payload + ")", "p:{img d 38100x38100}"},
        {"![d](<DATA:whatever;BASE64,  " + payload + "  >)", "p:{img d 38100x38100}"},
        {"![*bold* alt](img/logo.png)", "p:{img bold alt 952500x476250}"},
        {"![a `b` c](img/logo.png)", "p:{img a b c 952500x476250}"},
        {"[![in link](img/logo.png)](https://x.test)", "p:{img in link 952500x476250}"},
        {"![](" + (dir_ / "img/logo.png").string() + ")", "p:{img  952500x476250}"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe_blocks(run(c.markdown).document.blocks), c.expected) << c.markdown;

    const MarkdownImport imported = run("![logo](img/logo.png)");
    const docs::Run& picture = std::get<Paragraph>(imported.document.blocks[0].value).runs[0];
    EXPECT_EQ(picture.text, "\xEF\xBF\xBC");
    ASSERT_TRUE(picture.inline_image);
    EXPECT_EQ(picture.inline_image->mime_type, "image/png");
    EXPECT_EQ(find_image_bytes(picture.inline_image->image_id), logo);
    EXPECT_TRUE(imported.warnings.empty());
    EXPECT_EQ(imported.known_destinations, (KnownDestinations{{image_content_key(logo), "img/logo.png"}}));
}

TEST_F(MarkdownImages, UnusablePicturesBecomeLinksWithWarnings) {
    put("pic.bmp", testing::bmp_picture(2, 2));
    put("fake.png", "not a picture");
    std::string damaged = testing::png_picture(2, 2);
    damaged.replace(12, 4, "IEND");
    put("damaged.png", damaged);
    ASSERT_EQ(::mkfifo((dir_ / "fifo.png").c_str(), 0600), 0);
    {
        std::ofstream big(dir_ / "big.png", std::ios::binary);
        big << testing::png_picture(1, 1);
    }
    fs::resize_file(dir_ / "big.png", kMarkdownImageMaxBytes + 1);

    using enum MarkdownWarningKind;
    struct ImageCase {
        std::string markdown;
        std::string expected;
        MarkdownWarningKind kind;
        std::string source;
    };
    const std::vector<ImageCase> cases = {
        {"![x](http://a.test/p.png)", "p:[x](http://a.test/p.png)", ImagemRemota, "http://a.test/p.png"},
        {"![x](HTTPS://a.test/p.png)", "p:[x](HTTPS://a.test/p.png)", ImagemRemota, "HTTPS://a.test/p.png"},
        {"![x](//a.test/p.png)", "p:[x](//a.test/p.png)", ImagemRemota, "//a.test/p.png"},
        {"![](missing.png)", "p:[missing.png](missing.png)", ImagemAusente, "missing.png"},
        {"![](<a b.png>)", "p:[a b.png](a b.png)", ImagemAusente, "a b.png"},
        {"![d](data:image/png,AAAA)", "p:[d](data:image/png,AAAA)", ImagemAusente, "data:image/png,AAAA"},
        {"![d](data:image/png;base64)", "p:[d](data:image/png;base64)", ImagemAusente, "data:image/png;base64"},
        {"![d](data:image/png;base64,@@)", "p:[d](data:image/png;base64,@@)", ImagemAusente, "data:image/png;base64,@@"},
        {"![b](pic.bmp)", "p:[b](pic.bmp)", ImagemAusente, "pic.bmp"},
        {"![f](fake.png)", "p:[f](fake.png)", ImagemAusente, "fake.png"},
        {"![f](damaged.png)", "p:[f](damaged.png)", ImagemAusente, "damaged.png"},
        {"![f](fifo.png)", "p:[f](fifo.png)", ImagemAusente, "fifo.png"},
        {"![f](/dev/zero)", "p:[f](/dev/zero)", ImagemAusente, "/dev/zero"},
        {"![f](big.png)", "p:[f](big.png)", ImagemAusente, "big.png"},
        {"![f](img)", "p:[f](img)", ImagemAusente, "img"},
        {"**![x](missing.png)**", "p:[**x**](missing.png)", ImagemAusente, "missing.png"},
        {"[![x](missing.png)](https://link.test)", "p:[x](missing.png)", ImagemAusente, "missing.png"},
    };
    for (const ImageCase& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const MarkdownImport imported = run(c.markdown);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.markdown;
        EXPECT_EQ(describe_blocks(imported.document.blocks), c.expected) << c.markdown;
        EXPECT_EQ(imported.warnings, (std::vector<MarkdownImportWarning>{{c.kind, c.source}})) << c.markdown;
    }
}

TEST_F(MarkdownImages, RelativePathsNeedABaseFolder) {
    put("pic.png", testing::png_picture(2, 2));
    const auto relative = markdown_to_document("![x](pic.png)", std::nullopt, "");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->warnings, (std::vector<MarkdownImportWarning>{{MarkdownWarningKind::ImagemAusente, "pic.png"}}));
    const auto absolute = markdown_to_document("![x](" + (dir_ / "pic.png").string() + ")", std::nullopt, "");
    ASSERT_TRUE(absolute);
    EXPECT_TRUE(absolute->warnings.empty());
}

TEST_F(MarkdownImages, LinksAreRecordedPerFile) {
    const std::string picture = testing::png_picture(3, 3);
    put("a.png", picture);
    put("b.png", picture);
    const std::string document = (dir_ / "notas.md").string();
    put("notas.md", "");

    const MarkdownImport both = run("![](a.png) ![](b.png)", document);
    EXPECT_EQ(describe_blocks(both.document.blocks), "p:{img  28575x28575} {img  28575x28575}");
    const KnownDestinations first{{image_content_key(picture), "a.png"}};
    EXPECT_EQ(markdown_record_for_path(document), first);
    // Another spelling of the same file finds the same record.
    EXPECT_EQ(markdown_record_for_path((dir_ / "img" / ".." / "notas.md").string()), first);

    (void)run("![](b.png)", "");
    EXPECT_EQ(markdown_record_for_path(document), first);
    (void)run("no pictures", document);
    EXPECT_EQ(markdown_record_for_path(document), KnownDestinations{});
    EXPECT_EQ(markdown_record_for_path((dir_ / "outro.md").string()), std::nullopt);
}

TEST(MarkdownLimits, DenseBracketsAreTakenLiterally) {
    EXPECT_EQ(escape_dense_brackets("[a](b)\n\n[[c]]\n", 3), "[a](b)\n\n\\[\\[c\\]\\]\n");
    EXPECT_EQ(escape_dense_brackets("\\[x] [y]", 3), "\\[x\\] \\[y\\]");
    EXPECT_EQ(escape_dense_brackets("[a] [b]", 4), "[a] [b]");

    std::string hostile;
    while (hostile.size() < 400'000) hostile += "](\n[";
    const auto started = std::chrono::steady_clock::now();
    const auto imported = markdown_to_document(hostile, std::nullopt, "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    ASSERT_TRUE(imported);
    EXPECT_EQ(std::get<Paragraph>(imported->document.blocks[0].value).runs.front().text.substr(0, 4), "]( [");
}

TEST(MarkdownLimits, ExplodingTablesAndSlowTextsAreRefused) {
    // Every short row is padded to the header's 2,000 columns.
    const auto table = [](int rows) {
        std::string text = "|";
        std::string rule = "|";
        for (int i = 0; i < 2000; ++i) {
            text += "a|";
            rule += "---|";
        }
        text += "\n" + rule + "\n";
        for (int i = 0; i < rows; ++i) text += "x\n";
        return text;
    };
    MarkdownLimits limits;
    limits.max_table_cells = 20'000;
    const auto started = std::chrono::steady_clock::now();
    const auto refused = markdown_to_document(table(5000), std::nullopt, "", limits);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), kMarkdownTooComplex);
    EXPECT_TRUE(markdown_to_document(table(8), std::nullopt, "", limits));

    MarkdownLimits no_time;
    no_time.time_budget = std::chrono::milliseconds(0);
    std::string long_text;
    for (int i = 0; i < 2000; ++i) long_text += "*a* ";
    EXPECT_FALSE(markdown_to_document(long_text, std::nullopt, "", no_time));
}

}  // namespace
}  // namespace ondrel::docs::markdown::import_tests
