#pragma once
// Certificates made at test time with the openssl command: a test CA, a server certificate it
// signed for localhost and 127.0.0.1, one it signed for another name only, and a self-signed one.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ondrel::testing_support {

struct TestPki {
    std::filesystem::path folder;
    std::filesystem::path ca_file, server_cert, server_key, other_cert, other_key, self_cert, self_key;

    // Empty text on success.
    std::string make(const std::filesystem::path& where) {
        folder = where;
        ca_file = folder / "ca.pem";
        server_cert = folder / "server.pem";
        server_key = folder / "server.key";
        other_cert = folder / "other.pem";
        other_key = folder / "other.key";
        self_cert = folder / "self.pem";
        self_key = folder / "self.key";
        std::ofstream(folder / "server.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                                 "extendedKeyUsage=serverAuth\n";
        std::ofstream(folder / "other.ext") << "subjectAltName=DNS:other.test\nbasicConstraints=CA:FALSE\n"
                                                "extendedKeyUsage=serverAuth\n";
        const std::string d = folder.string();
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        const std::string script =
            "set -e; cd '" + d + "';"
            "openssl req -x509" + ec + "-keyout ca.key -out ca.pem -days 2 -subj '/CN=Ondrel Test CA'"
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign;"
            "openssl req" + ec + "-keyout server.key -out server.csr -subj /CN=localhost;"
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2"
            " -extfile server.ext;"
            "openssl req" + ec + "-keyout other.key -out other.csr -subj /CN=other.test;"
            "openssl x509 -req -in other.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out other.pem -days 2"
            " -extfile other.ext;"
            "openssl req -x509" + ec + "-keyout self.key -out self.pem -days 2 -subj /CN=localhost"
            " -addext subjectAltName=DNS:localhost,IP:127.0.0.1";
        const std::string command = "/bin/sh -c \"" + script + "\" >'" + d + "/openssl.log' 2>&1";
        if (std::system(command.c_str()) != 0) return "openssl não gerou os certificados (veja " + d + "/openssl.log)";
        return {};
    }
};

}  // namespace ondrel::testing_support
