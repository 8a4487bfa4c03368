#pragma once
// The filler text of the word-processor benchmarks, the same words and the same choice of words
// as bench/docs_wml_make_200_pages.py, so that both sides write the same document.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace ondrel::bench {

inline const std::vector<std::string>& report_words() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        const std::string text =
            "o relatório descreve as vendas do trimestre com detalhes sobre cada região e os "
            "resultados obtidos pelas equipes comerciais ao longo do período analisado";
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find(' ', start), text.size());
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }();
    return list;
}

inline std::string sentence(std::size_t seed, std::size_t n) {
    const auto& words = report_words();
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += words[(seed + i * 7) % words.size()];
    }
    return out;
}

}  // namespace ondrel::bench
