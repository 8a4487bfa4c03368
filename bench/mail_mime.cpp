// Parsing received mail at scale: a generated corpus of plain, multipart/alternative, attachment
// and accented messages (built by our own builder, so every one is well-formed MIME), parsed with
// parse_message_body; beside it, in the same run, Debian's python3 email.message_from_bytes on the
// same files. Also the decode time of a send command's 25 MB attachment argument.
//   bench_mail_mime [messages=100000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/best_time.hpp"
#include "mail/mime/message_builder.hpp"
#include "mail/mime/message_parser.hpp"
#include "mail/outgoing_records.hpp"
#include "platform/invoke.hpp"
#include "serde/json.hpp"

namespace {

using namespace ondrel;

std::vector<std::string> make_corpus(std::size_t count) {
    std::mt19937 rng(11);
    std::vector<std::uint8_t> attachment(6000);
    for (auto& b : attachment) b = static_cast<std::uint8_t>(rng());
    const char* words[] = {"relatório", "reunião", "proposta", "cliente", "orçamento", "entrega", "ação", "prazo"};
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        mail::OutgoingMessage m;
        m.from = "ana@exemplo.test";
        m.from_name = i % 2 == 0 ? "Ana Silva" : "João Ação";
        m.to = {"bruno@exemplo.test", "carla@exemplo.test"};
        m.cc = {"diego@exemplo.test"};
        m.subject = std::string("Assunto ") + words[i % 8] + " " + std::to_string(i);
        for (int w = 0; w < 120; ++w) m.body_text += std::string(words[(i + w) % 8]) + (w % 12 == 11 ? "\n" : " ");
        const int kind = static_cast<int>(i % 4);
        if (kind == 1 || kind == 2) m.body_html = "<p>" + m.body_text + "</p>";
        std::vector<mail::AttachmentInputDto> attachments;
        if (kind == 2) attachments.push_back({"planilha.xlsx", "application/octet-stream", attachment});
        auto built = mail::build_message_with_attachments(m, attachments);
        if (!built) {
            std::fprintf(stderr, "%s\n", built.error().message().c_str());
            std::exit(1);
        }
        out.push_back(std::move(built->bytes));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const auto corpus = make_corpus(count);
    std::size_t total_bytes = 0;
    for (const auto& m : corpus) total_bytes += m.size();
    const auto folder = std::filesystem::temp_directory_path() / "ondrel-bench-mail-mime";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < corpus.size(); ++i) std::ofstream(folder / (std::to_string(i) + ".eml"), std::ios::binary) << corpus[i];

    std::size_t texts = 0;
    const double ours = bench::best_ms(3, [&] {
        texts = 0;
        for (const auto& m : corpus) texts += mail::parse_message_body(m).text.has_value() ? 1 : 0;
    });
    const double mb = static_cast<double>(total_bytes) / (1 << 20);
    std::printf("ondrel parse_message_body: %zu messages, %.1f MB, %.0f ms: %.0f messages/s, %.1f MB/s (%zu with text)\n",
                count, mb, ours, count / (ours / 1000), mb / (ours / 1000), texts);

    const std::string script = folder.string() + "/peer.py";
    std::ofstream(script) << "import sys, os, time, email\n"
                             "from email import policy\n"
                             "d = sys.argv[1]\n"
                             "blobs = [open(os.path.join(d, f), 'rb').read() for f in os.listdir(d) if f.endswith('.eml')]\n"
                             "best = 1e9\n"
                             "for _ in range(3):\n"
                             "    t = time.perf_counter()\n"
                             "    for b in blobs: email.message_from_bytes(b, policy=policy.default)\n"
                             "    best = min(best, time.perf_counter() - t)\n"
                             "mb = sum(map(len, blobs)) / 1048576\n"
                             "print('python3 email.message_from_bytes: %d messages, %.0f ms: %.0f messages/s, %.1f MB/s'"
                             " % (len(blobs), best * 1000, len(blobs) / best, mb / best))\n";
    std::fflush(stdout);
    if (std::system(("/usr/bin/python3 " + script + " " + folder.string()).c_str()) != 0) std::printf("python3 falhou\n");

    // A 25 MB attachment as the front end sends it: one JSON number per byte.
    std::string json = R"({"attachments":[{"filename":"grande.bin","mime_type":"","bytes":[)";
    std::mt19937 rng(3);
    for (std::size_t i = 0; i < (25u << 20); ++i) {
        if (i > 0) json.push_back(',');
        json += std::to_string(rng() & 255);
    }
    json += "]}]}";
    // Read as the host reads an invoke (bytes kept as bytes), and with a node per byte.
    for (const auto& [label, options] : {std::pair{"as the host reads it", platform::kInvokeArgsParsing},
                                         std::pair{"a node per byte", serde::ParseOptions{}}}) {
        std::size_t decoded = 0;
        const double decode = bench::best_ms(3, [&] {
            auto value = serde::parse_json(json, options);
            auto records = mail::read_attachments(*value->find("attachments"));
            decoded = records ? (*records)[0].bytes.size() : 0;
        });
        std::printf("25 MB attachment argument (%.0f MB of JSON), %s: parse and decode %.0f ms (%zu bytes)\n",
                    static_cast<double>(json.size()) / (1 << 20), label, decode, decoded);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
