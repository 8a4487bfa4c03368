#pragma once
// The workbook's saved queries and the cells that call the query function, kept in the program's
// own custom XML part customXml/itemOndrelConsultas.xml (root ondrelConsultas), with its
// properties part and the workbook relationship rIdOndrelConsultas. The part names no password.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// The part's namespace: the reader of the part matches the same text.
inline constexpr std::string_view kConsultasNamespace = "urn:ondrel:tabrix:consultas:1";
inline constexpr std::string_view kConsultasItem = "customXml/itemOndrelConsultas.xml";

struct QueryFormula {
    std::string aba, celula, formula;
    std::optional<std::string> derrame;
};

std::string write_consultas_xml(const std::vector<ConsultaSalva>& consultas, const std::vector<QueryFormula>& formulas);

std::expected<void, PostProcessError> inject_consultas_part(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
