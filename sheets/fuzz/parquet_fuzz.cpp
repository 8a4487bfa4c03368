// Any bytes as a Parquet file: the footer's Thrift decoder on its own, then the whole import with
// a small row limit. Every outcome must be a sheet or an error; nothing may crash, overrun,
// allocate without bound or loop.
#include "sheets/parquet/thrift.hpp"
#include "sheets/parquet_import.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace ondrel::sheets;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t lidos = 0;
    if (parquet::ler_struct_thrift({data, size}, lidos) && lidos > size) std::abort();
    static const std::filesystem::path kArquivo =
        std::filesystem::temp_directory_path() / ("ondrel-parquet-fuzz-" + std::to_string(::getpid()) + ".parquet");
    std::ofstream(kArquivo, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    auto r = parquet_to_sheet(kArquivo, "", 1000);
    if (r && r->sheet.rows.get().size() > 1001) std::abort();
    return 0;
}
