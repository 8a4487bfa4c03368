// The JSON form of the records around an edit: one descriptor line per key, in key order.
//
// Row positions, column numbers and row counts are sizes ("usize" in messages). Each numbered
// row is a two-element array of its position and the row; the formula entries of a patch are
// bare arrays. The tagged answers (import warnings, SQLite failures, read-only reasons) carry
// their tag under `codigo`.
#include "sheets/model/edit_records.hpp"

#include "serde/dsl.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

namespace {

const serde::Codec& numbered_row_codec() {
    static const serde::detail_dsl::PairOf<std::uint64_t, Row> codec(&serde::usize_codec,
                                                                      &serde::CodecOf<Row>::get);
    return codec;
}

const serde::Codec& numbered_rows_codec() {
    static const serde::detail_dsl::VectorOf<LinhaNumerada> codec(&numbered_row_codec);
    return codec;
}

// The spill information of a changed cell keeps its three states apart: the key left out (no
// information), null (a spill that has none) and a text.
class DerrameCodec final : public serde::CustomCodec {
    using Derrame = std::optional<std::optional<std::string>>;

public:
    bool read(serde::Source& source, void* out) const override {
        auto& derrame = *static_cast<Derrame*>(out);
        bool was_null = false;
        if (!source.take_null(was_null)) return false;
        if (was_null) {
            derrame.emplace();
            return true;
        }
        return source.read_string(derrame.emplace().emplace(), "a string");
    }
    void write(serde::Sink& sink, const void* value) const override {
        const auto& derrame = *static_cast<const Derrame*>(value);
        if (derrame && *derrame) {
            sink.write_string(**derrame);
        } else {
            sink.write_null();
        }
    }
    bool is_empty(const void* value) const override { return !static_cast<const Derrame*>(value)->has_value(); }
};

const serde::Codec& derrame_codec() {
    static const DerrameCodec codec;
    return codec;
}

}  // namespace

// ---- the result of a recalculation ----

