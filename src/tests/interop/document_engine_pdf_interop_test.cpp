// Documents written by python-docx exported through `lumaro invoke` with the render engine and
// read back by independent tools: pages (and the columns of a two-column document) break where
// LibreOffice breaks them (same page count, every page's line count within one line), pdftotext gives the words in order (Hebrew and Arabic
// included), pdffonts shows only embedded subsets, pdfimages lists every picture, qpdf finds
// nothing to warn about, and two exports of one document are the same bytes.
#include <gtest/gtest.h>

#include <iostream>
#include <iterator>
#include <sstream>

#include "core/tests/interop/zip_tools.hpp"
#include "src/tests/command_runner.hpp"

namespace ondrel::app::testing {
namespace {
namespace fs = std::filesystem;
using serde::Json;
using ondrel::testing::run;
using ondrel::testing::sh;

constexpr std::string_view kMakePictures = R"PY(
import sys
from PIL import Image
Image.new('RGB', (40, 30), (200, 40, 40)).save(sys.argv[1] + '/progressivo.jpg', progressive=True, quality=80)
Image.new('RGBA', (20, 20), (0, 90, 200, 100)).save(sys.argv[1] + '/alfa.png')
Image.new('P', (16, 12), 3).save(sys.argv[1] + '/figura.gif')
)PY";

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), {}};
}

// Non-blank lines of each page of `pdftotext -layout`.
std::vector<int> page_line_counts(const fs::path& pdf) {
    const auto text = run("pdftotext -q -layout " + sh(pdf) + " -");
    std::vector<int> counts;
    std::size_t from = 0;
    while (from < text.output.size()) {
        const std::size_t end = std::min(text.output.find('\f', from), text.output.size());
        std::istringstream page(text.output.substr(from, end - from));
        int lines = 0;
        for (std::string line; std::getline(page, line);) lines += line.find_first_not_of(" \t") != std::string::npos;
        counts.push_back(lines);
        from = end + 1;
    }
    return counts;
}

// A fixed sequence of pseudo-random words: the same document on every run.
std::vector<std::string> paragraph_texts(int count, int min_words, int max_words) {
    static const char* const vocabulary[] = {"casa", "documento", "página", "texto", "linha", "quebra",
                                             "exemplo", "tabela", "sistema", "palavra", "montanha", "rio",
                                             "escritório", "fonte", "medida", "largura", "parágrafo", "margem"};
    std::uint32_t state = 12345;
    const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 8; };
    std::vector<std::string> out;
    for (int p = 0; p < count; ++p) {
        const int words = min_words + static_cast<int>(next() % static_cast<std::uint32_t>(max_words - min_words + 1));
        std::string text;
        for (int w = 0; w < words; ++w) {
            text += (w ? " " : "") + std::string(vocabulary[next() % std::size(vocabulary)]) + std::to_string(p % 10);
        }
        out.push_back(std::move(text));
    }
    return out;
}

class DocumentEnginePdfInterop : public ::testing::Test {
protected:
    void SetUp() override { work_ = home_.root() / "trabalho"; fs::create_directories(work_); }

    // Writes the document a request describes (see make_flow_docx.py).
    fs::path make_docx(const std::string& name, const Json& request) {
        const fs::path json = work_ / (name + ".json");
        const fs::path docx = work_ / (name + ".docx");
        ondrel::testing::spill(json, serde::to_json_text(request));
        const auto made = run("/usr/bin/python3 " +
                              sh(fs::path(ONDREL_SOURCE_DIR) / "src/tests/interop/make_flow_docx.py") + " " + sh(json) +
                              " " + sh(docx));
        EXPECT_EQ(made.status, 0) << made.output;
        return docx;
    }

    CommandReply export_engine(const fs::path& docx, const fs::path& pdf) {
        InvokeRunner runner(home_);
        return runner.call({"document_export_pdf",
                            serde::to_json_text(Json::object({{"path", docx.string()},
                                                              {"outPath", pdf.string()},
                                                              {"format", "docs"},
                                                              {"renderer", "engine"}}))});
    }

    fs::path libreoffice_pdf(const fs::path& docx) {
        const auto converted = run("soffice -env:UserInstallation=file://" + (work_ / "perfil").string() +
                                   " --headless --convert-to pdf --outdir " + sh(work_ / "lo") + " " + sh(docx));
        EXPECT_EQ(converted.status, 0) << converted.output;
        return work_ / "lo" / docx.filename().replace_extension(".pdf");
    }

    static void expect_clean_pdf(const fs::path& pdf) {
        const auto check = run("qpdf --check " + sh(pdf));
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
        // Every font is embedded as a subset: "XXXXXX+Name ... yes yes".
        const auto fonts = run("pdffonts " + sh(pdf));
        std::istringstream lines(fonts.output);
        int listed = 0;
        for (std::string line; std::getline(lines, line);) {
            const auto w = words_of(line);
            if (w.size() < 6 || w[0] == "name" || w[0].starts_with("---")) continue;
            ++listed;
            EXPECT_TRUE(w[0].size() > 7 && w[0][6] == '+') << line;
            EXPECT_EQ(w[w.size() - 5], "yes") << line;  // emb
            EXPECT_EQ(w[w.size() - 4], "yes") << line;  // sub
        }
        EXPECT_GT(listed, 0) << fonts.output;
    }

    AppHome home_;
    fs::path work_;
};

