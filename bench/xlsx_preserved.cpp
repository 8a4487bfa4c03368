// Opening and saving a workbook whose pictures the model does not own (50 sheets, 200 pictures,
// notes on every sheet; made by xlsx_preserved_make.py), for timing beside a spreadsheet program
// re-saving the same file:
//
//   bench_xlsx_preserved open-save IN.xlsx OUT.xlsx   our open, then our save (whole process)
//   bench_xlsx_preserved collector IN.xlsx            best of 10: the whole open, and the
//                                                     collection of kept parts alone
#include "sheets/reader/reader.hpp"
#include "sheets/writer/preserved_parts.hpp"
#include "sheets/writer/workbook_writer.hpp"

#include "bench/best_time.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace ondrel::sheets;

std::shared_ptr<const std::string> slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return std::make_shared<const std::string>(s.str());
}

int open_save(const char* in, const char* out) {
    auto read = reader::read_workbook(slurp(in), std::nullopt);
    if (!read) {
        std::fprintf(stderr, "%s\n", read.error().display().c_str());
        return 1;
    }
    const auto bytes = writer::write_workbook(*read);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
        return 1;
    }
    std::ofstream(out, std::ios::binary).write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    return 0;
}

int collector(const char* in) {
    const auto bytes = slurp(in);
    const double open = ondrel::bench::best_ms(10, [&] { (void)reader::read_workbook(bytes, std::nullopt); });
    const std::vector<bool> notes(50, true);
    const double collect = ondrel::bench::best_ms(10, [&] { (void)writer::collect_preserved_parts(bytes, notes, {}); });
    std::printf("open %.2f ms (with the collection), collection %.2f ms: %.1f%% of the open without it\n", open, collect,
                100.0 * collect / (open - collect));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "open-save") == 0) return open_save(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "collector") == 0) return collector(argv[2]);
    std::fprintf(stderr, "usage: bench_xlsx_preserved open-save IN OUT | collector IN\n");
    return 2;
}
