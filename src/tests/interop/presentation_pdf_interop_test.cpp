// Presentations to PDF through `lumaro invoke document_export_pdf`, beside LibreOffice: a small
// deck written as a flat ODP (a bulleted text box, Hebrew and Arabic text, solid and gradient
// preset shapes, a table, a stretched and a tiled picture) that Impress saved as PPTX and turned
// into its own PDF. Our export of that PPTX from the equivalent slide engine input has the same
// pages, the same words in the same order, embedded font subsets only, the pictures, the shapes
// painted where LibreOffice paints them, and the same bytes on a second run. Bad input ends in
// its message with nothing written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "src/tests/command_runner.hpp"

namespace ondrel::app::testing {
namespace {
namespace fs = std::filesystem;
using serde::Json;

struct ToolOutput {
    int status = -1;
    std::string out;
};

ToolOutput run_program(const fs::path& exe, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    AppProcess process(exe, args, env);
    ToolOutput ran;
    while (auto line = process.out().next(std::chrono::minutes(3))) ran.out += *line + "\n";
    ran.status = process.wait(std::chrono::minutes(3));
    ran.out += process.read_stderr();
    return ran;
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Words of a text, without the bidi marks pdftotext writes around right-to-left runs and
// without bullet characters (LibreOffice draws its own bullet glyph).
std::vector<std::string> words_of(std::string text) {
    for (const std::string mark : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u200E", "\u200F"}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), " ");
    }
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        if (word != "\u25CF" && word != "\u2022") words.push_back(word);
    }
    return words;
}

class PresentationPdfInterop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        deck_ = new AppHome();
        folder_ = deck_->root() / "deck";
        const ToolOutput made = run_program(
            "/usr/bin/python3",
            {std::string(ONDREL_SOURCE_DIR) + "/src/tests/interop/make_slides_deck.py", folder_.string()}, deck_->env);
        ASSERT_EQ(made.status, 0) << made.out;
    }
    static void TearDownTestSuite() {
        delete deck_;
        deck_ = nullptr;
    }

    CommandReply export_deck(const fs::path& pptx, const fs::path& out, const std::string& slides_json) {
        InvokeRunner runner(home_);
        const std::string args = R"({"path":)" + serde::to_json_text(Json(pptx.string())) + R"(,"outPath":)" +
                                 serde::to_json_text(Json(out.string())) + R"(,"format":"pptx","slides":)" +
                                 slides_json + "}";
        return runner.call({"document_export_pdf", args});
    }
    ToolOutput tool(const std::string& name, const std::vector<std::string>& args) {
        return run_program("/usr/bin/" + name, args, home_.env);
    }
    std::size_t page_count(const fs::path& pdf) {
        const ToolOutput info = tool("pdfinfo", {pdf.string()});
        const auto at = info.out.find("Pages:");
        return at == std::string::npos ? 0 : std::stoul(info.out.substr(at + 6));
    }
    std::vector<std::pair<double, double>> page_sizes(const fs::path& pdf, std::size_t pages) {
        const ToolOutput info = tool("pdfinfo", {"-f", "1", "-l", std::to_string(pages), pdf.string()});
        std::vector<std::pair<double, double>> sizes;
        std::istringstream lines(info.out);
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find("size:");
            if (line.rfind("Page", 0) != 0 || at == std::string::npos) continue;
            std::istringstream numbers(line.substr(at + 5));
            double w = 0, h = 0;
            std::string x;
            numbers >> w >> x >> h;
            sizes.emplace_back(w, h);
        }
        return sizes;
    }
    void expect_clean(const fs::path& pdf) {
        const ToolOutput check = tool("qpdf", {"--check", pdf.string()});
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    }

    static AppHome* deck_;
    static fs::path folder_;
    AppHome home_;
};

AppHome* PresentationPdfInterop::deck_ = nullptr;
fs::path PresentationPdfInterop::folder_;

