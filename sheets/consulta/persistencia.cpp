// The queries part, read and written. Reading is all or nothing: a part that fails anywhere gives
// no queries and no formulas, never half of them. Writing emits no whitespace outside values, so
// what is read back is exactly what was written.
#include "sheets/consulta/persistencia.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"
#include "core/zip/package.hpp"
#include "sheets/formula/dynamic_array.hpp"
#include "sheets/parte_do_ondrel.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/custom_xml_part.hpp"
#include "sheets/xml_entities.hpp"
#include "sheets/xml_postprocess/xml_text_edit.hpp"

#include <charconv>
#include <limits>

namespace ondrel::sheets::consulta {

namespace {

constexpr std::string_view kAlvoDoLog = "ondrel_sheets::consulta::persistencia";
constexpr std::uint64_t kLinhasDaGrade = 1048576;
constexpr std::uint64_t kColunasDaGrade = 16384;

// Decimal digits with an optional leading "+", within the type's range; none otherwise.
template <class T>
std::optional<T> numero_sem_sinal(const std::optional<std::string>& texto) {
    if (!texto) return std::nullopt;
    std::string_view s = *texto;
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
    T valor{};
    const auto [fim, ec] = std::from_chars(s.data(), s.data() + s.size(), valor);
    if (ec != std::errc() || fim != s.data() + s.size()) return std::nullopt;
    return valor;
}

std::optional<TipoDaFonte> tipo_da_fonte(const std::optional<std::string>& texto) {
    if (!texto) return std::nullopt;
    const auto& nomes = EnumNames<TipoDaFonte>::names;
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        if (nomes[i] == *texto) return static_cast<TipoDaFonte>(i);
    }
    return std::nullopt;
}

std::string atributo(const xml::Event& tag, std::string_view nome) { return read_attr(tag, nome).value_or(""); }

}  // namespace

std::string nome_local(std::string_view name) { return std::string(local_name_strict_view(name)); }

std::expected<ConsultasDoPacote, std::string> ler_consultas(std::string_view part) {
    ConsultasDoPacote lido;
    std::optional<ConsultaSalva> consulta;
    std::optional<FormulaDeConsulta> formula;
    bool dentro_do_sql = false;
    xml::Reader reader(part);
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::unexpected("customXml de consultas: " + ev.error().message());
        switch (ev->kind) {
            case xml::EventKind::EndOfInput: return lido;
            case xml::EventKind::StartTag: {
                const std::string nome = nome_local(ev->name);
                if (nome == "sql") {
                    dentro_do_sql = true;
                } else if (nome == "formula") {
                    formula = FormulaDeConsulta{atributo(*ev, "aba"), atributo(*ev, "celula"), "", read_attr(*ev, "derrame")};
                } else if (nome == "consulta") {
                    consulta = ConsultaSalva{atributo(*ev, "id"),
                                             atributo(*ev, "nome"),
                                             "",
                                             atributo(*ev, "aba"),
                                             atributo(*ev, "celula"),
                                             read_attr(*ev, "ultimaExecucao"),
                                             numero_sem_sinal<std::uint32_t>(read_attr(*ev, "linhas")),
                                             numero_sem_sinal<std::uint32_t>(read_attr(*ev, "colunas")),
                                             {},
                                             std::nullopt};
                }
                break;
            }
            case xml::EventKind::EndTag: {
                const std::string nome = nome_local(ev->name);
                if (nome == "formula" && formula) {
                    lido.formulas.push_back(std::move(*formula));
                    formula.reset();
                } else if (nome == "sql") {
                    dentro_do_sql = false;
                } else if (nome == "consulta" && consulta) {
                    lido.consultas.push_back(std::move(*consulta));
                    consulta.reset();
                }
                break;
            }
            case xml::EventKind::EmptyTag: {
                const std::string nome = nome_local(ev->name);
                if (nome == "fonte") {
                    const auto tipo = tipo_da_fonte(read_attr(*ev, "tipo"));
                    if (!tipo || !consulta) break;
                    consulta->fontes.push_back(
                        FonteDaConsulta{atributo(*ev, "nome"), *tipo, atributo(*ev, "caminho"), read_attr(*ev, "absoluto")});
                } else if (nome == "banco" && consulta) {
                    consulta->banco = OrigemDeBanco{atributo(*ev, "motor"),
                                                    atributo(*ev, "servidor"),
                                                    numero_sem_sinal<std::uint16_t>(read_attr(*ev, "porta")),
                                                    atributo(*ev, "nome"),
                                                    atributo(*ev, "usuario"),
                                                    read_attr(*ev, "tls"),
                                                    read_attr(*ev, "aceitarCertificado") == "1"};
                }
                break;
            }
            case xml::EventKind::Text: {
                auto texto = xml::unescape_strict(ev->body);
                if (!texto) return std::unexpected(texto.error().message());
                if (dentro_do_sql && consulta) {
                    consulta->sql += *texto;
                } else if (formula) {
                    formula->formula += *texto;
                }
                break;
            }
            default: break;  // CDATA, comments, declarations, processing instructions
        }
    }
}

