#include "sheets/xml_postprocess/queries_part.hpp"

#include "sheets/consulta/formulas.hpp"
#include "sheets/model/a1.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/custom_xml_part.hpp"

#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {

// The queries' escaping: the five entities, and a carriage return as a character reference so
// that the reader gets it back.
std::string esc(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (const char c : v) {
        switch (c) {
            case '\r': out += "&#13;"; break;
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&apos;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::vector<QueryFormula> query_formulas(const Workbook& wb) {
    std::vector<QueryFormula> out;
    for (const consulta::FormulaDeConsulta& f : consulta::coletar_formulas_de_consulta(wb)) {
        QueryFormula q;
        q.aba = f.sheet;
        q.celula = format_cell_ref(f.row, f.col);
        for (const Sheet& sheet : wb.sheets) {
            if (sheet.name != f.sheet) continue;
            const auto& rows = sheet.rows.get();
            if (f.row < rows.size() && f.col < rows[f.row].cells.size() && rows[f.row].cells[f.col].formula)
                q.formula = *rows[f.row].cells[f.col].formula;
            break;
        }
        if (!f.spill.empty()) q.derrame = f.spill;
        out.push_back(std::move(q));
    }
    return out;
}

}  // namespace

std::string write_consultas_xml(const std::vector<ConsultaSalva>& consultas, const std::vector<QueryFormula>& formulas) {
    std::string out = fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><ondrelConsultas xmlns="{}">)",
                                  kConsultasNamespace);
    for (const ConsultaSalva& c : consultas) {
        out += fmt::format(R"(<consulta id="{}" nome="{}" aba="{}" celula="{}")", esc(c.id), esc(c.nome), esc(c.aba),
                           esc(c.celula));
        if (c.ultima_execucao) out += fmt::format(R"( ultimaExecucao="{}")", esc(*c.ultima_execucao));
        if (c.linhas) out += fmt::format(R"( linhas="{}")", *c.linhas);
        if (c.colunas) out += fmt::format(R"( colunas="{}")", *c.colunas);
        out += fmt::format("><sql>{}</sql>", esc(c.sql));
        for (const FonteDaConsulta& f : c.fontes) {
            out += fmt::format(R"(<fonte nome="{}" tipo="{}" caminho="{}")", esc(f.nome), wire_name(f.tipo), esc(f.caminho));
            if (f.absoluto) out += fmt::format(R"( absoluto="{}")", esc(*f.absoluto));
            out += "/>";
        }
        if (c.banco) {
            const OrigemDeBanco& b = *c.banco;
            out += fmt::format(R"(<banco motor="{}" servidor="{}" nome="{}" usuario="{}")", esc(b.motor), esc(b.servidor),
                               esc(b.banco), esc(b.usuario));
            if (b.porta) out += fmt::format(R"( porta="{}")", *b.porta);
            if (b.tls) out += fmt::format(R"( tls="{}")", esc(*b.tls));
            if (b.aceitar_certificado) out += R"( aceitarCertificado="1")";
            out += "/>";
        }
        out += "</consulta>";
    }
    for (const QueryFormula& f : formulas) {
        out += fmt::format(R"(<formula aba="{}" celula="{}")", esc(f.aba), esc(f.celula));
        if (f.derrame) out += fmt::format(R"( derrame="{}")", esc(*f.derrame));
        out += fmt::format(">{}</formula>", esc(f.formula));
    }
    return out + "</ondrelConsultas>";
}

std::expected<void, PostProcessError> inject_consultas_part(writer::PackageEntries& entries, const Workbook& workbook) {
    std::string body = write_consultas_xml(workbook.consultas, query_formulas(workbook));
    add_custom_xml_part(entries, CustomXmlPart{kConsultasItem, "ondrelConsultas", kConsultasNamespace,
                                               "{0B2C6F1E-6A39-4C8E-9D3B-7E5A1C2F6669}", "rIdOndrelConsultas"});
    return put_custom_xml_item(entries, kConsultasItem, std::move(body));
}

}  // namespace ondrel::sheets::xml_postprocess
