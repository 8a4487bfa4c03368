// The document's JSON text as another JSON reader sees it: Python's json module (Debian's own
// python3) accepts the text of a document with every key set, finds the keys of the document and
// of its nested records in the order the front end expects, and writes the same text back when
// asked for compact output, so nothing in it depends on our own reader's leniency.
#include <gtest/gtest.h>

#include <string>

#include "docs/model/model_serde.hpp"
#include "docs/tests/document_json_fixture.hpp"
#include "interop_support.hpp"

namespace ondrel::docs {
namespace {

using namespace interop;

// Prints the key order of the document and of the first element of each nested record kind,
// then whether a compact dump gives back the very bytes read.
constexpr std::string_view kShowKeys = R"PY(
import json, sys
text = open(sys.argv[1], encoding='utf-8').read()
d = json.loads(text)
print('document', ','.join(d))
print('section', ','.join(d['sections'][0]['properties']))
print('page_borders', ','.join(d['sections'][0]['properties']['page_borders']))
print('comment', ','.join(d['comments'][0]))
print('style', ','.join(d['styles'][0]))
print('cascade', ','.join(d['style_cascade']))
print('numbering', ','.join(d['numbering']))
print('protection', ','.join(d['protection']))
print('same', json.dumps(d, ensure_ascii=False, separators=(',', ':')) == text)
)PY";

TEST(DocumentJsonInterop, PythonReadsEveryKeyInOrderAndWritesTheSameText) {
    const auto dir = scratch_dir("document_json");
    std::string text;
    serialize_document(text, document_json_fixture::full_document());
    write_file(dir / "document.json", text);

    const auto shown = run_python(dir, kShowKeys, {(dir / "document.json").string()});
    ASSERT_EQ(shown.status, 0) << shown.output;

    std::string document_keys;
    for (const auto key : document_json_fixture::kDocumentKeys) {
        if (!document_keys.empty()) document_keys += ',';
        document_keys += key;
    }
    const std::string expected =
        "document " + document_keys + "\n" +
        "section page_size,margins,orientation,columns,title_pg,page_borders,line_numbering,columns_layout,"
        "page_size_raw_xml,page_margin_raw_xml,page_num_type_raw_xml,doc_grid_raw_xml,section_start\n"
        "page_borders top,right,offset_from,extra_attrs\n"
        "comment id,author,date,text,range_paragraph_index,range_text_preview,start_offset,end_offset,"
        "end_paragraph_index,parent_id,resolved,created_at\n"
        "style style_id,style_type,default,custom,name,based_on,next,run_props_xml,para_props_xml,raw_children\n"
        "cascade Heading1,Normal\n"
        "numbering 1,1000\n"
        "protection edit,enforced,raw_attrs\n"
        "same True\n";
    EXPECT_EQ(shown.output, expected);
}

}  // namespace
}  // namespace ondrel::docs
