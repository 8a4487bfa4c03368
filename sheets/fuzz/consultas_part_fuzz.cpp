// Any bytes as the queries part, and as the head of a custom XML item: the reader either fails
// or gives records that write and read back to the same records; the root test never overruns.
#include "sheets/consulta/persistencia.hpp"
#include "sheets/parte_do_ondrel.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace ondrel::sheets;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)has_root_element(kQueriesPart, bytes);
    const auto lido = consulta::ler_consultas(bytes);
    if (!lido) return 0;
    Workbook w;
    w.consultas = lido->consultas;
    const auto de_novo = consulta::ler_consultas(consulta::escrever_consultas(w));
    if (!de_novo || de_novo->consultas != lido->consultas) std::abort();
    return 0;
}
