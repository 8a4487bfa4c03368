// Sheet part readers at open: the hyperlinks and the notes of 50 sheets (20,000 hyperlinks, half
// through relationships and half to places in the workbook, and 10,000 notes, half with formatted
// runs), read as the open reads them, beside the unavoidable work of inflating the same parts
// (worksheet, its relationships, its comments part) and tokenising them once with the XML pull
// reader alone. The readers walk each part once, so their time should stay within a small factor
// of that floor. With a path argument the package is also written there, for other programs to
// load; the whole open of the package is timed too, to set beside theirs.
#include "bench/best_time.hpp"
#include "core/time/civil.hpp"
#include "core/xml/reader.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"
#include "sheets/comments.hpp"
#include "sheets/hyperlinks.hpp"
#include "sheets/reader/reader.hpp"
#include "sheets/reader/sheet_paths.hpp"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ondrel;

constexpr int kSheets = 50;
constexpr int kLinksPerSheet = 400;
constexpr int kNotesPerSheet = 200;

std::string worksheet() {
    std::string s = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>";
    for (int r = 1; r <= kLinksPerSheet; ++r) {
        const std::string row = std::to_string(r);
        s += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><v>" + row + "</v></c><c r=\"B" + row + "\" t=\"inlineStr\"><is><t>link " +
             row + "</t></is></c></row>";
    }
    s += "</sheetData><hyperlinks>";
    for (int r = 1; r <= kLinksPerSheet; ++r) {
        const std::string row = std::to_string(r);
        s += r % 2 ? "<hyperlink ref=\"B" + row + "\" r:id=\"rIdL" + row + "\"/>"
                   : "<hyperlink ref=\"B" + row + "\" location=\"'S1'!A" + row + "\" display=\"ir\"/>";
    }
    return s + "</hyperlinks><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
               "footer=\"0.3\"/><legacyDrawing r:id=\"rIdV\"/></worksheet>";
}

std::string worksheet_rels(int sheet) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int r = 1; r <= kLinksPerSheet; r += 2) {
        s += "<Relationship Id=\"rIdL" + std::to_string(r) +
             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
             "Target=\"https://exemplo.com.br/relatorio?id=" + std::to_string(r) + "&amp;aba=" + std::to_string(sheet) +
             "\" TargetMode=\"External\"/>";
    }
    const std::string n = std::to_string(sheet);
    return s + "<Relationship Id=\"rIdC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" "
               "Target=\"../comments" + n + ".xml\"/><Relationship Id=\"rIdV\" "
               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\" "
               "Target=\"../drawings/vmlDrawing" + n + ".vml\"/></Relationships>";
}

std::string comments() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                    "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors>"
                    "<author>Ana Souza</author><author>Bruno</author></authors><commentList>";
    for (int r = 1; r <= kNotesPerSheet; ++r) {
        const std::string row = std::to_string(r);
        s += "<comment ref=\"A" + row + "\" authorId=\"" + std::to_string(r % 2) + "\"><text>";
        s += r % 2 ? "<r><rPr><b/><sz val=\"9\"/><rFont val=\"Tahoma\"/></rPr><t>Ana Souza:</t></r><r><rPr><sz val=\"9\"/>"
                     "<rFont val=\"Tahoma\"/></rPr><t xml:space=\"preserve\">\nConferir o valor da linha " + row + "</t></r>"
                   : "<t>Nota simples da linha " + row + " &amp; revisada</t>";
        s += "</text></comment>";
    }
    return s + "</commentList></comments>";
}

struct Package {
    std::shared_ptr<const std::string> bytes;
    std::vector<std::string> sheet_parts;
};

Package build_package() {
    Package p;
    zip::Writer w(time::UtcTime{1'600'000'000, 0});
    std::string workbook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::string types = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
                        "<Override PartName=\"/xl/workbook.xml\" "
                        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    const std::string sheet_xml = worksheet();
    const std::string notes_xml = comments();
    for (int i = 1; i <= kSheets; ++i) {
        const std::string n = std::to_string(i);
        workbook += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" + n + ".xml\"/>";
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                 "<Override PartName=\"/xl/comments" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>";
        p.sheet_parts.push_back("xl/worksheets/sheet" + n + ".xml");
        (void)w.add(p.sheet_parts.back(), sheet_xml);
        (void)w.add("xl/worksheets/_rels/sheet" + n + ".xml.rels", worksheet_rels(i));
        (void)w.add("xl/comments" + n + ".xml", notes_xml);
        (void)w.add("xl/drawings/vmlDrawing" + n + ".vml", "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\"></xml>");
    }
    (void)w.add("[Content_Types].xml", types + "</Types>");
    (void)w.add("_rels/.rels",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"xl/workbook.xml\"/></Relationships>");
    (void)w.add("xl/workbook.xml", workbook + "</sheets></workbook>");
    (void)w.add("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
    p.bytes = std::make_shared<const std::string>(*w.finish());
    return p;
}

std::size_t tokenise(std::string_view xml) {
    xml::Reader reader(xml, xml::ReaderOptions{.check_end_names = true, .validate_utf8 = false});
    std::size_t events = 0;
    for (auto ev = reader.next(); ev && ev->kind != xml::EventKind::EndOfInput; ev = reader.next()) ++events;
    return events;
}

}  // namespace

int main(int argc, char** argv) {
    const Package p = build_package();
    if (argc > 1) std::ofstream(argv[1], std::ios::binary) << *p.bytes;
    const zip::Archive package = *zip::open_package(p.bytes);

    std::size_t links = 0;
    std::size_t notes = 0;
    const double readers = bench::best_ms(7, [&] {
        links = notes = 0;
        for (const std::string& part : p.sheet_parts) {
            const std::string xml = *zip::read_zip_entry(package, part);
            links += sheets::read_hyperlinks(part, sheets::reader::strip_sheet_data(xml), package)->size();
            notes += sheets::read_comments_of_sheet_part(package, part)->size();
        }
    });
    std::size_t events = 0;
    const double floor = bench::best_ms(7, [&] {
        events = 0;
        for (int i = 1; i <= kSheets; ++i) {
            const std::string n = std::to_string(i);
            for (const std::string& part : {"xl/worksheets/sheet" + n + ".xml", "xl/worksheets/_rels/sheet" + n + ".xml.rels",
                                            "xl/comments" + n + ".xml"}) {
                events += tokenise(*zip::read_zip_entry(package, part));
            }
        }
    });
    // The whole open of the same package (cells, formatting and these readers, sheets on workers),
    // to set beside other programs' load of the written file.
    const double open = bench::best_ms(3, [&] { (void)sheets::reader::read_workbook(p.bytes, std::nullopt); });
    std::printf("whole open: %.1f ms\n", open);
    std::printf("hyperlinks %zu, notes %zu (inflate + tokenise: %zu events)\n", links, notes, events);
    std::printf("readers: %.1f ms; inflate + tokenise alone: %.1f ms; ratio %.2f\n", readers, floor, readers / floor);
    return links == kSheets * kLinksPerSheet && notes == kSheets * kNotesPerSheet ? 0 : 1;
}
