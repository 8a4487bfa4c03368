// The PDF export commands end to end through `lumaro invoke`, on documents python-docx wrote: the
// files pass qpdf's check, pdftotext reads their text in order, pdfimages lists the pictures with
// their colour spaces and filters; refusals answer their texts and write nothing; the temporary
// copy of an in-memory export never outlives the call; save-as writes CSV or copies the package.
#include <gtest/gtest.h>

#include <fstream>

#include "src/tests/command_runner.hpp"

namespace ondrel::app::testing {
namespace {
namespace fs = std::filesystem;
using serde::Json;

struct ToolRun {
    int status = -1;
    std::string out;
};

ToolRun run_tool(const fs::path& exe, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    AppProcess process(exe, args, env);
    ToolRun ran;
    while (auto line = process.out().next(std::chrono::minutes(3))) ran.out += *line + "\n";
    ran.status = process.wait(std::chrono::minutes(3));
    ran.out += process.read_stderr();
    return ran;
}

constexpr std::string_view kMakePdfSourceDocuments = R"PY(
import sys, os, docx
from docx.shared import Pt
from PIL import Image
os.chdir(sys.argv[1])
d = docx.Document()
d.add_heading('Relatório de Ação', 1)
d.add_paragraph('Parágrafo com acentuação: açúcar, pão e coração.')
d.add_paragraph('Item um', style='List Bullet')
d.add_paragraph('Item dois', style='List Bullet')
t = d.add_table(rows=2, cols=2)
for (r, c), text in {(0, 0): 'Nome', (0, 1): 'Valor', (1, 0): 'Maçã', (1, 1): 'três'}.items():
    t.cell(r, c).text = text
d.add_paragraph('Último parágrafo.')
d.save('texto.docx')

Image.new('L', (8, 4), 128).save('cinza.jpg')
Image.new('RGB', (6, 3), (200, 10, 10)).save('cor.jpg')
Image.new('RGB', (5, 5), (0, 90, 200)).save('cor.png')
Image.new('RGBA', (4, 4), (0, 90, 200, 100)).save('alfa.png')
p = docx.Document()
p.add_paragraph('Figuras')
for name in ['cinza.jpg', 'cor.jpg', 'cor.png', 'alfa.png']:
    p.add_picture(name, width=Pt(40))
p.save('figuras.docx')

import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Primeira'
ws.append(['Nome', 'Valor'])
ws.append(['a,b', 3.5])
for name in ['Segunda', 'Terceira']:
    wb.create_sheet(name).append(['não exportada'])
wb.save('tabela.xlsx')
)PY";

class PdfExportInterop : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = home_.root() / "trabalho";
        temp_ = home_.root() / "tmp";
        fs::create_directories(work_);
        fs::create_directories(temp_);
        home_.env.push_back("TMPDIR=" + temp_.string());
        const ToolRun made = run_tool("/usr/bin/python3", {"-c", std::string(kMakePdfSourceDocuments), work_.string()}, home_.env);
        ASSERT_EQ(made.status, 0) << made.out;
    }
    CommandReply invoke(const std::string& command, const Json& args) {
        InvokeRunner runner(home_);
        return runner.call({command, serde::to_json_text(args)});
    }
    CommandReply export_file(const fs::path& source, const fs::path& out, std::string format = "docs") {
        return invoke("document_export_pdf",
                      Json::object({{"path", source.string()}, {"outPath", out.string()}, {"format", format}}));
    }
    void expect_clean_pdf(const fs::path& pdf) {
        const ToolRun check = run_tool("/usr/bin/qpdf", {"--check", pdf.string()}, home_.env);
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    }
    bool temporary_copies_left() const { return !fs::is_empty(temp_); }

    AppHome home_;
    fs::path work_;
    fs::path temp_;
};

TEST_F(PdfExportInterop, DocumentTextReadsBackInOrder) {
    const fs::path pdf = work_ / "texto.pdf";
    const CommandReply reply = export_file(work_ / "texto.docx", pdf);
    ASSERT_TRUE(reply.ok) << reply.error();
    EXPECT_EQ(reply.text(), R"({"warnings":[],"divergences":[]})");
    expect_clean_pdf(pdf);
    const ToolRun text = run_tool("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"}, home_.env);
    ASSERT_EQ(text.status, 0) << text.out;
    std::size_t at = 0;
    for (const std::string expected : {"Relatório de Ação", "Parágrafo com acentuação: açúcar, pão e coração.", "Item um",
                                       "Item dois", "Nome", "Valor", "Maçã", "três", "Último parágrafo."}) {
        const auto found = text.out.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected << " in\n" << text.out;
        at = found + expected.size();
    }
}

TEST_F(PdfExportInterop, PicturesKeepTheirColourSpacesAndFilters) {
    const fs::path pdf = work_ / "figuras.pdf";
    const CommandReply reply = export_file(work_ / "figuras.docx", pdf);
    ASSERT_TRUE(reply.ok) << reply.error();
    expect_clean_pdf(pdf);
    const ToolRun listed = run_tool("/usr/bin/pdfimages", {"-list", pdf.string()}, home_.env);
    ASSERT_EQ(listed.status, 0) << listed.out;
    // Columns: page num type width height color comp bpc enc ...
    std::vector<std::string> rows;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        if (w.size() > 8 && w[2] == "image") rows.push_back(w[3] + "x" + w[4] + " " + w[5] + " " + w[8]);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"8x4 gray jpeg", "6x3 rgb jpeg", "5x5 rgb image", "4x4 rgb image"}))
        << listed.out;
}

