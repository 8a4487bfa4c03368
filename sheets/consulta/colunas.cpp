#include "sheets/consulta/colunas.hpp"

#include "core/text/utf8.hpp"
#include "core/time/civil.hpp"
#include "sheets/consulta/data_hora.hpp"
#include "sheets/detail/ascii.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace ondrel::sheets::consulta {

namespace {

// Latin-1 letters U+00C0 … U+00FC folded to their base letter; 0 where the character stays.
using namespace std::string_view_literals;
constexpr std::string_view kDobra =
    "AAAAAA\0CEEEEIIII\0NOOOOO\0\0UUUU\0\0\0aaaaaa\0ceeeeiiii\0nooooo\0\0uuuu"sv;
static_assert(kDobra.size() == 0xFC - 0xC0 + 1);

// The column number (from 1) that one to three ASCII letters denote; none for any other text.
std::optional<std::uint64_t> numero_das_letras(std::string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : text) {
        if (!detail::is_ascii_letter(c)) return std::nullopt;
        n = n * 26 + static_cast<std::uint64_t>(detail::ascii_upper(c) - 'A' + 1);
    }
    return n;
}

bool digitos(std::string_view s, std::initializer_list<std::size_t> at) {
    return std::all_of(at.begin(), at.end(), [&](std::size_t i) { return detail::is_ascii_digit(s[i]); });
}