TEST_F(PresentationPdfInterop, ExportMatchesLibreOfficeDeck) {
    const fs::path ours = home_.root() / "ours.pdf", theirs = folder_ / "deck.pdf";
    const std::string input = file_bytes(folder_ / "input.json");
    const CommandReply reply = export_deck(folder_ / "deck.pptx", ours, input);
    ASSERT_TRUE(reply.ok) << reply.error();
    EXPECT_EQ(reply.text(), R"({"warnings":[],"divergences":[]})");
    expect_clean(ours);

    const std::size_t pages = page_count(theirs);
    ASSERT_EQ(pages, 4u);
    ASSERT_EQ(page_count(ours), pages);
    const auto our_sizes = page_sizes(ours, pages), their_sizes = page_sizes(theirs, pages);
    ASSERT_EQ(our_sizes.size(), pages);
    ASSERT_EQ(their_sizes.size(), pages);
    for (std::size_t i = 0; i < pages; ++i) {
        EXPECT_NEAR(our_sizes[i].first, their_sizes[i].first, 0.5) << "page " << i + 1;
        EXPECT_NEAR(our_sizes[i].second, their_sizes[i].second, 0.5) << "page " << i + 1;
    }

    for (std::size_t page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string p = std::to_string(page);
        const auto text_of = [&](const fs::path& pdf) { return tool("pdftotext", {"-f", p, "-l", p, pdf.string(), "-"}).out; };
        EXPECT_EQ(words_of(text_of(ours)), words_of(text_of(theirs)));
    }
    const std::vector<std::string> first_page = words_of(tool("pdftotext", {"-l", "1", ours.string(), "-"}).out);
    for (const std::string word : {"Primeiro", "שלום", "بالعالم"}) {
        EXPECT_NE(std::find(first_page.begin(), first_page.end(), word), first_page.end()) << word;
    }

    // Every font is an embedded subset: name with a six-letter tag, "yes" under emb and sub.
    const ToolOutput fonts = tool("pdffonts", {ours.string()});
    std::istringstream font_lines(fonts.out);
    std::size_t font_count = 0;
    for (std::string line; std::getline(font_lines, line);) {
        if (line.size() < 8 || line[6] != '+') continue;
        ++font_count;
        std::istringstream fields(line);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        ASSERT_GE(f.size(), 7u) << line;
        EXPECT_EQ(f[f.size() - 5], "yes") << line;  // emb
        EXPECT_EQ(f[f.size() - 4], "yes") << line;  // sub
    }
    EXPECT_GE(font_count, 2u) << fonts.out;  // the Latin face and one drawing Hebrew and Arabic
    EXPECT_EQ(fonts.out.find(" no "), std::string::npos) << fonts.out;

    // Both pictures are listed: the stretched one once, the tile many times.
    const ToolOutput images = tool("pdfimages", {"-list", ours.string()});
    EXPECT_NE(images.out.find("image      64    48"), std::string::npos) << images.out;
    EXPECT_NE(images.out.find("image      32    32"), std::string::npos) << images.out;

    // The shape pages: what LibreOffice paints, we paint too.
    const ToolOutput overlap =
        run_program("/usr/bin/python3", {std::string(ONDREL_SOURCE_DIR) + "/src/tests/interop/make_slides_deck.py",
                                         "--overlap", ours.string(), theirs.string()},
                    home_.env);
    ASSERT_EQ(overlap.status, 0) << overlap.out;
    std::istringstream shares(overlap.out);
    std::vector<double> per_page{std::istream_iterator<double>(shares), {}};
    ASSERT_EQ(per_page.size(), pages) << overlap.out;
    for (std::size_t page = 2; page <= pages; ++page) EXPECT_GE(per_page[page - 1], 0.9) << "page " << page;

    // A second export of the same deck gives the same bytes.
    const fs::path again = home_.root() / "again.pdf";
    ASSERT_TRUE(export_deck(folder_ / "deck.pptx", again, input).ok);
    EXPECT_TRUE(file_bytes(ours) == file_bytes(again));
}

