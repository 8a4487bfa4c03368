#pragma once
// A content server on 127.0.0.1 over TLS for the updater's tests and benchmark: any number of
// connections, each on its own thread, keep-alive, GET only. Each path answers with a status and a
// body held in memory or read from a file in blocks; a route may be held back until the test
// opens its gate. Every request's path is counted.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ondrel::testing_support {

class ServidorDePacotes {
public:
    struct Rota {
        int status = 200;
        std::string corpo;
        std::optional<std::filesystem::path> arquivo;  // served instead of `corpo`
        bool retida = false;                           // waits for abrir_portao()
    };

    ServidorDePacotes(const std::string& cert, const std::string& key) {
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(ctx_, cert.c_str());
        SSL_CTX_use_PrivateKey_file(ctx_, key.c_str(), SSL_FILETYPE_PEM);
        escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int um = 1;
        ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        ::listen(escuta_, 16);
        socklen_t tamanho = sizeof endereco;
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
        porta_ = ntohs(endereco.sin_port);
        aceitador_ = std::thread([this] { aceitar(); });
    }
    ~ServidorDePacotes() {
        parar_ = true;
        abrir_portao();
        if (aceitador_.joinable()) aceitador_.join();
        std::vector<std::thread> conexoes;
        {
            std::lock_guard lock(mutex_);
            conexoes.swap(conexoes_);
        }
        for (auto& t : conexoes) t.join();
        ::close(escuta_);
        SSL_CTX_free(ctx_);
    }
    ServidorDePacotes(const ServidorDePacotes&) = delete;
    ServidorDePacotes& operator=(const ServidorDePacotes&) = delete;

    std::string base() const { return "https://127.0.0.1:" + std::to_string(porta_); }
    void rota(const std::string& caminho, Rota r) {
        std::lock_guard lock(mutex_);
        rotas_[caminho] = std::move(r);
    }
    int pedidos(const std::string& caminho) {
        std::lock_guard lock(mutex_);
        return contagem_[caminho];
    }
    void abrir_portao() {
        std::lock_guard lock(mutex_);
        portao_aberto_ = true;
        portao_.notify_all();
    }

private:
    void aceitar() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!parar_) {
            pollfd p{escuta_, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) continue;
            const int fd = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            conexoes_.emplace_back([this, fd] { atender(fd); });
        }
    }

    // One line ending in CRLF, or false when the client left or stayed quiet.
    static bool ler_linha(SSL* ssl, int fd, std::string& buffer, std::string& linha, const std::atomic<bool>& parar) {
        for (;;) {
            if (const auto fim = buffer.find("\r\n"); fim != std::string::npos) {
                linha = buffer.substr(0, fim);
                buffer.erase(0, fim + 2);
                return true;
            }
            if (SSL_pending(ssl) == 0) {
                pollfd p{fd, POLLIN, 0};
                int prontos = 0;
                for (int i = 0; i < 100 && !parar && (prontos = ::poll(&p, 1, 50)) == 0; ++i) {
                }
                if (prontos != 1) return false;
            }
            char bloco[4096];
            const int n = SSL_read(ssl, bloco, sizeof bloco);
            if (n <= 0) return false;
            buffer.append(bloco, static_cast<std::size_t>(n));
        }
    }

    static bool enviar(SSL* ssl, const char* dados, std::size_t n) {
        while (n > 0) {
            const int feito = SSL_write(ssl, dados, static_cast<int>(std::min<std::size_t>(n, 1 << 20)));
            if (feito <= 0) return false;
            dados += feito;
            n -= static_cast<std::size_t>(feito);
        }
        return true;
    }

    void atender(int fd) {
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            std::string buffer, linha;
            while (ler_linha(ssl, fd, buffer, linha, parar_)) {
                const auto espaco = linha.find(' ');
                const std::string caminho = linha.substr(espaco + 1, linha.find(' ', espaco + 1) - espaco - 1);
                while (ler_linha(ssl, fd, buffer, linha, parar_) && !linha.empty()) {
                }
                if (!responder(ssl, caminho)) break;
            }
            SSL_shutdown(ssl);
        }
        ERR_clear_error();
        SSL_free(ssl);
        ::close(fd);
    }

    bool responder(SSL* ssl, const std::string& caminho) {
        Rota r;
        {
            std::unique_lock lock(mutex_);
            ++contagem_[caminho];
            auto it = rotas_.find(caminho);
            r = it != rotas_.end() ? it->second : Rota{404, "não há", std::nullopt, false};
            if (r.retida) portao_.wait(lock, [this] { return portao_aberto_; });
        }
        std::unique_ptr<FILE, int (*)(FILE*)> arquivo(nullptr, &std::fclose);
        std::uint64_t tamanho = r.corpo.size();
        if (r.arquivo) {
            arquivo.reset(std::fopen(r.arquivo->c_str(), "rb"));
            if (!arquivo) return false;
            tamanho = std::filesystem::file_size(*r.arquivo);
        }
        const std::string cabecalho = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " +
                                      std::to_string(tamanho) + "\r\n\r\n";
        if (!enviar(ssl, cabecalho.data(), cabecalho.size())) return false;
        if (!arquivo) return enviar(ssl, r.corpo.data(), r.corpo.size());
        std::vector<char> bloco(1 << 20);
        for (std::size_t n; (n = std::fread(bloco.data(), 1, bloco.size(), arquivo.get())) > 0;) {
            if (!enviar(ssl, bloco.data(), n)) return false;
        }
        return true;
    }

    SSL_CTX* ctx_ = nullptr;
    int escuta_ = -1;
    std::uint16_t porta_ = 0;
    std::atomic<bool> parar_{false};
    std::thread aceitador_;
    std::mutex mutex_;
    std::condition_variable portao_;
    bool portao_aberto_ = false;
    std::vector<std::thread> conexoes_;
    std::map<std::string, Rota> rotas_;
    std::map<std::string, int> contagem_;
};

}  // namespace ondrel::testing_support
