#include "src/commands/sheets_consulta/registry.hpp"

#include "core/sync.hpp"

#include <unordered_map>

namespace ondrel::app::sheets_consulta {

namespace {

using Controle = sheets::consulta::ControleDaConsulta;

// Hashing by text, so that lookups by string_view need no copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using ConsultasEmAndamento = std::unordered_map<std::string, Controle, TextHash, std::equal_to<>>;

Mutex<ConsultasEmAndamento>& consultas_em_andamento() {
    static Mutex<ConsultasEmAndamento> mapa;
    return mapa;
}

}  // namespace

ConsultaRegistrada::ConsultaRegistrada(std::string id) : id_(std::move(id)) {
    auto mapa = consultas_em_andamento().lock();
    if (mapa) (**mapa).insert_or_assign(id_, controle_);
}

ConsultaRegistrada::~ConsultaRegistrada() {
    auto mapa = consultas_em_andamento().lock();
    if (!mapa) return;
    // Only this job's own entry: a later job registered under the same id keeps its entry.
    const auto found = (**mapa).find(id_);
    if (found != (**mapa).end() && found->second.cancelar == controle_.cancelar) (**mapa).erase(found);
}

bool cancelar_consulta(std::string_view id) {
    auto mapa = consultas_em_andamento().lock();
    if (!mapa) return false;
    const auto found = (**mapa).find(id);
    if (found == (**mapa).end()) return false;
    found->second.cancelar->store(true);
    return true;
}

std::optional<std::uint64_t> progresso_da_consulta(std::string_view id) {
    auto mapa = consultas_em_andamento().lock();
    if (!mapa) return std::nullopt;
    const auto found = (**mapa).find(id);
    if (found == (**mapa).end()) return std::nullopt;
    return found->second.progresso->load();
}

}  // namespace ondrel::app::sheets_consulta
