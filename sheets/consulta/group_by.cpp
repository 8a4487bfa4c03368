#include "sheets/consulta/group_by.hpp"

#include "sheets/detail/ascii.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace ondrel::sheets::consulta {

namespace {

constexpr std::array<std::string_view, 71> kPalavrasChave{
    "ALL",      "AND",       "AS",        "ASC",       "BETWEEN",   "BY",        "CASE",    "CAST",
    "COLLATE",  "CROSS",     "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "DESC", "DISTINCT", "ELSE",
    "END",      "ESCAPE",    "EXCEPT",    "EXISTS",    "FALSE",     "FILTER",    "FROM",    "FULL",
    "GLOB",     "GROUP",     "HAVING",    "IN",        "INDEXED",   "INNER",     "INTERSECT", "IS",
    "ISNULL",   "JOIN",      "LEFT",      "LIKE",      "LIMIT",     "MATCH",     "NATURAL", "NOCASE",
    "NOT",      "NOTNULL",   "NULL",      "NULLS",     "FIRST",     "LAST",      "OFFSET",  "ON",
    "OR",       "ORDER",     "OUTER",     "OVER",      "PARTITION", "REGEXP",    "RIGHT",   "SELECT",
    "THEN",     "TRUE",      "UNION",     "USING",     "VALUES",    "WHEN",      "WHERE",   "WINDOW",
    "WITH",     "RECURSIVE", "INTEGER",   "REAL",      "TEXT",      "NUMERIC",   "BLOB"};

constexpr std::array<std::string_view, 8> kAgregados{"sum",   "min",        "max",         "avg",
                                                     "count", "total",      "string_agg",  "group_concat"};

using Faixa = std::pair<std::size_t, std::size_t>;  // token indices [first, last)

class Verificador {
public:
    Verificador(std::string_view sql, std::span<const TokenSql> t) : sql_(sql), t_(t), depth_(t.size(), 0) {
        std::size_t d = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (op(i, ")") && d > 0) --d;
            depth_[i] = d;
            if (op(i, "(")) ++d;
        }
    }

    std::optional<AchadoDeGroupBy> run() const {
        for (std::size_t i = 0; i < t_.size(); ++i) {
            if (!kw(i, "SELECT")) continue;
            if (auto found = um_select(i)) return found;
        }
        return std::nullopt;
    }

private:
    bool op(std::size_t i, std::string_view text) const {
        return i < t_.size() && t_[i].tipo == TipoDeToken::operador && t_[i].texto == text;
    }
    bool kw(std::size_t i, std::string_view word) const { return i < t_.size() && eh_palavra_chave(t_[i], word); }
    bool palavra_chave(std::size_t i) const {
        return t_[i].tipo == TipoDeToken::palavra &&
               std::any_of(kPalavrasChave.begin(), kPalavrasChave.end(),
                           [&](std::string_view k) { return detail::ascii_iequals(t_[i].texto, k); });
    }
    bool nome(std::size_t i) const {
        return i < t_.size() && (t_[i].tipo == TipoDeToken::palavra || t_[i].tipo == TipoDeToken::identificador);
    }

    // Index of the ")" closing the "(" at i, or the token count.
    std::size_t fecha(std::size_t open) const {
        for (std::size_t j = open + 1; j < t_.size(); ++j) {
            if (op(j, ")") && depth_[j] == depth_[open]) return j;
        }
        return t_.size();
    }

    bool subconsulta(std::size_t i) const { return op(i, "(") && (kw(i + 1, "SELECT") || kw(i + 1, "WITH")); }

    // The end (inclusive) of an aggregate call starting at i; none when i starts none (a window
    // call, followed by OVER, is no aggregate).
    std::optional<std::size_t> chamada_de_agregacao(std::size_t i) const {
        if (t_[i].tipo != TipoDeToken::palavra || !op(i + 1, "(")) return std::nullopt;
        const bool aggregate = std::any_of(kAgregados.begin(), kAgregados.end(),
                                           [&](std::string_view a) { return detail::ascii_iequals(t_[i].texto, a); });
        if (!aggregate) return std::nullopt;
        std::size_t end = fecha(i + 1);
        if (end < t_.size() && kw(end + 1, "FILTER") && op(end + 2, "(")) end = fecha(end + 2);
        if (end < t_.size() && kw(end + 1, "OVER")) return std::nullopt;
        return end;
    }

    bool tem_agregacao(Faixa f) const {
        for (std::size_t i = f.first; i < f.second; ++i) {
            if (subconsulta(i)) {
                i = fecha(i);
                continue;
            }
            if (chamada_de_agregacao(i)) return true;
        }
        return false;
    }

    std::string texto_de(Faixa f) const {
        std::string out;
        for (std::size_t i = f.first; i < f.second; ++i) {
            if (i > f.first) out += ' ';
            if (t_[i].tipo == TipoDeToken::texto) {
                out += '\'' + t_[i].texto + '\'';
            } else {
                out += t_[i].texto;
            }
        }
        return out;
    }

    std::string_view fonte(Faixa f) const { return sql_.substr(t_[f.first].inicio, t_[f.second - 1].fim - t_[f.first].inicio); }

