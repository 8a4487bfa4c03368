#pragma once
// A data folder with its database and store for the version-history tests, and helpers to write
// documents and read the index.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/hash/sha256.hpp"
#include "core/tests/temp_dir.hpp"
#include "src/historico_de_versoes/armazem.hpp"
#include "src/historico_de_versoes/captura.hpp"
#include "storage/settings.hpp"

namespace ondrel::app::historico::testing {

inline void escrever(const fs::path& arquivo, std::string_view bytes) {
    fs::create_directories(arquivo.parent_path());
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    saida.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ler(const fs::path& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    std::ostringstream texto;
    texto << entrada.rdbuf();
    return texto.str();
}

// Bytes that compress poorly and differ with the seed, like the pictures of a real document.
inline std::string ruido(std::size_t tamanho, std::uint64_t semente) {
    std::string bytes(tamanho, '\0');
    std::uint64_t x = semente * 0x9e3779b97f4a7c15ULL + 1;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 56);
    }
    return bytes;
}

// The error text of a result, or "(sucesso)".
template <class T>
std::string erro_de(const std::expected<T, std::string>& resultado) {
    return resultado ? std::string("(sucesso)") : resultado.error();
}

struct Historico {
    ondrel::testing::TempDir temp;
    fs::path dados = temp.path() / "dados";
    fs::path armazem = pasta_do_armazem(dados);
    fs::path docs = temp.path() / "docs";
    storage::sqlite::Connection banco = std::move(*abrir_banco(dados));
    ContextoDoHistorico contexto{dados, false};

    // Saves `bytes` over `documento` through the wrapper, as an editor would.
    std::expected<void, std::string> salvar(const fs::path& documento, std::string_view bytes, std::int64_t agora) {
        return salvar_com_historico(contexto, documento, [&]() -> std::expected<void, std::string> {
            escrever(documento, bytes);
            return {};
        }, agora);
    }

    std::vector<std::string> nomes_na_pasta(const fs::path& documento) const {
        std::vector<std::string> nomes;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(armazem / chave_do_documento(documento), ec)) {
            nomes.push_back(e.path().filename().string());
        }
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    std::int64_t linhas() {
        auto s = banco.prepare("SELECT COUNT(*) FROM versoes_de_documento");
        EXPECT_TRUE(s && *s->step());
        return *s->int64(0);
    }
};

}  // namespace ondrel::app::historico::testing
