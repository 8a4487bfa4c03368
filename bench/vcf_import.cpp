// Importing a large .vcf file into the address book of a fresh database.
//
//   /usr/bin/python3 mail/tests/interop/vcard_scripts/write_cards.py /tmp/vcf 10000
//   build/release/bench/bench_vcf_import /tmp/vcf/cards.vcf
//
// Opens a database in a temporary data folder, imports the file with the command's own function
// and prints the count: a whole-process timing to set beside python3-vobject reading the same file
//   /usr/bin/python3 -c "import sys, vobject; print(sum(1 for _ in vobject.readComponents(open(sys.argv[1]).read())))" FILE
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/time/clock.hpp"
#include "mail/contacts/address_book.hpp"
#include "storage/database.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s ARQUIVO.vcf\n", argv[0]);
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-vcf-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 2;
    const std::filesystem::path data_dir = pattern;
    int status = 1;
    {
        auto connection = ondrel::storage::open_database(data_dir);
        if (!connection) {
            std::fprintf(stderr, "%s\n", connection.error().message().c_str());
        } else {
            ondrel::storage::DbState db(std::move(*connection));
            const auto count = ondrel::mail::contacts::import_vcf_file(db, argv[1], "bench@exemplo.com",
                                                                        ondrel::time::system_clock());
            if (count) {
                std::printf("%zu contatos\n", *count);
                status = 0;
            } else {
                std::fprintf(stderr, "%s\n", count.error().c_str());
            }
        }
    }
    std::filesystem::remove_all(data_dir);
    return status;
}