const serde::Codec& serde_codec(const ChangedCell*) {
    static const auto codec = record<ChangedCell>("ChangedCell")
                                  .field("sheet", &ChangedCell::sheet)
                                  .field("row", &ChangedCell::row, usize)
                                  .field("col", &ChangedCell::col, usize)
                                  .field("value", &ChangedCell::value)
                                  .field("derrame", &ChangedCell::derrame, &derrame_codec, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const ChangedChart*) {
    static const auto codec = record<ChangedChart>("ChangedChart")
                                  .field("sheet", &ChangedChart::sheet)
                                  .field("chart_id", &ChangedChart::chart_id)
                                  .field("chart_xml_raw", &ChangedChart::chart_xml_raw);
    return codec;
}

const serde::Codec& serde_codec(const RecomputeResult*) {
    static const auto codec = record<RecomputeResult>("RecomputeResult")
                                  .field("changed", &RecomputeResult::changed, defaulted)
                                  .field("charts", &RecomputeResult::charts, defaulted)
                                  .field("desatualizadas", &RecomputeResult::desatualizadas, if_not_empty);
    return codec;
}

// ---- patches ----

const serde::Codec& serde_codec(const AbaParcial*) {
    static const auto codec = record<AbaParcial>("AbaParcial")
                                  .field("aba", &AbaParcial::aba)
                                  .field("len", &AbaParcial::len, usize)
                                  .field("linhas", &AbaParcial::linhas, &numbered_rows_codec)
                                  .field("revertidas", &AbaParcial::revertidas, if_not_empty | each_usize);
    return codec;
}

const serde::Codec& serde_codec(const RemendoDeLinhas*) {
    static const auto codec = record<RemendoDeLinhas>("RemendoDeLinhas")
                                  .field("aba", &RemendoDeLinhas::aba)
                                  .field("len", &RemendoDeLinhas::len, usize)
                                  .field("inteira", &RemendoDeLinhas::inteira, if_true)
                                  .field("linhas", &RemendoDeLinhas::linhas, &numbered_rows_codec);
    return codec;
}

const serde::Codec& serde_codec(const FormulaDoRemendo*) {
    static const auto codec = record<FormulaDoRemendo>("FormulaDoRemendo")
                                  .field("col", &FormulaDoRemendo::col, usize)
                                  .field("formula", &FormulaDoRemendo::formula)
                                  .field("extra", &FormulaDoRemendo::extra, defaulted)
                                  .tuple_struct();
    return codec;
}

const serde::Codec& serde_codec(const LinhaDeFormulas*) {
    static const auto codec = record<LinhaDeFormulas>("LinhaDeFormulas")
                                  .field("row", &LinhaDeFormulas::row, usize)
                                  .field("formulas", &LinhaDeFormulas::formulas)
                                  .tuple_struct();
    return codec;
}

const serde::Codec& serde_codec(const RemendoDeFormulas*) {
    static const auto codec = record<RemendoDeFormulas>("RemendoDeFormulas")
                                  .field("aba", &RemendoDeFormulas::aba)
                                  .field("len", &RemendoDeFormulas::len, usize)
                                  .field("inteira", &RemendoDeFormulas::inteira, if_true)
                                  .field("linhas", &RemendoDeFormulas::linhas);
    return codec;
}

const serde::Codec& serde_codec(const IdaDaAuditoria*) {
    static const auto codec = record<IdaDaAuditoria>("IdaDaAuditoria")
                                  .field("path", &IdaDaAuditoria::path)
                                  .field("remendos", &IdaDaAuditoria::remendos, if_not_empty)
                                  .field("nomes_da_abertura", &IdaDaAuditoria::nomes_da_abertura, if_true);
    return codec;
}

const serde::Codec& serde_codec(const IdaDaAvaliacao*) {
    static const auto codec = record<IdaDaAvaliacao>("IdaDaAvaliacao")
                                  .field("path", &IdaDaAvaliacao::path)
                                  .field("remendos", &IdaDaAvaliacao::remendos, if_not_empty)
                                  .field("nomes_da_abertura", &IdaDaAvaliacao::nomes_da_abertura, if_true);
    return codec;
}

// ---- SQLite edits and query errors ----

const serde::Codec& serde_codec(const LinhaAlterada*) {
    static const auto codec = record<LinhaAlterada>("LinhaAlterada")
                                  .field("indice", &LinhaAlterada::indice, usize)
                                  .field("linha", &LinhaAlterada::linha);
    return codec;
}

const serde::Codec& serde_codec(const DiferencaDaAba*) {
    static const auto codec = record<DiferencaDaAba>("DiferencaDaAba")
                                  .field("aba", &DiferencaDaAba::aba)
                                  .field("alteradas", &DiferencaDaAba::alteradas, if_not_empty)
                                  .field("removidas", &DiferencaDaAba::removidas, if_not_empty)
                                  .field("cabecalho_das_removidas", &DiferencaDaAba::cabecalho_das_removidas, if_set);
    return codec;
}

const serde::Codec& serde_codec(const PosicaoDoErro*) {
    static const auto codec = record<PosicaoDoErro>("PosicaoDoErro")
                                  .field("inicio", &PosicaoDoErro::inicio)
                                  .field("fim", &PosicaoDoErro::fim)
                                  .field("linha", &PosicaoDoErro::linha)
                                  .field("coluna", &PosicaoDoErro::coluna);
    return codec;
}

// ---- CSV import and the solver ----

const serde::Codec& serde_codec(const CsvImportOptions*) {
    static const auto codec = record<CsvImportOptions>("CsvImportOptions")
                                  .field("delimiter", &CsvImportOptions::delimiter)
                                  .field("has_header", &CsvImportOptions::has_header)
                                  .field("sheet_name", &CsvImportOptions::sheet_name)
                                  .field("decimal_separator", &CsvImportOptions::decimal_separator, if_set);
    return codec;
}

const serde::Codec& serde_codec(const CsvEncoding*) {
    static const auto codec = unit_enum<CsvEncoding>("CsvEncoding", wire_names<CsvEncoding>());
    return codec;
}

const serde::Codec& serde_codec(const SolverConstraintDto*) {
    static const auto codec = record<SolverConstraintDto>("SolverConstraintDto")
                                  .field("cell", &SolverConstraintDto::cell)
                                  .field("op", &SolverConstraintDto::op)
                                  .field("value", &SolverConstraintDto::value, if_set);
    return codec;
}

// ---- answers of the imports and of the SQLite commands ----

const serde::Codec& serde_codec(const AvisoAcimaDaGrade*) {
    static const auto codec = record<AvisoAcimaDaGrade>("AvisoDeImportacao", "AcimaDaGrade")
                                  .field("total", &AvisoAcimaDaGrade::total)
                                  .field("grade", &AvisoAcimaDaGrade::grade);
    return codec;
}

const serde::Codec& serde_codec(const AvisoArrayComoTexto*) {
    static const auto codec = record<AvisoArrayComoTexto>("AvisoDeImportacao", "ArrayComoTexto")
                                  .field("colunas", &AvisoArrayComoTexto::colunas)
                                  .field("registros", &AvisoArrayComoTexto::registros);
    return codec;
}

const serde::Codec& serde_codec(const AvisoDeImportacao*) {
    static const auto codec = enum_of<AvisoDeImportacao>("AvisoDeImportacao", internally_tagged("codigo"))
                                  .variant("acima_da_grade")
                                  .variant("array_como_texto");
    return codec;
}

const serde::Codec& serde_codec(const ResultadoDeImportacao*) {
    static const auto codec = record<ResultadoDeImportacao>("ResultadoDeImportacao")
                                  .field("sheet", &ResultadoDeImportacao::sheet)
                                  .field("tipos", &ResultadoDeImportacao::tipos)
                                  .field("total_de_linhas", &ResultadoDeImportacao::total_de_linhas)
                                  .field("avisos", &ResultadoDeImportacao::avisos, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const SqliteSaveError::NaoESqlite*) {
    static const auto codec = record<SqliteSaveError::NaoESqlite>("SqliteSaveError", "NaoESqlite")
                                  .field("caminho", &SqliteSaveError::NaoESqlite::caminho);
    return codec;
}

const serde::Codec& serde_codec(const SqliteSaveError::Io*) {
    static const auto codec =
        record<SqliteSaveError::Io>("SqliteSaveError", "Io").field("mensagem", &SqliteSaveError::Io::mensagem);
    return codec;
}

const serde::Codec& serde_codec(const SqliteSaveError::Banco*) {
    static const auto codec = record<SqliteSaveError::Banco>("SqliteSaveError", "Banco")
                                  .field("mensagem", &SqliteSaveError::Banco::mensagem);
    return codec;
}

const serde::Codec& serde_codec(const SqliteSaveError::Ocupado*) {
    static const auto codec = record<SqliteSaveError::Ocupado>("SqliteSaveError", "Ocupado");
    return codec;
}

const serde::Codec& serde_codec(const SqliteSaveError::ColunasMudaram*) {
    static const auto codec = record<SqliteSaveError::ColunasMudaram>("SqliteSaveError", "ColunasMudaram")
                                  .field("aba", &SqliteSaveError::ColunasMudaram::aba)
                                  .field("faltando", &SqliteSaveError::ColunasMudaram::faltando)
                                  .field("sobrando", &SqliteSaveError::ColunasMudaram::sobrando);
    return codec;
}

const serde::Codec& serde_codec(const SqliteSaveError::ChaveDuplicada*) {
    static const auto codec = record<SqliteSaveError::ChaveDuplicada>("SqliteSaveError", "ChaveDuplicada")
                                  .field("aba", &SqliteSaveError::ChaveDuplicada::aba)
                                  .field("linha", &SqliteSaveError::ChaveDuplicada::linha);
    return codec;
}

const serde::Codec& serde_codec(const SqliteSaveError::ChaveVazia*) {
    static const auto codec = record<SqliteSaveError::ChaveVazia>("SqliteSaveError", "ChaveVazia")
                                  .field("aba", &SqliteSaveError::ChaveVazia::aba)
                                  .field("linha", &SqliteSaveError::ChaveVazia::linha);
    return codec;
}

const serde::Codec& serde_codec(const SqliteSaveError::ArquivoDoApp*) {
    static const auto codec = record<SqliteSaveError::ArquivoDoApp>("SqliteSaveError", "ArquivoDoApp");
    return codec;
}

const serde::Codec& serde_codec(const SqliteSaveErrorKind*) {
    static const auto codec = enum_of<SqliteSaveErrorKind>("SqliteSaveError", internally_tagged("codigo"))
                                  .variant("nao_e_sqlite")
                                  .variant("io")
                                  .variant("banco")
                                  .variant("ocupado")
                                  .variant("colunas_mudaram")
                                  .variant("chave_duplicada")
                                  .variant("chave_vazia")
                                  .variant("arquivo_do_app");
    return codec;
}

}  // namespace ondrel::sheets
