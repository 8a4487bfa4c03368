// Styles, document properties and comments against independent programs: python-docx lists the
// same styles after open and save of its own template and of a LibreOffice-made document, reads
// the saved core properties, and LibreOffice reads three saved comments (a reply, a resolved
// one) as annotations around the commented words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/api/write_docx.hpp"
#include "docs/passes/document_properties.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/styles/styles_scan.hpp"
#include "docs/tests/package_lint.hpp"
#include "interop_support.hpp"
#include "ooxml/app_properties.hpp"
#include "storage/migrations.hpp"
#include "storage/settings.hpp"
#include "storage/sqlite/connection.hpp"

namespace ondrel::docs {
namespace {

using namespace interop;

constexpr std::string_view kMakeTemplate = R"PY(
import docx
d = docx.Document()
d.add_heading('Título', 1)
d.add_paragraph('Um parágrafo com estilo de citação.', style='Quote')
d.save('modelo.docx')
)PY";

// One line per style: id, name, type and the id of its base style.
constexpr std::string_view kListStyles = R"PY(
import sys, docx
for path in sys.argv[1:]:
    lines = []
    for s in docx.Document(path).styles:
        base = getattr(s, 'base_style', None)
        base = base.style_id if base is not None else ''
        lines.append(f'{s.style_id}|{s.name}|{s.type}|{base}')
    open(path + '.styles', 'w').write('\n'.join(lines))
)PY";

TEST(StylesInterop, StylesSurviveOpenAndSave) {
    const auto dir = scratch_dir("styles_roundtrip");
    const auto made = run_python(dir, kMakeTemplate);
    ASSERT_EQ(made.status, 0) << made.output;
    const auto lo = soffice_convert(dir, {dir / "modelo.docx"}, "docx:MS Word 2007 XML", dir / "lo");
    ASSERT_EQ(lo.status, 0) << lo.output;
    std::vector<std::string> paths;
    for (const auto& source : {dir / "modelo.docx", dir / "lo" / "modelo.docx"}) {
        const std::string bytes = read_file(source);
        auto parsed = reader::parse_docx(bytes);
        ASSERT_TRUE(parsed) << source << ": " << parsed.error();
        ASSERT_FALSE(parsed->document.styles.empty()) << source;
        auto saved = api::write_docx(parsed->document, std::nullopt, nullptr);
        ASSERT_TRUE(saved) << saved.error().message();
        EXPECT_EQ(docs::testing::lint_package(*saved), std::vector<std::string>{}) << source;
        // Every style's unrecognised children, the defaults, latent styles and root attributes
        // come back byte for byte.
        EXPECT_EQ(styles::read_style_definitions(*saved), styles::read_style_definitions(bytes)) << source;
        const auto preamble = styles::read_styles_preamble(bytes);
        EXPECT_EQ(styles::read_styles_preamble(*saved), preamble) << source;
        const auto copy = source.parent_path() / ("copia-" + source.filename().string());
        write_file(copy, *saved);
        paths.push_back(source.string());
        paths.push_back(copy.string());
    }
    // python-docx's template declares extension namespaces and mc:Ignorable on its root.
    const auto template_preamble = styles::read_styles_preamble(read_file(dir / "modelo.docx"));
    ASSERT_TRUE(template_preamble && template_preamble->root_extra_attrs);
    EXPECT_NE(template_preamble->root_extra_attrs->find("mc:Ignorable"), std::string::npos);
    EXPECT_TRUE(template_preamble->latent_styles_xml);

    const auto listed = run_python(dir, kListStyles, paths);
    ASSERT_EQ(listed.status, 0) << listed.output;
    for (std::size_t i = 0; i < paths.size(); i += 2) {
        const std::string before = read_file(paths[i] + ".styles");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(read_file(paths[i + 1] + ".styles"), before) << paths[i];
    }
}

constexpr std::string_view kCoreProperties = R"PY(
import sys, docx, datetime, zipfile, re
d = docx.Document(sys.argv[1])
cp = d.core_properties
age = datetime.datetime.now(datetime.timezone.utc) - cp.modified.replace(tzinfo=datetime.timezone.utc)
app = zipfile.ZipFile(sys.argv[1]).read('docProps/app.xml').decode()
words = re.search(r'<Words>(\d+)</Words>', app).group(1)
print(f'{cp.last_modified_by}|{cp.title}|{abs(age.total_seconds()) < 3600}|{words}')
)PY";