TEST_F(PresentationPdfInterop, BadInputEndsInItsMessage) {
    const fs::path out = home_.root() / "nunca.pdf";
    const fs::path missing = home_.root() / "sumiu.pptx";
    const fs::path not_a_package = home_.root() / "texto.pptx";
    std::ofstream(not_a_package) << "isto não é um pacote";
    const std::string one_slide = R"({"slides":[],"fonts":[]})";
    struct Case {
        const char* name;
        fs::path source;
        std::string slides;
        std::string error_start;
    };
    const std::vector<Case> cases = {
        {"missing file", missing, one_slide, "falha ao ler '" + missing.string() + "': "},
        {"not a package", not_a_package, one_slide, "falha ao abrir pacote OOXML: "},
        {"slide input of the wrong shape", folder_ / "deck.pptx", R"({"slides":[{"dpi":96}]})",
         "argumento inválido \"slides\" do comando document_export_pdf: missing field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandReply reply = export_deck(c.source, out, c.slides);
        ASSERT_FALSE(reply.ok);
        EXPECT_EQ(reply.error().rfind(c.error_start, 0), 0u) << reply.error();
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(PresentationPdfInterop, DegenerateSlidesStillGiveAValidFile) {
    struct Case {
        const char* name;
        std::string slides;
        std::size_t pages;
        std::string divergences;
    };
    const std::string theme =
        R"("theme":{"dk1":[0,0,0],"lt1":[255,255,255],"dk2":[0,0,0],"lt2":[255,255,255],"accent1":[1,2,3],"accent2":[0,0,0],"accent3":[0,0,0],"accent4":[0,0,0],"accent5":[0,0,0],"accent6":[0,0,0],"hlink":[0,0,0],"fol_hlink":[0,0,0]})";
    const std::string zero_shape =
        R"({"xfrm":{"off_x_emu":0,"off_y_emu":0,"ext_cx_emu":0,"ext_cy_emu":0,"rot_60k":0,"flip_h":false,"flip_v":false},"style":{"fill":{"kind":"blip","image_id":"nao-existe","src_cx_emu":9525,"src_cy_emu":9525,"mode":{"kind":"stretch","fill_rect":{"l":0,"t":0,"r":0,"b":0}}}},"table":{"columns":[],"rows":[]}})";
    const std::string missing_picture =
        R"({"xfrm":{"off_x_emu":0,"off_y_emu":0,"ext_cx_emu":952500,"ext_cy_emu":952500,"rot_60k":0,"flip_h":false,"flip_v":false},"style":{"fill":{"kind":"blip","image_id":"nao-existe","src_cx_emu":9525,"src_cy_emu":9525,"mode":{"kind":"stretch","fill_rect":{"l":0,"t":0,"r":0,"b":0}}}}})";
    const std::vector<Case> cases = {
        {"no slides: one blank page", R"({"slides":[],"fonts":[]})", 1,
         R"(["documento-sem-pagina-saiu-em-branco"])"},
        {"zero-sized slide beside a good one",
         R"({"slides":[{"slide_w_emu":0,"slide_h_emu":-5,"dpi":96,"shapes":[],)" + theme +
             R"(},{"slide_w_emu":9144000,"slide_h_emu":6858000,"dpi":96,"shapes":[)" + zero_shape + "]," + theme + "}]}",
         1, R"(["layer-sem-caixa-de-pagina-utilizavel"])"},
        {"picture missing from the media table",
         R"({"slides":[{"slide_w_emu":9144000,"slide_h_emu":6858000,"dpi":96,"shapes":[)" + missing_picture + "]," +
             theme + "}]}",
         1, R"(["imagem-sem-bytes-nao-pintada"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = home_.root() / "degenerado.pdf";
        const CommandReply reply = export_deck(folder_ / "deck.pptx", out, c.slides);
        ASSERT_TRUE(reply.ok) << reply.error();
        EXPECT_EQ(reply.text(), R"({"warnings":[],"divergences":)" + c.divergences + "}");
        expect_clean(out);
        EXPECT_EQ(page_count(out), c.pages);
    }
}

}  // namespace
}  // namespace ondrel::app::testing
