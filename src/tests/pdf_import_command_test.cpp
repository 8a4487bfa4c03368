// The PDF import command's own parts: when progress goes out, the coded error texts, the answer's
// shape, and reading the file under the size limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "src/commands/docs/importar_pdf.hpp"

namespace ondrel::app::commands {
namespace {

using docs::pdf::ImportNote;
using docs::pdf::PdfError;
using namespace std::chrono_literals;

TEST(PdfImportCommand, ProgressAtMostEvery100msAndAlwaysTheLast) {
    const auto start = PdfImportProgressGate::Clock::time_point{} + 10s;
    struct Step {
        std::chrono::milliseconds at;  // after the start
        std::size_t feitas;
        bool emitted;
    };
    struct Case {
        std::string name;
        std::size_t total;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a one-page file gives one event", 1, {{1ms, 1, true}}},
        {"pages within 100 ms of the start stay quiet", 3, {{10ms, 1, false}, {50ms, 2, false}, {60ms, 3, true}}},
        {"100 ms after the last event", 5,
         {{100ms, 1, true}, {150ms, 2, false}, {199ms, 3, false}, {200ms, 4, true}, {210ms, 5, true}}},
        {"a clock that reads earlier emits nothing", 2, {{-5ms, 1, false}, {500ms, 2, true}}},
    };
    for (const Case& c : cases) {
        PdfImportProgressGate gate(start);
        for (const Step& step : c.steps) {
            EXPECT_EQ(gate.should_emit(step.feitas, c.total, start + step.at), step.emitted)
                << c.name << ", página " << step.feitas;
        }
    }
}

TEST(PdfImportCommand, ErrorTextsLeadWithTheirCode) {
    const std::pair<PdfError, std::string_view> cases[] = {
        {PdfError::nao_e_pdf(), "PDF_NAO_E_PDF: o arquivo não é um PDF"},
        {PdfError::malformado("o PDF não tem páginas"), "PDF_MALFORMADO: PDF malformado: o PDF não tem páginas"},
        {PdfError::senha(), "PDF_SENHA: o PDF é protegido por senha"},
        {PdfError::senha_errada(), "PDF_SENHA_ERRADA: a senha do PDF está errada"},
        {PdfError::sem_texto(), "PDF_SEM_TEXTO: o PDF não tem texto (é uma imagem)"},
        {PdfError::grande_demais(), "PDF_GRANDE_DEMAIS: o PDF passa do tamanho que o Ondrel converte"},
        {PdfError::tempo_esgotado(), "PDF_TEMPO_ESGOTADO: a conversão do PDF passou do tempo limite"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(pdf_import_error_text(error), text);
}

TEST(PdfImportCommand, AnswerKeysAndWarningsInOrder) {
    docs::pdf::PdfImportResult result;
    result.document.blocks.push_back({docs::Paragraph{}});
    result.page_count = 5000;
    result.warnings = {{.kind = ImportNote::Kind::FonteSemUnicode},
                       {.kind = ImportNote::Kind::ImagensIgnoradas, .quantidade = 2},
                       {.kind = ImportNote::Kind::PaginasSemTexto, .quantidade = 3},
                       {.kind = ImportNote::Kind::PaginasCortadas, .convertidas = 5000, .total = 6000}};
    const std::string text = pdf_import_answer_text(result);
    auto parsed = serde::parse_json(text, {.keep_text_order = true});
    ASSERT_TRUE(parsed.has_value()) << text;
    std::vector<std::string> keys;
    for (const auto& member : parsed->members()) keys.emplace_back(member.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"document", "avisos", "paginas"}));
    EXPECT_TRUE(text.ends_with(
        R"(,"avisos":[{"tipo":"fonte_sem_unicode"},{"tipo":"imagens_ignoradas","quantidade":2},)"
        R"({"tipo":"paginas_sem_texto","quantidade":3},)"
        R"({"tipo":"paginas_cortadas","convertidas":5000,"total":6000}],"paginas":5000})"))
        << text;
}

TEST(PdfImportCommand, FileReadUnderTheSizeLimit) {
    const ondrel::testing::TempDir dir;
    const auto sized = [&](const std::string& name, std::uintmax_t size) {
        const auto path = dir.path() / name;
        std::ofstream(path).put('x');
        std::filesystem::resize_file(path, size);
        return path.string();
    };
    const std::string missing = (dir.path() / "nao existe.pdf").string();
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {missing, "PDF_LEITURA: ler " + missing + ": No such file or directory (os error 2)"},
        {dir.path().string(), "PDF_LEITURA: ler " + dir.path().string() + ": Is a directory (os error 21)"},
        // One byte past the limit is refused unread; the limit itself is read and parsed.
        {sized("grande.pdf", docs::pdf::MAX_IMPORT_FILE_BYTES + 1),
         "PDF_GRANDE_DEMAIS: o PDF passa do tamanho que o Ondrel converte"},
        {sized("limite.pdf", docs::pdf::MAX_IMPORT_FILE_BYTES), "PDF_NAO_E_PDF: o arquivo não é um PDF"},
    };
    for (const Case& c : cases) {
        const auto imported = import_pdf_file(c.path, std::nullopt, {});
        ASSERT_FALSE(imported.has_value()) << c.path;
        EXPECT_EQ(imported.error(), c.error);
    }
}

}  // namespace
}  // namespace ondrel::app::commands
