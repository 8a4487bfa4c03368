#pragma once
// Small parts and packages for the styles tests, built in code.
#include "core/time/civil.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::sheets::styles::testing {

// The colour scheme of the default Office theme: dk1 and lt1 as system colours.
inline std::string theme_xml(const std::string& scheme_body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office\">"
           "<a:themeElements><a:clrScheme name=\"Office\">" +
           scheme_body +
           "</a:clrScheme><a:fontScheme name=\"Office\"><a:majorFont><a:latin typeface=\"Calibri\"/>"
           "</a:majorFont></a:fontScheme></a:themeElements></a:theme>";
}

inline const std::string kOfficeScheme =
    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2>"
    "<a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1>"
    "<a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2>"
    "<a:accent3><a:srgbClr val=\"A5A5A5\"/></a:accent3>"
    "<a:accent4><a:srgbClr val=\"FFC000\"/></a:accent4>"
    "<a:accent5><a:srgbClr val=\"5B9BD5\"/></a:accent5>"
    "<a:accent6><a:srgbClr val=\"70AD47\"/></a:accent6>"
    "<a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink>"
    "<a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink>";

inline const std::vector<std::string> kOfficeColors{"000000", "FFFFFF", "44546A", "E7E6E6", "4472C4", "ED7D31",
                                                    "A5A5A5", "FFC000", "5B9BD5", "70AD47", "0563C1", "954F72"};

inline std::string styles_xml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
           body + "</styleSheet>";
}

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::shared_ptr<const std::string> make_package(const Entries& entries) {
    zip::Writer w(time::UtcTime{1'600'000'000, 0});
    for (const auto& [name, bytes] : entries) (void)w.add(name, bytes);
    return std::make_shared<const std::string>(*w.finish());
}

inline zip::Archive open_package(const Entries& entries) { return *zip::Archive::open(make_package(entries)); }

// A workbook part listing sheets by relationship id, and its relationships part.
inline std::string workbook_xml(const std::vector<std::string>& rel_ids) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    for (std::size_t i = 0; i < rel_ids.size(); ++i) {
        out += "<sheet name=\"S" + std::to_string(i + 1) + "\" sheetId=\"" + std::to_string(i + 1) + "\"";
        if (!rel_ids[i].empty()) out += " r:id=\"" + rel_ids[i] + "\"";
        out += "/>";
    }
    return out + "</sheets></workbook>";
}

struct Rel {
    std::string id;
    std::string target;
    bool external = false;
};

inline std::string workbook_rels(const std::vector<Rel>& rels) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const Rel& r : rels) {
        out += "<Relationship Id=\"" + r.id +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"" +
               r.target + "\"" + (r.external ? " TargetMode=\"External\"" : "") + "/>";
    }
    return out + "</Relationships>";
}

inline std::string worksheet_xml(const std::string& after_data = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" +
           after_data + "</worksheet>";
}

}  // namespace ondrel::sheets::styles::testing
