// Running headers, footers and page numbers removed from the top and bottom tenth of the pages.
#include <gtest/gtest.h>

#include "docs/pdf/reconstrucao.hpp"
#include "docs/tests/pdf_reconstrucao_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::fragment;
using testing::line_of;

constexpr float kPageHeight = 800;

// A page of 800 points with one line per (text, baseline).
PageLayout page_with(const std::vector<std::pair<std::string, float>>& lines) {
    PageLayout page;
    page.page_height = kPageHeight;
    for (const auto& [text, baseline] : lines) page.lines.push_back(line_of(fragment(text, 72, 300, baseline)));
    return page;
}

std::vector<std::vector<std::string>> remaining(const std::vector<PageLayout>& pages) {
    std::vector<std::vector<std::string>> out;
    for (const PageLayout& page : pages) {
        auto& texts = out.emplace_back();
        for (const TextLine& line : page.lines) texts.push_back(join_fragment_texts(line.fragments));
    }
    return out;
}

TEST(PdfRunningText, PageNumberTexts) {
    const std::pair<std::string_view, bool> cases[] = {
        {"", true},           {"###", true},            {"página#de#", true},   {"página#de###", true},
        {"página#de##########", false}, {"pagina#de###", true}, {"page#of##", true},    {"page#of#########", false},
        {"pág.#", true},      {"p.#", true},            {"p.#-#", true},        {"relatórioanual", false},
        {"pÁgina#", false},   {"capítulo#", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(is_page_number_text(text), expected) << text;
}

TEST(PdfRunningText, RepeatedAndNumberedBandLines) {
    struct Case {
        std::string name;
        std::vector<PageLayout> pages;
        std::vector<std::vector<std::string>> kept;
    };
    std::vector<PageLayout> ten_five;
    std::vector<PageLayout> ten_four;
    for (int p = 0; p < 10; ++p) {
        ten_five.push_back(page_with({{"Corpo", 400}}));
        ten_four.push_back(page_with({{"Corpo", 400}}));
        if (p < 5) ten_five.back().lines.insert(ten_five.back().lines.begin(), line_of(fragment("Capítulo 2", 72, 200, 40)));
        if (p < 4) ten_four.back().lines.insert(ten_four.back().lines.begin(), line_of(fragment("Capítulo 2", 72, 200, 40)));
    }
    std::vector<std::vector<std::string>> ten_five_kept(10, {"Corpo"});
    std::vector<std::vector<std::string>> ten_four_kept(10, {"Corpo"});
    for (int p = 0; p < 4; ++p) ten_four_kept[p].insert(ten_four_kept[p].begin(), "Capítulo 2");

    const Case cases[] = {
        {"one page: its page number goes, its footer stays",
         {page_with({{"Corpo", 400}, {"Relatório anual", 770}, {"Página 1 de 1", 790}})},
         {{"Corpo", "Relatório anual"}}},
        {"a header on both of two pages",
         {page_with({{"Relatório anual", 30}, {"Um", 400}}), page_with({{"Relatório anual", 30}, {"Dois", 400}})},
         {{"Um"}, {"Dois"}}},
        {"running text over three pages, with its page numbers",
         {page_with({{"Manual 2026", 30}, {"Um", 400}, {"Página 1 de 3", 780}}),
          page_with({{"Manual 2026", 30}, {"Dois", 400}, {"Página 2 de 3", 780}}),
          page_with({{"Manual 2026", 30}, {"Três", 400}, {"Página 3 de 3", 780}})},
         {{"Um"}, {"Dois"}, {"Três"}}},
        {"a header on 5 of 10 pages goes", ten_five, ten_five_kept},
        {"a header on 4 of 10 pages stays", ten_four, ten_four_kept},
        {"twice on one page counts once",
         {page_with({{"Aviso", 20}, {"Aviso", 780}}), page_with({{"Dois", 400}})},
         {{"Aviso", "Aviso"}, {"Dois"}}},
        {"bare numbers and decorations",
         {page_with({{"- 7 -", 780}, {"Texto", 400}, {"* * *", 20}}), page_with({{"12", 790}})},
         {{"Texto"}, {}}},
        {"an accented capital is no page word", {page_with({{"PÁGINA 3", 790}})}, {{"PÁGINA 3"}}},
        {"only inside the band",
         {page_with({{"Cabeçalho", 40}}), page_with({{"Cabeçalho", 100}}), page_with({{"Cabeçalho", 40}})},
         {{}, {"Cabeçalho"}, {}}},
        {"a page number in the body stays", {page_with({{"12", 400}})}, {{"12"}}},
    };
    for (const Case& c : cases) {
        std::vector<PageLayout> pages = c.pages;
        strip_running_text(pages);
        EXPECT_EQ(remaining(pages), c.kept) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::docs::pdf