TEST_F(PdfExportInterop, InMemoryExportRemovesItsTemporaryCopy) {
    std::ifstream in(work_ / "texto.docx", std::ios::binary);
    const std::string docx{std::istreambuf_iterator<char>(in), {}};
    Json bytes = Json::array();
    for (const unsigned char c : docx) bytes.push_back(Json(static_cast<std::uint64_t>(c)));
    const fs::path pdf = work_ / "memoria.pdf";
    const CommandReply done = invoke("document_export_pdf_in_memory",
                                     Json::object({{"bytes", bytes}, {"outPath", pdf.string()}, {"format", "DOCS"}}));
    ASSERT_TRUE(done.ok) << done.error();
    expect_clean_pdf(pdf);
    EXPECT_FALSE(temporary_copies_left());

    // The output's name is taken by a folder: the write fails, the folder is untouched and the
    // temporary copy is gone all the same.
    const fs::path taken = work_ / "ocupado.pdf";
    fs::create_directories(taken / "dentro");
    const CommandReply failed = invoke("document_export_pdf_in_memory",
                                       Json::object({{"bytes", bytes}, {"outPath", taken.string()}, {"format", "docs"}}));
    ASSERT_FALSE(failed.ok);
    EXPECT_EQ(failed.error().rfind("falha ao escrever '" + taken.string() + "': ", 0), 0u) << failed.error();
    EXPECT_TRUE(fs::is_directory(taken / "dentro"));
    EXPECT_FALSE(temporary_copies_left());
}

TEST_F(PdfExportInterop, RefusalsAnswerTheirTextsAndWriteNothing) {
    const fs::path out = work_ / "nunca.pdf";
    const fs::path docx = work_ / "texto.docx";
    const struct {
        std::string command;
        Json args;
        std::string error;
    } cases[] = {
        {"document_export_pdf",
         Json::object({{"path", docx.string()}, {"outPath", out.string()}, {"format", "Odt"}}),
         "formato de export PDF não suportado: 'odt' (suportados: docs, sheets, pptx)"},
        {"document_export_pdf",
         Json::object({{"path", docx.string()}, {"outPath", out.string()}, {"format", "sheets"}, {"renderer", "ENGINE"}}),
         "o renderer 'engine' só suporta 'docs', e 'pptx' com a entrada do motor de slides (formato pedido: 'sheets')"},
        {"document_export_pdf",
         Json::object({{"path", docx.string()}, {"outPath", out.string()}, {"format", "slides"}}),
         "o PDF do Sornel sai pelo motor de render ('engine') e exige a entrada do motor de slides; o legado só existe "
         "para 'docs' e 'sheets' (formato pedido: 'pptx')"},
        {"document_export_pdf_in_memory",
         Json::object({{"bytes", Json::array()}, {"outPath", out.string()}, {"format", "docs"}}),
         "conteúdo vazio: nada para exportar em PDF"},
        {"document_export_pdf_in_memory",
         Json::object({{"bytes", Json::array({Json(std::uint64_t{80})})}, {"outPath", out.string()}, {"format", "pptx"}}),
         "o PDF do Sornel sai pelo motor de render ('engine') e exige a entrada do motor de slides; o legado só existe "
         "para 'docs' e 'sheets' (formato pedido: 'pptx')"},
    };
    for (const auto& c : cases) {
        const CommandReply reply = invoke(c.command, c.args);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.error(), c.error);
    }
    // A document that does not open answers the reader's own text.
    const CommandReply missing = export_file(work_ / "ausente.docx", out);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error().find("ausente.docx"), std::string::npos) << missing.error();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(temporary_copies_left());
}

TEST_F(PdfExportInterop, SaveAsWritesTheFirstSheetAsCsvOrCopiesThePackage) {
    const auto save_as = [&](const fs::path& dest, const std::string& format) {
        return invoke("document_save_as", Json::object({{"srcPath", (work_ / "tabela.xlsx").string()},
                                                        {"destPath", dest.string()}, {"format", format}}));
    };
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const fs::path csv = work_ / "tabela.csv";
    const CommandReply saved = save_as(csv, "Csv");
    ASSERT_TRUE(saved.ok) << saved.error();
    EXPECT_EQ(read(csv), "Nome,Valor\r\n\"a,b\",3.5");
    const fs::path copy = work_ / "copia.docx";
    ASSERT_TRUE(save_as(copy, "DOCX").ok);
    EXPECT_EQ(read(copy), read(work_ / "tabela.xlsx"));
    for (const std::string format : {"csv ", "pdf", ""}) {
        const CommandReply refused = save_as(work_ / "nunca", format);
        EXPECT_EQ(refused.error(), "formato de exportação não suportado: '" + format + "' (suportados: docx, xlsx, pptx, csv)");
    }
    EXPECT_FALSE(fs::exists(work_ / "nunca"));
}

}  // namespace
}  // namespace ondrel::app::testing
