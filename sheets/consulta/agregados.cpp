#include "sheets/consulta/agregados.hpp"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <string_view>

namespace ondrel::sheets::consulta {

namespace {

enum class Tipo { soma, media, contagem, minimo, maximo };

struct Registro {
    Tipo tipo;
    std::shared_ptr<std::atomic<std::uint64_t>> ignoradas;
};

// One group's state. Numbers and texts are kept as multisets for MIN and MAX so that a window
// frame can drop the values leaving it; NaN never enters the ordered set.
struct Acumulador {
    double soma = 0.0;
    std::uint64_t contagem = 0;
    std::multiset<double> numeros;
    std::uint64_t nans = 0;
    std::multiset<std::string> textos;
};

Acumulador* acumulador(sqlite3_context* ctx, bool create) {
    auto** slot = static_cast<Acumulador**>(sqlite3_aggregate_context(ctx, create ? sizeof(Acumulador*) : 0));
    if (slot == nullptr) return nullptr;
    if (*slot == nullptr && create) *slot = new Acumulador();
    return *slot;
}

std::string texto_utf8(sqlite3_value* v) {
    const auto* p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
}

// Folds one value in (sign +1) or takes it back out of a window frame (sign −1). Ignored cells
// are counted on the way in only: the counter tells how many skipped values were read.
void dobrar(sqlite3_context* ctx, sqlite3_value* v, int sign) {
    const auto* reg = static_cast<const Registro*>(sqlite3_user_data(ctx));
    Acumulador* acc = acumulador(ctx, true);
    if (acc == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const bool numeric_kind = reg->tipo == Tipo::soma || reg->tipo == Tipo::media || reg->tipo == Tipo::contagem;
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            acc->soma += sign * d;
            acc->contagem = sign > 0 ? acc->contagem + 1 : acc->contagem - 1;
            if (numeric_kind) return;  // the ordered sets serve MIN and MAX alone
            if (std::isnan(d)) {
                acc->nans = sign > 0 ? acc->nans + 1 : acc->nans - 1;
            } else if (sign > 0) {
                acc->numeros.insert(d);
            } else if (auto it = acc->numeros.find(d); it != acc->numeros.end()) {
                acc->numeros.erase(it);
            }
            return;
        }
        case SQLITE_TEXT: {
            if (numeric_kind) {
                if (sign > 0 && sqlite3_value_bytes(v) > 0) reg->ignoradas->fetch_add(1, std::memory_order_relaxed);
                return;
            }
            std::string text = texto_utf8(v);
            if (sign > 0) {
                acc->textos.insert(std::move(text));
            } else if (auto it = acc->textos.find(text); it != acc->textos.end()) {
                acc->textos.erase(it);
            }
            return;
        }
        default:  // blob
            if (numeric_kind && sign > 0) reg->ignoradas->fetch_add(1, std::memory_order_relaxed);
            return;
    }
}

void passo(sqlite3_context* ctx, int, sqlite3_value** args) { dobrar(ctx, args[0], +1); }
void inverso(sqlite3_context* ctx, int, sqlite3_value** args) { dobrar(ctx, args[0], -1); }

void resultado(sqlite3_context* ctx, const Acumulador* acc) {
    const auto* reg = static_cast<const Registro*>(sqlite3_user_data(ctx));
    const Acumulador empty;
    if (acc == nullptr) acc = &empty;
    switch (reg->tipo) {
        case Tipo::soma:
            sqlite3_result_double(ctx, acc->soma);
            return;
        case Tipo::media:
            if (acc->contagem == 0) {
                sqlite3_result_null(ctx);
            } else {
                sqlite3_result_double(ctx, acc->soma / static_cast<double>(acc->contagem));
            }
            return;
        case Tipo::contagem:
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(acc->contagem));
            return;
        case Tipo::minimo:
        case Tipo::maximo: {
            const bool min = reg->tipo == Tipo::minimo;
            if (!acc->numeros.empty()) {
                sqlite3_result_double(ctx, min ? *acc->numeros.begin() : *acc->numeros.rbegin());
            } else if (acc->nans > 0) {
                sqlite3_result_double(ctx, NAN);
            } else if (!acc->textos.empty()) {
                const std::string& t = min ? *acc->textos.begin() : *acc->textos.rbegin();
                sqlite3_result_text(ctx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_result_null(ctx);
            }
            return;
        }
    }
}

void valor(sqlite3_context* ctx) { resultado(ctx, acumulador(ctx, false)); }

void final(sqlite3_context* ctx) {
    Acumulador* acc = acumulador(ctx, false);
    resultado(ctx, acc);
    delete acc;
}

void liberar(void* p) { delete static_cast<Registro*>(p); }

// string_agg(value, separator) means what group_concat does: NULL values are skipped, the
// separator goes before every value but the first (a NULL separator is an empty one), and a group
// with no value gives NULL. The SQLite shipped here predates string_agg, so it is registered here.
struct Juncao {
    std::string texto;
    bool algum = false;
};

Juncao* juncao(sqlite3_context* ctx, bool create) {
    auto** slot = static_cast<Juncao**>(sqlite3_aggregate_context(ctx, create ? sizeof(Juncao*) : 0));
    if (slot == nullptr) return nullptr;
    if (*slot == nullptr && create) *slot = new Juncao();
    return *slot;
}

void juntar_passo(sqlite3_context* ctx, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) return;
    Juncao* j = juncao(ctx, true);
    if (j == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (j->algum) j->texto += texto_utf8(args[1]);
    j->texto += texto_utf8(args[0]);
    j->algum = true;
}

void juntar_final(sqlite3_context* ctx) {
    Juncao* j = juncao(ctx, false);
    if (j == nullptr || !j->algum) {
        sqlite3_result_null(ctx);
    } else {
        sqlite3_result_text(ctx, j->texto.data(), static_cast<int>(j->texto.size()), SQLITE_TRANSIENT);
    }
    delete j;
}

}  // namespace

storage::sqlite::Result<void> registrar_agregados(storage::sqlite::Connection& db,
                                                  std::shared_ptr<std::atomic<std::uint64_t>> ignoradas) {
    static constexpr std::array<std::pair<const char*, Tipo>, 6> kNomes{{{"SUM", Tipo::soma},
                                                                         {"TOTAL", Tipo::soma},
                                                                         {"AVG", Tipo::media},
                                                                         {"COUNT", Tipo::contagem},
                                                                         {"MIN", Tipo::minimo},
                                                                         {"MAX", Tipo::maximo}}};
    for (const auto& [nome, tipo] : kNomes) {
        storage::sqlite::Connection::WindowFunction f;
        f.step = passo;
        f.final = final;
        f.value = valor;
        f.inverse = inverso;
        f.user_data = new Registro{tipo, ignoradas};
        f.destroy = liberar;
        if (auto ok = db.create_window_function(nome, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, f); !ok) return ok;
    }
    storage::sqlite::Connection::WindowFunction juncao_de_textos;
    juncao_de_textos.step = juntar_passo;
    juncao_de_textos.final = juntar_final;
    return db.create_window_function("string_agg", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, juncao_de_textos);
}

}  // namespace ondrel::sheets::consulta