TEST_F(DocumentEnginePdfInterop, PageBreaksMatchLibreOffice) {
    const std::vector<std::string> texts = paragraph_texts(700, 20, 160);
    const struct {
        std::string name;
        std::string font;
        double size_pt;
        bool justify;
        int break_every;  // a page break before every n-th paragraph; 0 for none
        std::size_t paragraphs;
        int columns;
    } cases[] = {
        {"calibri", "Calibri", 11, false, 0, 700, 1},
        {"serifa", "Liberation Serif", 12, true, 0, 700, 1},
        {"quebras", "Liberation Sans", 11, false, 9, 160, 1},
        {"colunas", "Liberation Sans", 11, false, 0, 160, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json paragraphs = Json::array();
        for (std::size_t i = 0; i < c.paragraphs; ++i) {
            const bool page_break = c.break_every > 0 && i % c.break_every == 4;
            paragraphs.push_back(Json::object({{"text", texts[i]}, {"break_before", page_break}}));
        }
        const fs::path docx = make_docx(c.name, Json::object({{"font", c.font},
                                                              {"size_pt", c.size_pt},
                                                              {"justify", c.justify},
                                                              {"margin_cm", 2.5},
                                                              {"columns", c.columns},
                                                              {"paragraphs", paragraphs}}));
        const fs::path ours = work_ / (c.name + ".pdf");
        const CommandReply reply = export_engine(docx, ours);
        ASSERT_TRUE(reply.ok) << reply.error();
        expect_clean_pdf(ours);

        const std::vector<int> a = page_line_counts(ours);
        const std::vector<int> b = page_line_counts(libreoffice_pdf(docx));
        std::cout << c.name << ": pages ours " << a.size() << ", LibreOffice " << b.size() << "\n";
        ASSERT_GT(b.size(), 10u);
        EXPECT_EQ(a.size(), b.size());
        for (std::size_t p = 0; p < std::min(a.size(), b.size()); ++p) {
            EXPECT_LE(std::abs(a[p] - b[p]), 1) << "page " << p + 1 << ": ours " << a[p] << ", LibreOffice " << b[p];
        }
    }
}

TEST_F(DocumentEnginePdfInterop, ScriptsAndPicturesReadBack) {
    const auto pictures = run("/usr/bin/python3 -c " + sh(std::string(kMakePictures)) + " " + sh(work_));
    ASSERT_EQ(pictures.status, 0) << pictures.output;
    const std::vector<std::pair<std::string, bool>> texts = {
        {"Primeiro parágrafo com acentuação.", false},
        {"שלום עולם טוב מאוד", true},
        {"مرحبا بالعالم الجميل", true},
        {"Último parágrafo e fim.", false},
    };
    const std::string picture_of[] = {"progressivo.jpg", "", "alfa.png", "figura.gif"};
    Json paragraphs = Json::array();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Json p = Json::object({{"text", texts[i].first}, {"rtl", texts[i].second}});
        if (!picture_of[i].empty()) p.set("picture", (work_ / picture_of[i]).string());
        paragraphs.push_back(std::move(p));
    }
    const fs::path docx = make_docx("escritas", Json::object({{"font", "Liberation Sans"},
                                                             {"size_pt", 11},
                                                             {"margin_cm", 2.5},
                                                             {"paragraphs", paragraphs}}));
    const fs::path pdf = work_ / "escritas.pdf";
    const CommandReply reply = export_engine(docx, pdf);
    ASSERT_TRUE(reply.ok) << reply.error();
    ASSERT_TRUE(reply.value.is_object()) << reply.text();
    expect_clean_pdf(pdf);

    // pdftotext marks right-to-left paragraphs with embedding controls; the words stay in order.
    std::string text = run("pdftotext -q " + sh(pdf) + " -").output;
    for (const std::string mark : {"\u202b", "\u202c"}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
    }
    std::vector<std::string> expected;
    for (const auto& [t, rtl] : texts) {
        const auto w = words_of(t);
        expected.insert(expected.end(), w.begin(), w.end());
    }
    EXPECT_EQ(words_of(text), expected) << text;

    const auto listed = run("pdfimages -list " + sh(pdf));
    std::vector<std::string> rows;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);) {
        const auto w = words_of(line);
        if (w.size() > 8 && (w[2] == "image" || w[2] == "smask")) rows.push_back(w[2] + " " + w[3] + "x" + w[4] + " " + w[8]);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"image 40x30 jpeg", "image 20x20 image", "smask 20x20 image",
                                              "image 16x12 image"}))
        << listed.output;

    const fs::path again = work_ / "de-novo.pdf";
    ASSERT_TRUE(export_engine(docx, again).ok);
    EXPECT_EQ(ondrel::testing::slurp(again), ondrel::testing::slurp(pdf));

    // Unsaved content exported through the engine gives the same file. It goes through a session:
    // the bytes are too many for one command-line argument.
    Json bytes = Json::array();
    for (const unsigned char c : ondrel::testing::slurp(docx)) bytes.push_back(Json(static_cast<std::uint64_t>(c)));
    const fs::path in_memory = work_ / "memoria.pdf";
    SessionRunner session(home_);
    ASSERT_TRUE(session.ready());
    const CommandReply done = session.call(
        {"document_export_pdf_in_memory",
         serde::to_json_text(Json::object(
             {{"bytes", bytes}, {"outPath", in_memory.string()}, {"format", "docs"}, {"renderer", "Engine"}}))});
    ASSERT_TRUE(done.ok) << done.error();
    EXPECT_EQ(done.text(), reply.text());
    EXPECT_EQ(ondrel::testing::slurp(in_memory), ondrel::testing::slurp(pdf));
}

}  // namespace
}  // namespace ondrel::app::testing
