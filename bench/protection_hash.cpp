// The document-protection password hash (SHA-512 of salt and password, then 100,000 rounds over
// the hash and the round number), timed in-process beside the same loop in Python's hashlib in
// the same run (Debian's /usr/bin/python3; only the loop is timed there).
//
//   build/release/bench/bench_protection_hash [iterations]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "best_time.hpp"
#include "docs/protection/password.hpp"

namespace {

constexpr const char* kPython = R"PY(
import hashlib, sys, time
salt = bytes(range(16)); password = 'segredo'.encode('utf-16-le'); best = None
for _ in range(int(sys.argv[1])):
    start = time.perf_counter()
    h = hashlib.sha512(salt + password).digest()
    for i in range(100000):
        h = hashlib.sha512(h + i.to_bytes(4, 'little')).digest()
    took = (time.perf_counter() - start) * 1000
    best = took if best is None else min(best, took)
print(f'{best:.3f}')
)PY";

double python_ms(int iterations) {
    const std::string script = "/tmp/ondrel_bench_protection_hash.py";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
        std::fputs(kPython, f);
        std::fclose(f);
    }
    double ms = 0;
    if (FILE* p = popen(("/usr/bin/python3 " + script + " " + std::to_string(iterations)).c_str(), "r")) {
        if (std::fscanf(p, "%lf", &ms) != 1) ms = 0;
        pclose(p);
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string salt;
    for (char c = 0; c < 16; ++c) salt.push_back(c);
    std::string hash;
    const double ours = ondrel::bench::best_ms(iterations, [&] {
        hash = ondrel::docs::protection::protection_password_hash("segredo", salt,
                                                                  ondrel::docs::protection::kDefaultSpinCount);
    });
    const double python = python_ms(iterations);
    std::printf("hash de proteção (100.001 SHA-512): melhor %.2f ms; hashlib: melhor %.2f ms; razão %.2fx\n", ours,
                python, ours > 0 ? python / ours : 0.0);
    return hash.size() == 88 ? 0 : 1;
}