TEST(PropertiesInterop, PythonDocxReadsTheSavedProperties) {
    auto db = storage::sqlite::Connection::open_in_memory();
    ASSERT_TRUE(db);
    ASSERT_TRUE(storage::run_migrations(*db));
    ASSERT_TRUE(storage::set_app_setting(*db, passes::kAuthorSetting, " Ana Lima "));
    Document document;
    document.blocks = {Block{Paragraph{.runs = {docs::Run{.text = "Três palavras aqui"}}}},
                       Block{Heading{.level = 1, .runs = {docs::Run{.text = "Mais duas"}}}}};
    document.core_properties = ooxml::CorePropertiesEdit{.title = "Relatório"};
    auto saved = api::write_docx(document, std::nullopt, &*db);
    ASSERT_TRUE(saved) << saved.error().message();
    const auto dir = scratch_dir("properties_python");
    write_file(dir / "propriedades.docx", *saved);
    const auto read = run_python(dir, kCoreProperties, {(dir / "propriedades.docx").string()});
    ASSERT_EQ(read.status, 0) << read.output;
    const auto words = ooxml::compute_text_statistics(passes::body_statistics_text(document.blocks)).words;
    ASSERT_TRUE(words);
    EXPECT_EQ(read.output, "Ana Lima|Relatório|True|" + std::to_string(*words) + "\n");
}

// Each annotation of the converted document, sorted: author, text, and the text between it and
// its end (other annotations left out).
constexpr std::string_view kAnnotations = R"PY(
import sys, re, html
odt = open(sys.argv[1], encoding='utf-8').read()
strip = lambda s: html.unescape(re.sub(r'<[^>]*>', '', re.sub(r'<office:annotation[ >].*?</office:annotation>', '', s, flags=re.S)))
lines = []
for m in re.finditer(r'<office:annotation( [^>]*)?>(.*?)</office:annotation>', odt, re.S):
    attrs, inner = m.group(1) or '', m.group(2)
    author = strip(re.search(r'<dc:creator>(.*?)</dc:creator>', inner).group(1))
    texts = ''.join(strip(p) for p in re.findall(r'<text:p[^>]*>(.*?)</text:p>', inner, re.S))
    name = re.search(r'office:name="([^"]*)"', attrs)
    covered = ''
    if name:
        end = odt.find('<office:annotation-end office:name="' + name.group(1) + '"', m.end())
        covered = strip(odt[m.end():end]) if end >= 0 else '(sem fim)'
    lines.append(f'{author}|{texts}|{covered}')
print('\n'.join(sorted(lines)))
)PY";

TEST(CommentsInterop, LibreOfficeReadsThreeAnnotationsAroundTheCommentedWords) {
    Document document;
    for (const std::string_view text : {"Primeiro parágrafo.", "O texto comentado fica aqui.", "Fim & resolvido."}) {
        document.blocks.push_back(Block{Paragraph{.runs = {docs::Run{.text = std::string(text)}}}});
    }
    document.comments = {
        Comment{.id = "0", .author = "Ana", .text = "Revise isto", .range_paragraph_index = 1,
                .range_text_preview = "texto comentado", .start_offset = 2, .end_offset = 17, .created_at = 1700000000},
        Comment{.id = "1", .author = "Bruno", .text = "Feito", .range_paragraph_index = 1,
                .range_text_preview = "texto comentado", .start_offset = 2, .end_offset = 17, .parent_id = "0"},
        Comment{.id = "2", .author = "Carla", .text = "Ok & certo", .range_paragraph_index = 2,
                .range_text_preview = "resolvido", .start_offset = 6, .end_offset = 15, .resolved = true},
    };
    auto saved = api::write_docx(document, std::nullopt, nullptr);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(docs::testing::lint_package(*saved), std::vector<std::string>{});
    const auto dir = scratch_dir("comments_libreoffice");
    write_file(dir / "comentarios.docx", *saved);
    const auto fodt = soffice_convert(dir, {dir / "comentarios.docx"}, "fodt", dir / "fodt");
    ASSERT_EQ(fodt.status, 0) << fodt.output;
    const auto listed = run_python(dir, kAnnotations, {(dir / "fodt" / "comentarios.fodt").string()});
    ASSERT_EQ(listed.status, 0) << listed.output;
    EXPECT_EQ(listed.output,
              "Ana|Revise isto|texto comentado\n"
              "Bruno|Feito|texto comentado\n"
              "Carla|Ok & certo|resolvido\n");
}

}  // namespace
}  // namespace ondrel::docs
