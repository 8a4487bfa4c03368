#pragma once
// The long data jobs in flight (CSV counts and loads, queries), by the id the front end chose for
// each, so that the progress and cancel commands reach a job that runs on another thread. A job
// holds a `ConsultaRegistrada` for as long as it runs; its end removes the entry, on every way
// out. The map is locked only to add, find or remove an entry: the flag and the counter are atomic
// cells shared between the job and the entry. A failure while the lock is held marks the map for
// good, and every later operation then leaves it alone (jobs still run, unreachable).
#include "sheets/consulta/registros.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::app::sheets_consulta {

// Registered on construction, removed on destruction. Registering an id already present replaces
// that entry; the end of the earlier job then leaves the newer entry in place.
class ConsultaRegistrada {
public:
    explicit ConsultaRegistrada(std::string id);
    ~ConsultaRegistrada();
    ConsultaRegistrada(const ConsultaRegistrada&) = delete;
    ConsultaRegistrada& operator=(const ConsultaRegistrada&) = delete;

    const std::string& id() const { return id_; }
    // The flag and the counter the job's loops read and advance.
    const sheets::consulta::ControleDaConsulta& controle() const { return controle_; }

private:
    std::string id_;
    sheets::consulta::ControleDaConsulta controle_;
};

// Registers a job under `id` for as long as the returned handle lives.
inline ConsultaRegistrada registrar_consulta(std::string id) { return ConsultaRegistrada(std::move(id)); }

// Raises the flag of the job registered under `id`; false when there is none.
bool cancelar_consulta(std::string_view id);
// The counter of the job registered under `id`; none when there is none.
std::optional<std::uint64_t> progresso_da_consulta(std::string_view id);

}  // namespace ondrel::app::sheets_consulta
