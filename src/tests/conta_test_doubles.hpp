#pragma once
// Stand-ins of the account tests: a transport answered by a script that keeps every request,
// and a session vault in memory that can be told to fail like a store without its service.
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "src/conta/api.hpp"

namespace ondrel::app::conta {

// Answers each request with the handler of the test and keeps every request it saw.
class TransporteRoteirizado final : public ContaTransport {
public:
    using Roteiro = std::function<net::HttpsResponse(const net::HttpsRequest&)>;
    explicit TransporteRoteirizado(Roteiro roteiro) : roteiro_(std::move(roteiro)) {}
    std::expected<net::HttpsResponse, net::NetError> enviar(const net::HttpsRequest& pedido) override {
        {
            std::lock_guard lock(mutex_);
            pedidos_.push_back(pedido);
        }
        return roteiro_(pedido);
    }
    std::vector<net::HttpsRequest> pedidos() {
        std::lock_guard lock(mutex_);
        return pedidos_;
    }
    std::vector<std::string> caminhos() {
        std::vector<std::string> out;
        for (const auto& p : pedidos()) out.push_back(p.method + " " + p.url.substr(std::string_view("https://conta.test").size()));
        return out;
    }

private:
    Roteiro roteiro_;
    std::mutex mutex_;
    std::vector<net::HttpsRequest> pedidos_;
};

inline Perfil perfil_com(std::string email, std::string idioma = {}) {
    Perfil perfil;
    perfil.email = std::move(email);
    perfil.idioma = std::move(idioma);
    return perfil;
}

inline net::HttpsResponse resposta(std::uint16_t status, std::string corpo = {}) { return {status, std::move(corpo)}; }

inline std::string cabecalho(const net::HttpsRequest& pedido, std::string_view nome) {
    for (const auto& [k, v] : pedido.headers) {
        if (k == nome) return v;
    }
    return {};
}


class CofreEmMemoria final : public CofreDeSessao {
public:
    std::expected<std::optional<Sessao>, std::string> ler_sessao() override {
        std::lock_guard lock(mutex);
        if (falha) return std::unexpected(std::string(kCofreIndisponivel));
        return sessao;
    }
    std::expected<void, std::string> gravar_sessao(const Sessao& nova) override {
        std::lock_guard lock(mutex);
        if (falha) return std::unexpected(std::string(kCofreIndisponivel));
        sessao = nova;
        return {};
    }
    std::expected<void, std::string> apagar_sessao() override {
        std::lock_guard lock(mutex);
        if (falha) return std::unexpected(std::string(kCofreIndisponivel));
        sessao.reset();
        return {};
    }
    std::optional<Sessao> atual() {
        std::lock_guard lock(mutex);
        return sessao;
    }
    std::mutex mutex;
    std::optional<Sessao> sessao;
    bool falha = false;
};

}  // namespace ondrel::app::conta
