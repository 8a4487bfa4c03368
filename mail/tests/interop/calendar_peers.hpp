#pragma once
// The peers of the calendar tests, each started per test binary on 127.0.0.1 and stopped by its
// process id: Radicale (Debian's radicale, run by Debian's python3 with a configuration of our
// own: HTTPS with the test CA's certificate, plain htpasswd users without login delay, storage in
// a temporary folder) and the scripted HTTP(S) peer http_peer.py beside this file.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/test_process.hpp"

namespace ondrel::testing_support {

class RadicaleServer {
public:
    // Empty text on success. `users` holds "name:password" lines.
    std::string start(const std::filesystem::path& folder, const TestPki& pki, const std::string& users) {
        folder_ = folder;
        std::filesystem::create_directories(folder / "collections");
        port_ = free_loopback_port();
        if (port_ == 0) return "nenhuma porta livre";
        std::ofstream(folder / "users") << users;
        std::ofstream(folder / "config") << "[server]\nhosts = 127.0.0.1:" << port_
                                         << "\nssl = True\ncertificate = " << pki.server_cert.string()
                                         << "\nkey = " << pki.server_key.string()
                                         << "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " << (folder / "users").string()
                                         << "\nhtpasswd_encryption = plain\ndelay = 0\n[storage]\nfilesystem_folder = "
                                         << (folder / "collections").string()
                                         << "\n[rights]\ntype = owner_only\n[web]\ntype = none\n[logging]\nlevel = warning\n";
        process_ = PeerProcess::start({"/usr/bin/python3", "-m", "radicale", "--config", (folder / "config").string()}, {},
                                      folder / "radicale.log");
        if (!process_.running()) return "radicale não iniciou";
        if (!wait_until([&] { return loopback_port_accepts(port_); }, std::chrono::seconds(20))) {
            return "radicale não abriu a porta " + std::to_string(port_) + " (veja " + (folder / "radicale.log").string() + ")";
        }
        return {};
    }
    ~RadicaleServer() { process_.stop(std::chrono::seconds(5)); }

    std::uint16_t port() const { return port_; }
    std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }
    // Where Radicale keeps the items of /<user>/<collection>/.
    std::filesystem::path collection_folder(const std::string& user, const std::string& collection) const {
        return folder_ / "collections" / "collection-root" / user / collection;
    }

private:
    std::filesystem::path folder_;
    std::uint16_t port_ = 0;
    PeerProcess process_;
};

// One Radicale with a CA of its own for a test suite; its folder goes after the server stopped.
struct RadicalePeers {
    struct RemovedLast {
        std::filesystem::path path;
        ~RemovedLast() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    RemovedLast removed_last;
    std::filesystem::path folder;
    TestPki pki;
    RadicaleServer radicale;
    std::string error;

    RadicalePeers(const std::string& prefix, const std::string& users)
        : removed_last{make_temp_dir(prefix)}, folder(removed_last.path) {
        error = pki.make(folder);
        if (error.empty()) error = radicale.start(folder / "radicale", pki, users);
    }
};

class HttpPeer {
public:
    std::string start(const std::filesystem::path& folder, const TestPki& pki) {
        folder_ = folder;
        std::filesystem::create_directories(folder);
        tls_port_ = free_loopback_port();
        plain_port_ = free_loopback_port();
        if (tls_port_ == 0 || plain_port_ == 0 || tls_port_ == plain_port_) return "nenhuma porta livre";
        const std::string script = std::string(ONDREL_SOURCE_DIR) + "/mail/tests/interop/http_peer.py";
        process_ = PeerProcess::start({"/usr/bin/python3", script, std::to_string(tls_port_), std::to_string(plain_port_),
                                       folder.string(), pki.server_cert.string(), pki.server_key.string()},
                                      {}, folder / "peer.log");
        if (!process_.running()) return "http_peer.py não iniciou";
        if (!wait_until([&] { return std::filesystem::exists(folder / "ready"); }, std::chrono::seconds(15))) {
            return "http_peer.py não abriu as portas (veja " + (folder / "peer.log").string() + ")";
        }
        return {};
    }
    ~HttpPeer() { process_.stop(std::chrono::seconds(5)); }

    std::string https(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(tls_port_) + path; }
    std::string http(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(plain_port_) + path; }
    std::uint16_t tls_port() const { return tls_port_; }
    // One JSON line per request received so far.
    std::vector<std::string> requests() const {
        std::ifstream in(folder_ / "requests.jsonl");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

private:
    std::filesystem::path folder_;
    std::uint16_t tls_port_ = 0, plain_port_ = 0;
    PeerProcess process_;
};

}  // namespace ondrel::testing_support