ConsultasDoPacote carregar_consultas_do_pacote(std::string_view package_bytes) {
    auto package = zip::Archive::open_view(package_bytes);
    if (!package) return {};
    const auto nome = find_own_custom_xml_part(*package, kQueriesPart);
    if (!nome) return {};
    auto bytes = zip::read_zip_entry(*package, *nome);
    auto lido = bytes ? ler_consultas(*bytes) : std::unexpected(bytes.error().message());
    if (!lido) {
        log::warn(kAlvoDoLog, "customXml de consultas ilegível — ignorado");
        return {};
    }
    return std::move(*lido);
}

void aplicar_formulas_de_consulta(Workbook& workbook, std::span<const FormulaDeConsulta> formulas) {
    for (const FormulaDeConsulta& f : formulas) {
        const auto indice = find_sheet_index(workbook.sheets, f.aba);
        if (!indice) continue;
        const auto ref = formula::parse_range_ref(f.celula);
        if (!ref || ref->top >= kLinhasDaGrade || ref->left >= kColunasDaGrade) continue;
        Sheet& sheet = workbook.sheets[*indice];
        if (!sheet.rows_loaded) continue;
        std::vector<Row>& rows = sheet.rows.make_mut();
        if (rows.size() <= ref->top) rows.resize(ref->top + 1);
        std::vector<Cell>& cells = rows[ref->top].cells;
        if (cells.size() <= ref->left) cells.resize(ref->left + 1);
        Cell& cell = cells[ref->left];
        cell.formula = f.formula;
        if (f.derrame) {
            cell.array_formula_mut() = ArrayFormula{*f.derrame};
        } else if (cell.array_formula()) {
            cell.array_formula_mut().reset();
        }
        sheet.max_col = std::max<std::uint64_t>(sheet.max_col, ref->left + 1);
    }
}

std::string escapar_xml(std::string_view text) {
    std::string out = escape_xml_string(text);
    for (std::size_t at = out.find('\r'); at != std::string::npos; at = out.find('\r', at)) out.replace(at, 1, "&#13;");
    return out;
}

namespace {

void escrever_atributo(std::string& out, std::string_view nome, std::string_view valor) {
    out += ' ';
    out += nome;
    out += "=\"";
    out += escapar_xml(valor);
    out += '"';
}

void escrever_consulta(std::string& out, const ConsultaSalva& c) {
    out += "<consulta";
    escrever_atributo(out, "id", c.id);
    escrever_atributo(out, "nome", c.nome);
    escrever_atributo(out, "aba", c.aba);
    escrever_atributo(out, "celula", c.celula);
    if (c.ultima_execucao) escrever_atributo(out, "ultimaExecucao", *c.ultima_execucao);
    if (c.linhas) escrever_atributo(out, "linhas", std::to_string(*c.linhas));
    if (c.colunas) escrever_atributo(out, "colunas", std::to_string(*c.colunas));
    out += "><sql>" + escapar_xml(c.sql) + "</sql>";
    for (const FonteDaConsulta& f : c.fontes) {
        out += "<fonte";
        escrever_atributo(out, "nome", f.nome);
        escrever_atributo(out, "tipo", EnumNames<TipoDaFonte>::names[static_cast<std::size_t>(f.tipo)]);
        escrever_atributo(out, "caminho", f.caminho);
        if (f.absoluto) escrever_atributo(out, "absoluto", *f.absoluto);
        out += "/>";
    }
    if (const auto& b = c.banco) {
        out += "<banco";
        escrever_atributo(out, "motor", b->motor);
        escrever_atributo(out, "servidor", b->servidor);
        escrever_atributo(out, "nome", b->banco);
        escrever_atributo(out, "usuario", b->usuario);
        if (b->porta) escrever_atributo(out, "porta", std::to_string(*b->porta));
        if (b->tls) escrever_atributo(out, "tls", *b->tls);
        if (b->aceitar_certificado) escrever_atributo(out, "aceitarCertificado", "1");
        out += "/>";
    }
    out += "</consulta>";
}

}  // namespace

std::string escrever_consultas(const Workbook& workbook) {
    std::string out = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><ondrelConsultas xmlns=")";
    out += kQueriesPart.namespace_uri;
    out += "\">";
    for (const ConsultaSalva& c : workbook.consultas) escrever_consulta(out, c);
    for (const FormulaDeConsulta& f : coletar_formulas_de_consulta(workbook)) {
        out += "<formula";
        escrever_atributo(out, "aba", f.aba);
        escrever_atributo(out, "celula", f.celula);
        if (f.derrame) escrever_atributo(out, "derrame", *f.derrame);
        out += '>' + escapar_xml(f.formula) + "</formula>";
    }
    out += "</ondrelConsultas>";
    return out;
}

std::expected<void, PostProcessError> gravar_parte_de_consultas(writer::PackageEntries& entries, const Workbook& workbook) {
    std::string parte = escrever_consultas(workbook);
    if (auto feito = add_custom_xml_part(entries, kQueriesPart); !feito) return feito;
    return xml_postprocess::put_custom_xml_item(entries, kQueriesPart.part_path, std::move(parte));
}

}  // namespace ondrel::sheets::consulta
