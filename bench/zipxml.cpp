// Command-line driver for timing the ZIP reader and the XML reader as whole processes, side by
// side with `unzip -p` and `xmllint --stream` on the same data.
//
//   bench_zipxml gen DIR MEGABYTES     writes DIR/sheet1.xml (a worksheet part) and DIR/sheet.zip
//   bench_zipxml inflate ZIP ENTRY     decompresses the entry to standard output (like unzip -p)
//   bench_zipxml tokenize FILE         reads every XML event and every attribute of FILE
//   bench_zipxml unzip-tokenize ZIP ENTRY   both: the entry read whole, then tokenized
//
// Each command also prints its own elapsed time and throughput on standard error.
#include "core/time/civil.hpp"
#include "core/xml/reader.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

using namespace ondrel;

namespace {

using Clock = std::chrono::steady_clock;

void report(const char* what, std::size_t bytes, Clock::time_point start) {
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    std::fprintf(stderr, "%s: %zu bytes in %.3f s, %.1f MB/s\n", what, bytes, s, bytes / s / 1e6);
}

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// A worksheet part shaped like the ones spreadsheets write: rows of numbers, shared-string
// indices, inline strings with entities and formulas.
std::string worksheet(std::size_t bytes) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1:H1\"/><sheetData>";
    std::mt19937_64 rng(42);
    const char* cols[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
    for (std::size_t row = 1; xml.size() < bytes; ++row) {
        const std::string r = std::to_string(row);
        xml += "<row r=\"" + r + "\" spans=\"1:8\">";
        for (int c = 0; c < 8; ++c) {
            const std::string ref = std::string(cols[c]) + r;
            switch (c) {
            case 0: xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(rng() % 5000) + "</v></c>"; break;
            case 1: xml += "<c r=\"" + ref + "\" s=\"3\"><v>" + std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100) + "</v></c>"; break;
            case 2: xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>Lucros &amp; perdas " + std::to_string(rng() % 97) + "</t></is></c>"; break;
            case 3: xml += "<c r=\"" + ref + "\"><f>SUM(B" + r + ":B" + r + ")*2</f><v>" + std::to_string(rng() % 9999) + "</v></c>"; break;
            default: xml += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(rng() % 1000000) + "</v></c>"; break;
            }
        }
        xml += "</row>";
    }
    xml += "</sheetData></worksheet>";
    return xml;
}

int gen(const std::filesystem::path& dir, std::size_t megabytes) {
    std::filesystem::create_directories(dir);
    const std::string xml = worksheet(megabytes * 1000 * 1000);
    std::ofstream(dir / "sheet1.xml", std::ios::binary) << xml;
    zip::Writer writer(time::UtcTime{1'700'000'000, 0});
    if (auto ok = writer.add("xl/worksheets/sheet1.xml", xml); !ok) {
        std::fprintf(stderr, "%s\n", ok.error().message().c_str());
        return 1;
    }
    std::ofstream(dir / "sheet.zip", std::ios::binary) << *writer.finish();
    std::fprintf(stderr, "wrote %zu bytes of XML\n", xml.size());
    return 0;
}

int inflate(const char* path, const char* name) {
    const auto start = Clock::now();
    auto zip = zip::Archive::open_file(path);
    if (!zip) return std::fprintf(stderr, "%s\n", zip.error().message().c_str()), 1;
    const auto index = zip->find(name);
    if (!index) return std::fprintf(stderr, "no entry %s\n", name), 1;
    auto reader = zip->open_entry(*index);
    if (!reader) return std::fprintf(stderr, "%s\n", reader.error().message().c_str()), 1;
    std::string buf(1 << 20, '\0');
    std::size_t total = 0;
    for (;;) {
        auto n = reader->read(buf);
        if (!n) return std::fprintf(stderr, "%s\n", n.error().message().c_str()), 1;
        if (*n == 0) break;
        total += *n;
        if (::write(STDOUT_FILENO, buf.data(), *n) != static_cast<ssize_t>(*n)) return 1;
    }
    report("inflate", total, start);
    return 0;
}

int tokenize_text(std::string_view xml, std::chrono::steady_clock::time_point start) {
    xml::Reader reader(xml);
    std::size_t events = 0;
    std::size_t attributes = 0;
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::fprintf(stderr, "%s\n", ev.error().message().c_str()), 1;
        if (ev->kind == xml::EventKind::EndOfInput) break;
        ++events;
        if (ev->kind == xml::EventKind::StartTag || ev->kind == xml::EventKind::EmptyTag) {
            xml::AttributeCursor cursor = ev->attributes();
            while (auto a = cursor.next()) {
                if (!*a) return std::fprintf(stderr, "%s\n", a->error().message().c_str()), 1;
                ++attributes;
            }
        }
    }
    report("tokenize", xml.size(), start);
    std::fprintf(stderr, "%zu events, %zu attributes\n", events, attributes);
    return 0;
}

int tokenize(const char* path) {
    const auto start = Clock::now();
    const std::string xml = slurp(path);
    return tokenize_text(xml, start);
}

int unzip_tokenize(const char* path, const char* name) {
    const auto start = Clock::now();
    auto zip = zip::Archive::open_file(path);
    if (!zip) return std::fprintf(stderr, "%s\n", zip.error().message().c_str()), 1;
    auto part = zip->read_up_to(zip->find(name).value(), 1u << 30);
    if (!part) return std::fprintf(stderr, "%s\n", part.error().message().c_str()), 1;
    return tokenize_text(part->bytes, start);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "gen" && argc == 4) return gen(argv[2], std::stoul(argv[3]));
    if (cmd == "inflate" && argc == 4) return inflate(argv[2], argv[3]);
    if (cmd == "tokenize" && argc == 3) return tokenize(argv[2]);
    if (cmd == "unzip-tokenize" && argc == 4) return unzip_tokenize(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: bench_zipxml gen DIR MEGABYTES | inflate ZIP ENTRY | tokenize FILE | "
                 "unzip-tokenize ZIP ENTRY\n");
    return 2;
}
