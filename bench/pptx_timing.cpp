// Reading a slide's animations from very large timing texts: one of 200,000 effects (about
// 25 MB) and one of 100,000 nested p:par elements, generated here so every run reads the same
// bytes. The effect scan is one forward pass; the figures must stay below xmllint's.
//
//   build/release/bench/bench_pptx_timing /tmp/timing [iterations]
//
// Writes the two texts to /tmp/timing-efeitos.xml and /tmp/timing-aninhado.xml, reads each
// `iterations` times with read_slide_effects and prints the best time; then runs
// `xmllint --stream --huge --noout` over the same file once as the peer's whole-process figure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/best_time.hpp"
#include "slides/animation/effect_reader.hpp"

namespace {

constexpr std::string_view timing_head =
    R"(<p:timing xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:tnLst><p:par>)"
    R"(<p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot"><p:childTnLst><p:seq concurrent="1" nextAc="seek">)"
    R"(<p:cTn id="2" dur="indefinite" nodeType="mainSeq"><p:childTnLst>)";
constexpr std::string_view timing_tail =
    "</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";

std::string effect(std::size_t i) {
    const std::string n = std::to_string(i);
    return R"(<p:par><p:cTn id=")" + n + R"(" presetID="10" nodeType="afterEffect"><p:cTn id="0" dur="500"/>)"
           R"(<p:spTgt spid=")" + n + R"("/></p:cTn></p:par>)";
}

// 200,000 effects, a thousand to a click group.
std::string many_effects() {
    std::string text(timing_head);
    for (std::size_t group = 0; group < 200; ++group) {
        text += R"(<p:par><p:cTn id="3" fill="hold"><p:stCondLst><p:cond delay="indefinite"/></p:stCondLst><p:childTnLst>)";
        for (std::size_t i = 0; i < 1000; ++i) text += effect(group * 1000 + i);
        text += "</p:childTnLst></p:cTn></p:par>";
    }
    return text + std::string(timing_tail);
}

// 100,000 p:par nested in one another with one effect at the bottom.
std::string deep_nesting() {
    std::string text(timing_head);
    for (std::size_t i = 0; i < 100000; ++i) text += R"(<p:par><p:cTn id="3"><p:childTnLst>)";
    text += effect(7);
    for (std::size_t i = 0; i < 100000; ++i) text += "</p:childTnLst></p:cTn></p:par>";
    return text + std::string(timing_tail);
}

int measure(const std::string& name, const std::string& text, std::size_t effects, int iterations) {
    std::ofstream(name, std::ios::binary) << text;
    std::size_t read = 0;
    const double ours = ondrel::bench::best_ms(iterations, [&] { read = ondrel::slides::read_slide_effects(text).size(); });
    if (read != effects) {
        std::fprintf(stderr, "%s: %zu efeitos lidos, esperados %zu\n", name.c_str(), read, effects);
        return 1;
    }
    const double mb = static_cast<double>(text.size()) / 1e6;
    const std::string command = "xmllint --stream --huge --noout " + name + " 2>/dev/null";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double peer = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %.1f MB, %zu efeitos; read_slide_effects melhor %.1f ms (%.0f MB/s); "
                "xmllint --stream (processo inteiro) %.1f ms, estado %d\n",
                name.c_str(), mb, effects, ours, mb / (ours / 1000.0), peer, status);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s PREFIXO [iterações]\n", argv[0]);
        return 2;
    }
    const std::string prefix = argv[1];
    const int iterations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    int failed = measure(prefix + "-efeitos.xml", many_effects(), 200000, iterations);
    failed |= measure(prefix + "-aninhado.xml", deep_nesting(), 1, iterations);
    return failed;
}