    // Indices of the column references of a range.
    std::vector<std::size_t> referencias(Faixa f) const {
        std::vector<std::size_t> out;
        for (std::size_t i = f.first; i < f.second; ++i) {
            if (subconsulta(i)) {
                i = fecha(i);
                continue;
            }
            if (const auto end = chamada_de_agregacao(i)) {
                i = *end;
                continue;
            }
            if (kw(i, "AS")) {
                ++i;
                continue;
            }
            if (!nome(i) || palavra_chave(i)) continue;
            if (op(i + 1, "(") || op(i + 1, ".")) continue;
            out.push_back(i);
        }
        return out;
    }

    std::string qualificado(std::size_t i) const {
        if (i >= 2 && op(i - 1, ".") && nome(i - 2)) {
            return std::string(sql_.substr(t_[i - 2].inicio, t_[i].fim - t_[i - 2].inicio));
        }
        return std::string(sql_.substr(t_[i].inicio, t_[i].fim - t_[i].inicio));
    }

    std::vector<Faixa> dividir(Faixa f, std::size_t d) const {
        std::vector<Faixa> out;
        std::size_t start = f.first;
        for (std::size_t i = f.first; i <= f.second; ++i) {
            if (i == f.second || (op(i, ",") && depth_[i] == d)) {
                if (i > start) out.emplace_back(start, i);
                start = i + 1;
            }
        }
        return out;
    }

    bool termina_expressao(std::size_t i) const {
        const TokenSql& t = t_[i];
        if (op(i, ")") || t.tipo == TipoDeToken::texto || t.tipo == TipoDeToken::numero ||
            t.tipo == TipoDeToken::identificador) {
            return true;
        }
        return t.tipo == TipoDeToken::palavra && (kw(i, "END") || !palavra_chave(i));
    }

    struct Item {
        std::optional<std::string> alias;
        Faixa expr;
    };

    Item item_de(Faixa f, std::size_t d) const {
        const std::size_t n = f.second - f.first;
        const std::size_t last = f.second - 1;
        if (n >= 3 && kw(last - 1, "AS") && depth_[last - 1] == d &&
            (t_[last].tipo == TipoDeToken::palavra || t_[last].tipo == TipoDeToken::identificador)) {
            return {t_[last].texto, {f.first, last - 1}};
        }
        if (n >= 2 && depth_[last] == d &&
            ((t_[last].tipo == TipoDeToken::palavra && !palavra_chave(last)) ||
             t_[last].tipo == TipoDeToken::identificador) &&
            termina_expressao(last - 1)) {
            return {t_[last].texto, {f.first, last}};
        }
        return {std::nullopt, f};
    }

    bool estrela(Faixa f) const {
        const std::size_t n = f.second - f.first;
        if (n == 1) return op(f.first, "*");
        return n == 3 && nome(f.first) && op(f.first + 1, ".") && op(f.first + 2, "*");
    }