bool data_valida(std::string_view s) {
    if (s.size() < 10 || !digitos(s, {0, 1, 2, 3, 5, 6, 8, 9}) || s[4] != '-' || s[7] != '-') return false;
    const auto num = [&](std::size_t from, std::size_t len) {
        std::int32_t v = 0;
        for (std::size_t i = from; i < from + len; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    const time::CivilDate date{num(0, 4), static_cast<std::uint32_t>(num(5, 2)), static_cast<std::uint32_t>(num(8, 2))};
    return time::is_valid_date(date);
}

}  // namespace

std::string letras_da_coluna(std::uint64_t n) {
    std::string out;
    for (;;) {
        out += static_cast<char>('A' + n % 26);
        if (n < 26) break;
        n = n / 26 - 1;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::optional<std::string> identificador_de_cabecalho(std::string_view header) {
    std::string out;
    bool last_word = false;
    for (std::size_t i = 0; i < header.size();) {
        const auto b = static_cast<unsigned char>(header[i]);
        char c = 0;
        std::size_t len = 1;
        if (b < 0x80) {
            c = static_cast<char>(b);
        } else {
            len = (b >= 0xF0) ? 4 : (b >= 0xE0) ? 3 : (b >= 0xC0) ? 2 : 1;
            len = std::min(len, header.size() - i);
            if (len == 2) {
                const std::uint32_t cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(header[i + 1]) & 0x3Fu);
                if (cp >= 0xC0 && cp <= 0xFC) c = kDobra[cp - 0xC0];
            }
        }
        i += len;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (detail::is_ascii_digit(c) || (c >= 'a' && c <= 'z')) {
            out += c;
            last_word = true;
        } else {
            if (!out.empty() && last_word) out += '_';
            last_word = false;
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    if (out.empty()) return std::nullopt;
    if (detail::is_ascii_digit(out.front())) out.insert(out.begin(), '_');
    return out;
}

std::string data_hora_para_sql(std::string_view iso) {
    const std::size_t t = iso.find('T');
    if (t == std::string_view::npos) return std::string(iso);
    const std::string_view date = iso.substr(0, t);
    std::string_view time = iso.substr(t + 1);
    while (time.ends_with('Z')) time.remove_suffix(1);
    time = time.substr(0, time.find('.'));
    if (time.empty() || time == "00:00:00" || time == "00:00") return std::string(date);
    return std::string(date) + ' ' + std::string(time);
}

CellValue texto_para_data_hora(std::string text) {
    if (text.size() == 10 && data_valida(text)) return CellValue::datetime(text + "T00:00:00");
    if (text.size() == 19 && data_valida(text) && text[10] == ' ' && text[13] == ':' && text[16] == ':') {
        return CellValue::datetime(text.substr(0, 10) + 'T' + text.substr(11, 8));
    }
    return CellValue::string(std::move(text));
}

std::string aspas_de_identificador(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

bool dentro_das_areas(std::span<const AreaDeConsulta> areas, std::uint64_t row, std::uint64_t col) {
    return std::any_of(areas.begin(), areas.end(), [&](const AreaDeConsulta& a) {
        return row >= a.linha_inicial && row <= a.linha_final && col >= a.coluna_inicial && col <= a.coluna_final;
    });
}

bool linha_tem_conteudo(const Row& row, std::uint64_t row_index, std::uint64_t largura,
                        std::span<const AreaDeConsulta> areas) {
    const std::uint64_t end = std::min<std::uint64_t>(largura, row.cells.size());
    for (std::uint64_t c = 0; c < end; ++c) {
        if (!row.cells[c].value.is_empty() && !dentro_das_areas(areas, row_index, c)) return true;
    }
    return false;
}

namespace {

// What the cells alone say: header, date flags, aliases and ambiguous names. `used` is the used
// width (header included), `longest` the longest stored row.
struct PlanoBruto {
    bool cabecalho = false;
    std::uint64_t n_slots = 1;
    std::uint64_t longest = 0;
    std::uint64_t used = 0;
    std::vector<bool> flagged;  // one per stored column
    std::vector<Apelido> apelidos;
    std::vector<NomeAmbiguo> ambiguos;
};

PlanoBruto plano_bruto(std::span<const Row> rows, std::uint64_t max_col, std::span<const AreaDeConsulta> areas,
                       std::string_view aba) {
    PlanoBruto plan;
    // Only the stored width carries data; `max_col` may be a whole sheet's 16,384 columns and only
    // enters as a number.
    std::uint64_t longest = 0;
    std::uint64_t used = 0;
    for (const Row& row : rows) {
        longest = std::max<std::uint64_t>(longest, row.cells.size());
        for (std::uint64_t c = row.cells.size(); c > 0; --c) {
            if (!row.cells[c - 1].value.is_empty()) {
                used = std::max(used, c);
                break;
            }
        }
    }
    const std::uint64_t n_slots = std::max<std::uint64_t>({longest, max_col, 1});

    if (rows.size() > 1) {
        bool all_text_or_empty = true;
        bool some_text = false;
        const auto& first = rows.front().cells;
        for (std::uint64_t c = 0; c < first.size(); ++c) {
            if (dentro_das_areas(areas, 0, c)) continue;
            const CellValue& v = first[c].value;
            if (v.is_string()) {
                some_text = some_text || !ondrel::text::trim(v.text()).empty();
            } else if (!v.is_empty()) {
                all_text_or_empty = false;
            }
        }
        plan.cabecalho = all_text_or_empty && some_text;
    }

    std::vector<bool> flagged(longest, false);
    for (std::uint64_t r = plan.cabecalho ? 1 : 0; r < rows.size(); ++r) {
        const auto& cells = rows[r].cells;
        for (std::uint64_t c = 0; c < cells.size(); ++c) {
            if (cells[c].value.is_datetime() && !dentro_das_areas(areas, r, c)) flagged[c] = true;
        }
    }

    plan.n_slots = n_slots;
    plan.longest = longest;
    plan.used = used;

    std::vector<Apelido> candidates;
    for (std::uint64_t c = 0; c < longest; ++c) {
        if (flagged[c]) candidates.push_back({detail::ascii_lower_copy(letras_da_coluna(c)) + "_serial", c, true});
    }
    if (plan.cabecalho) {
        const auto& first = rows.front().cells;
        for (std::uint64_t c = 0; c < first.size(); ++c) {
            if (!first[c].value.is_string() || dentro_das_areas(areas, 0, c)) continue;
            auto id = identificador_de_cabecalho(first[c].value.text());
            if (!id) continue;
            if (const auto n = numero_das_letras(*id); n && *n >= 1 && *n <= n_slots && *n - 1 == c) continue;
            candidates.push_back({*id, c, false});
            if (c < longest && flagged[c]) candidates.push_back({*id + "_serial", c, true});
        }
    }

    std::unordered_map<std::string, std::vector<std::uint64_t>> columns_by_name;
    for (const Apelido& a : candidates) columns_by_name[a.nome].push_back(a.coluna);
    std::unordered_set<std::string> ambiguous_names;
    for (const Apelido& cand : candidates) {
        std::vector<std::uint64_t> colliding;
        if (const auto n = numero_das_letras(cand.nome); n && *n >= 1 && *n <= n_slots && *n - 1 != cand.coluna) {
            colliding.push_back(*n - 1);
        }
        for (const std::uint64_t other : columns_by_name[cand.nome]) {
            if (other != cand.coluna && std::find(colliding.begin(), colliding.end(), other) == colliding.end()) {
                colliding.push_back(other);
            }
        }
        if (colliding.empty()) {
            plan.apelidos.push_back(cand);
            continue;
        }
        if (!ambiguous_names.insert(cand.nome).second) continue;
        colliding.push_back(cand.coluna);
        std::sort(colliding.begin(), colliding.end());
        colliding.erase(std::unique(colliding.begin(), colliding.end()), colliding.end());
        NomeAmbiguo entry{cand.nome, std::string(aba), {}};
        for (const std::uint64_t c : colliding) entry.colunas.push_back(letras_da_coluna(c));
        plan.ambiguos.push_back(std::move(entry));
    }

    std::unordered_set<std::string> letter_aliases;
    for (const NomeAmbiguo& entry : plan.ambiguos) {
        for (const std::string& letters : entry.colunas) {
            const auto n = numero_das_letras(letters);
            if (!n || *n < 1 || *n > n_slots) continue;
            std::string name = "coluna_" + letters;
            if (letter_aliases.insert(name).second) plan.apelidos.push_back({std::move(name), *n - 1, false});
        }
    }
    plan.flagged = std::move(flagged);
    return plan;
}

}  // namespace

ColunasDaFonte colunas_da_fonte(std::span<const Row> rows, std::uint64_t max_col) {
    PlanoBruto raw = plano_bruto(rows, max_col, {}, "");
    ColunasDaFonte out;
    out.cabecalho = raw.cabecalho;
    out.colunas.reserve(raw.n_slots);
    for (std::uint64_t c = 0; c < raw.n_slots; ++c) {
        out.colunas.push_back({letras_da_coluna(c), c < raw.longest && raw.flagged[c]});
    }
    out.apelidos = std::move(raw.apelidos);
    out.ambiguos = std::move(raw.ambiguos);
    return out;
}

std::expected<PlanoDeColunas, std::uint64_t> plano_de_colunas(std::span<const Row> rows, std::uint64_t max_col,
                                                              std::span<const AreaDeConsulta> areas,
                                                              std::string_view aba) {
    PlanoBruto raw = plano_bruto(rows, max_col, areas, aba);
    PlanoDeColunas plan;
    plan.cabecalho = raw.cabecalho;
    plan.largura = std::min(raw.n_slots, std::max<std::uint64_t>(raw.used, 1));
    for (std::uint64_t c = 0; c < plan.largura; ++c) plan.colunas_fisicas.push_back(letras_da_coluna(c));
    for (std::uint64_t c = 0; c < plan.largura && c < raw.longest; ++c) {
        if (!raw.flagged[c]) continue;
        plan.colunas_com_data.push_back(c);
        plan.colunas_fisicas.push_back(letras_da_coluna(c) + "_serial");
    }
    if (plan.colunas_fisicas.size() > kMaxColunasFisicas) return std::unexpected(plan.largura);
    plan.apelidos = std::move(raw.apelidos);
    plan.ambiguos = std::move(raw.ambiguos);
    return plan;
}

ApelidosDaVisao apelidos_da_visao(const PlanoDeColunas& plano, std::uint64_t limite_de_colunas) {
    ApelidosDaVisao out;
    std::unordered_set<std::string> physical;
    for (const std::string& name : plano.colunas_fisicas) physical.insert(detail::ascii_lower_copy(name));
    const auto is_flagged = [&](std::uint64_t c) {
        return std::binary_search(plano.colunas_com_data.begin(), plano.colunas_com_data.end(), c);
    };
    std::uint64_t columns = plano.colunas_fisicas.size();
    for (const Apelido& a : plano.apelidos) {
        if (a.coluna >= plano.largura) continue;
        if (a.serial && !is_flagged(a.coluna)) continue;
        if (physical.contains(detail::ascii_lower_copy(a.nome))) continue;
        // SQLite refuses a view wider than its column limit; the letters always stay reachable.
        if (columns >= limite_de_colunas) {
            out.deixados.push_back(a.nome);
            continue;
        }
        ++columns;
        std::string source = letras_da_coluna(a.coluna);
        if (a.serial) source += "_serial";
        out.oferecidos.emplace_back(std::move(source), a.nome);
    }
    return out;
}

ValorSql valor_sql(const CellValue& value) {
    switch (value.kind()) {
        case CellValueKind::number: {
            const double n = value.as_number();
            if (std::fabs(n) < 9e15 && n == std::trunc(n)) return static_cast<std::int64_t>(n);
            return n;
        }
        case CellValueKind::boolean:
            return std::int64_t{value.as_bool() ? 1 : 0};
        case CellValueKind::empty:
            return std::monostate{};
        case CellValueKind::string:
        case CellValueKind::error:
            return value.text();
        case CellValueKind::datetime:
            return data_hora_para_sql(value.text());
    }
    return std::monostate{};
}

ValorSql valor_serial(const CellValue& value, bool date1904) {
    if (value.is_number()) return value.as_number();
    if (value.is_datetime()) {
        if (const auto serial = parse_iso_datetime(value.text(), date1904)) return *serial;
    }
    return std::monostate{};
}

}  // namespace ondrel::sheets::consulta
