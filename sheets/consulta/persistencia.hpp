#pragma once
// The workbook's saved queries and the formulas of its query cells inside the XLSX package: one
// custom XML part of our own, read when the file is opened (a damaged part is logged and ignored,
// the workbook opens without queries) and written beside the sheets when it is saved, since the
// sheet XML keeps only a query cell's value.
#include "sheets/consulta/formulas.hpp"
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::consulta {

struct ConsultasDoPacote {
    std::vector<ConsultaSalva> consultas;
    std::vector<FormulaDeConsulta> formulas;
    bool operator==(const ConsultasDoPacote&) const = default;
};

// What the package's queries part holds; nothing when there is no such part or it cannot be
// read (the latter logged as a warning). Never fails.
ConsultasDoPacote carregar_consultas_do_pacote(std::string_view package_bytes);

// The part's document: malformed XML gives "customXml de consultas: " + the reader's message,
// an undecodable entity in character data the reader's message alone. Unknown elements, source
// kinds and unreadable numbers are passed over; CDATA sections are ignored.
std::expected<ConsultasDoPacote, std::string> ler_consultas(std::string_view part);

// Puts each formula back into its cell (the value stays as read), growing the sheet's rows and
// cells as needed but never past XFD1048576; records whose sheet is gone or not in memory, or
// whose cell is no reference, are dropped.
void aplicar_formulas_de_consulta(Workbook& workbook, std::span<const FormulaDeConsulta> formulas);

// The part's text for the workbook: its saved queries, then its query cells.
std::string escrever_consultas(const Workbook& workbook);

// & < > " ' as entities and carriage return as "&#13;", so that a reader's line-end
// normalisation cannot turn an SQL text's CR LF into LF.
std::string escapar_xml(std::string_view text);

// The part of an element name after its first colon; the empty text for a name that is not UTF-8.
std::string nome_local(std::string_view name);

// The save step: the part under its usual name with its scaffolding and content type.
std::expected<void, PostProcessError> gravar_parte_de_consultas(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::consulta
