// Legacy .doc files as LibreOffice writes them (from python-docx documents with accents and a
// table, one short enough for the mini stream and one long enough for regular sectors): the
// imported text has the words catdoc reads from the same files, in the same order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "docs/legacy_doc/legacy_doc.hpp"
#include "interop_support.hpp"

namespace ondrel::docs::legacy_doc {
namespace {

using namespace interop;

constexpr std::string_view kMakeDocuments = R"PY(
import docx
d = docx.Document()
d.add_paragraph('Relatório de ação — café, chá e pão')
t = d.add_table(rows=2, cols=2)
t.cell(0, 0).text = 'Célula um'
t.cell(0, 1).text = 'Célula dois'
t.cell(1, 0).text = 'Preço'
t.cell(1, 1).text = '€ 12,50'
d.add_paragraph('Última linha')
d.save('curto.docx')
d = docx.Document()
for i in range(600):
    d.add_paragraph('Parágrafo %d com acentuação e coração' % i)
d.save('longo.docx')
)PY";

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

TEST(LegacyDocInterop, TextMatchesCatdoc) {
    const auto dir = scratch_dir("legacy_doc_interop");
    ASSERT_EQ(run_python(dir, kMakeDocuments).status, 0);
    ASSERT_EQ(soffice_convert(dir, {dir / "curto.docx", dir / "longo.docx"}, "doc", dir).status, 0);
    for (std::string_view name : {"curto.doc", "longo.doc"}) {
        auto document = import_legacy_doc_text(read_file(dir / name));
        ASSERT_TRUE(document.has_value()) << name;
        std::string ours;
        for (const Block& block : document->blocks) ours += std::get<Paragraph>(block.value).runs.at(0).text + "\n";
        const auto peer = run("catdoc -d utf-8 " + quote((dir / name).string()));
        ASSERT_EQ(peer.status, 0) << peer.output;
        EXPECT_EQ(words(ours), words(peer.output)) << name;
    }
}

}  // namespace
}  // namespace ondrel::docs::legacy_doc
