#pragma once
// A session vault in memory for the account tests, which can be told to fail like a store
// without its service.
#include <mutex>
#include <optional>

#include "src/conta/api.hpp"

namespace ondrel::app::conta {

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
