#pragma once
// A Dovecot of the test's own on 127.0.0.1: configuration, users (passwd-file), TLS certificate and
// mail all in a temporary folder; implicit TLS only; started in the foreground and stopped by its
// process id, each with a bounded wait.
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/test_process.hpp"

namespace ondrel::testing_support {

struct DovecotUser {
    std::string name;
    std::string password;
};

class DovecotServer {
public:
    // Empty text on success. `extra_config` is appended to the configuration (a test's own
    // imap_capability, for one).
    std::string start(const std::filesystem::path& folder, const TestPki& pki, const std::vector<DovecotUser>& users,
                      const std::string& extra_config = {}) {
        folder_ = folder;
        port_ = free_loopback_port();
        if (port_ == 0) return "nenhuma porta livre";
        namespace fs = std::filesystem;
        for (const char* sub : {"run", "state", "home"}) fs::create_directories(folder / sub);
        {
            std::ofstream passwd(folder / "passwd");
            for (const auto& u : users) passwd << u.name << ":{PLAIN}" << u.password << "\n";
        }
        // As root Dovecot drops to its own users and the mail belongs to nobody; otherwise
        // everything runs as the calling user.
        const bool root = ::geteuid() == 0;
        const std::string me = root ? "" : user_name();
        const std::string mail_user = root ? "nobody" : me;
        const std::string mail_group = root ? "nogroup" : group_name();
        if (root) {
            ::chmod(folder.c_str(), 0755);
            for (const char* sub : {"home"}) {
                ::chmod((folder / sub).c_str(), 0777);
            }
            ::chmod((folder / "passwd").c_str(), 0644);
        }
        std::ofstream(folder / "dovecot.conf")
            << "base_dir = " << (folder / "run").string() << "\n"
            << "state_dir = " << (folder / "state").string() << "\n"
            << "log_path = " << (folder / "dovecot.log").string() << "\n"
            << "protocols = imap\n"
            << "listen = 127.0.0.1\n"
            << "ssl = required\n"
            << "ssl_cert = <" << pki.server_cert.string() << "\n"
            << "ssl_key = <" << pki.server_key.string() << "\n"
            << "ssl_min_protocol = TLSv1.2\n"
            << "auth_mechanisms = plain login\n"
            << "auth_failure_delay = 0\n"
            << "disable_plaintext_auth = yes\n"
            << "default_internal_user = " << (root ? "dovecot" : me) << "\n"
            << "default_internal_group = " << (root ? "dovecot" : mail_group) << "\n"
            << "default_login_user = " << (root ? "dovenull" : me) << "\n"
            << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u "
            << (folder / "passwd").string() << "\n}\n"
            << "userdb {\n  driver = static\n  args = uid=" << mail_user << " gid=" << mail_group
            << " home=" << (folder / "home").string() << "/%u\n}\n"
            << "mail_location = maildir:~/Maildir\n"
            << "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n"
            << "  inet_listener imaps {\n    port = " << port_ << "\n    ssl = yes\n  }\n}\n"
            << extra_config;
        process_ = PeerProcess::start({"/usr/sbin/dovecot", "-F", "-c", (folder / "dovecot.conf").string()}, {},
                                      folder / "dovecot.out");
        if (!process_.running()) return "dovecot não iniciou";
        const bool listening = wait_until([&] { return loopback_port_accepts(port_); }, std::chrono::seconds(15));
        if (!listening) return "dovecot não abriu a porta " + std::to_string(port_) + " (veja " + folder.string() + ")";
        return {};
    }

    ~DovecotServer() { process_.stop(std::chrono::seconds(5)); }

    std::uint16_t port() const { return port_; }
    // For doveadm's -c.
    std::filesystem::path config_path() const { return folder_ / "dovecot.conf"; }

private:
    static std::string user_name() {
        const passwd* p = ::getpwuid(::geteuid());
        return p != nullptr ? p->pw_name : std::to_string(::geteuid());
    }
    static std::string group_name() {
        const group* g = ::getgrgid(::getegid());
        return g != nullptr ? g->gr_name : std::to_string(::getegid());
    }

    std::filesystem::path folder_;
    std::uint16_t port_ = 0;
    PeerProcess process_;
};

}  // namespace ondrel::testing_support