    std::optional<AchadoDeGroupBy> um_select(std::size_t s) const {
        const std::size_t d = depth_[s];
        std::size_t end = s + 1;
        while (end < t_.size()) {
            if (depth_[end] < d) break;
            if (depth_[end] == d &&
                (op(end, ";") || kw(end, "INTERSECT") || kw(end, "EXCEPT") || kw(end, "UNION"))) {
                break;
            }
            ++end;
        }
        // Clause starts at depth d.
        struct Clausula {
            std::string_view nome;
            std::size_t inicio;  // the keyword's index
            std::size_t corpo;   // first token after the keyword(s)
        };
        std::vector<Clausula> clauses;
        for (std::size_t i = s + 1; i < end; ++i) {
            if (depth_[i] != d || t_[i].tipo != TipoDeToken::palavra) continue;
            for (std::string_view c : {"FROM", "WHERE", "HAVING", "WINDOW", "LIMIT"}) {
                if (kw(i, c)) clauses.push_back({c, i, i + 1});
            }
            if (kw(i, "GROUP") && kw(i + 1, "BY")) clauses.push_back({"GROUP", i, i + 2});
            if (kw(i, "ORDER") && kw(i + 1, "BY")) clauses.push_back({"ORDER", i, i + 2});
        }
        const auto clause = [&](std::string_view name) -> const Clausula* {
            for (const Clausula& c : clauses) {
                if (c.nome == name) return &c;
            }
            return nullptr;
        };
        const auto body_of = [&](const Clausula& c) -> Faixa {
            std::size_t stop = end;
            for (const Clausula& other : clauses) {
                if (other.inicio > c.inicio) {
                    stop = other.inicio;
                    break;
                }
            }
            return {c.corpo, stop};
        };

        std::size_t list_start = s + 1;
        while (list_start < end && (kw(list_start, "ALL") || kw(list_start, "DISTINCT"))) ++list_start;
        const std::size_t list_end = clauses.empty() ? end : clauses.front().inicio;
        std::vector<Item> items;
        for (const Faixa& piece : dividir({list_start, std::max(list_start, list_end)}, d)) items.push_back(item_de(piece, d));

        std::vector<std::string> grouped_exprs;
        std::vector<std::string> grouped_cols;
        const auto add_expr = [&](Faixa f) {
            grouped_exprs.push_back(texto_de(f));
            for (const std::size_t r : referencias(f)) grouped_cols.push_back(t_[r].texto);
        };
        const Clausula* group = clause("GROUP");
        Faixa group_list{0, 0};
        if (group != nullptr) {
            group_list = body_of(*group);
            for (const Faixa& g : dividir(group_list, d)) {
                if (g.second - g.first == 1 && t_[g.first].tipo == TipoDeToken::numero) {
                    std::string_view digits = t_[g.first].texto;
                    if (digits.starts_with('+')) digits.remove_prefix(1);
                    std::uint64_t n = 0;
                    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
                    const bool whole = !digits.empty() && ec == std::errc() && ptr == digits.data() + digits.size();
                    if (whole && n >= 1 && n <= items.size()) add_expr(items[n - 1].expr);
                    continue;
                }
                grouped_exprs.push_back(texto_de(g));
                for (const std::size_t r : referencias(g)) {
                    grouped_cols.push_back(t_[r].texto);
                    for (const Item& item : items) {
                        if (item.alias && *item.alias == t_[r].texto) {
                            add_expr(item.expr);
                            break;
                        }
                    }
                }
            }
        } else {
            const bool aggregates = std::any_of(items.begin(), items.end(), [&](const Item& it) { return tem_agregacao(it.expr); });
            if (!aggregates) return std::nullopt;
        }

        AchadoDeGroupBy proposal;
        std::vector<std::string_view> proposed;
        for (const Item& item : items) {
            if (estrela(item.expr) || tem_agregacao(item.expr)) continue;
            proposed.push_back(fonte(item.expr));
        }
        if (!proposed.empty()) {
            std::string clause_text = "GROUP BY ";
            for (std::size_t i = 0; i < proposed.size(); ++i) {
                if (i > 0) clause_text += ", ";
                clause_text += proposed[i];
            }
            std::string suggestion;
            if (group != nullptr) {
                const std::size_t after = t_[group_list.second > group_list.first ? group_list.second - 1 : group->corpo - 1].fim;
                suggestion = std::string(sql_.substr(0, t_[group->inicio].inicio)) + clause_text +
                             std::string(sql_.substr(after));
            } else {
                const Clausula* later = nullptr;
                for (const Clausula& c : clauses) {
                    if (c.nome == "HAVING" || c.nome == "WINDOW" || c.nome == "ORDER" || c.nome == "LIMIT") {
                        later = &c;
                        break;
                    }
                }
                if (later != nullptr) {
                    const std::size_t at = t_[later->inicio].inicio;
                    suggestion = std::string(sql_.substr(0, at)) + clause_text + " " + std::string(sql_.substr(at));
                } else {
                    const std::size_t at = t_[end - 1].fim;
                    suggestion = std::string(sql_.substr(0, at)) + " " + clause_text + std::string(sql_.substr(at));
                }
            }
            proposal.clausula_sugerida = std::move(clause_text);
            proposal.sugestao = std::move(suggestion);
        }
        const auto finding = [&](std::string coluna, std::size_t token) {
            AchadoDeGroupBy out = proposal;
            out.coluna = std::move(coluna);
            out.inicio = t_[token].inicio;
            out.fim = t_[token].fim;
            return out;
        };
        const auto grouped_expr = [&](const std::string& text) {
            return std::find(grouped_exprs.begin(), grouped_exprs.end(), text) != grouped_exprs.end();
        };
        const auto grouped_col = [&](const std::string& name) {
            return std::find(grouped_cols.begin(), grouped_cols.end(), name) != grouped_cols.end();
        };

        for (const Item& item : items) {
            if (estrela(item.expr)) return finding("*", item.expr.second - 1);
            if (grouped_expr(texto_de(item.expr))) continue;
            for (const std::size_t r : referencias(item.expr)) {
                if (!grouped_col(t_[r].texto)) return finding(qualificado(r), r);
            }
        }
        for (std::string_view name : {"HAVING", "ORDER"}) {
            const Clausula* c = clause(name);
            if (c == nullptr) continue;
            for (const Faixa& piece : dividir(body_of(*c), d)) {
                const std::string text = texto_de(piece);
                if (grouped_expr(text)) continue;
                const bool selected = std::any_of(items.begin(), items.end(),
                                                  [&](const Item& it) { return texto_de(it.expr) == text; });
                if (selected) continue;
                for (const std::size_t r : referencias(piece)) {
                    const bool alias = std::any_of(items.begin(), items.end(),
                                                   [&](const Item& it) { return it.alias && *it.alias == t_[r].texto; });
                    if (!grouped_col(t_[r].texto) && !alias) return finding(qualificado(r), r);
                }
            }
        }
        return std::nullopt;
    }

    std::string_view sql_;
    std::span<const TokenSql> t_;
    std::vector<std::size_t> depth_;
};

}  // namespace

std::optional<AchadoDeGroupBy> verificar_group_by(std::string_view sql, std::span<const TokenSql> tokens) {
    return Verificador(sql, tokens).run();
}

}  // namespace ondrel::sheets::consulta
