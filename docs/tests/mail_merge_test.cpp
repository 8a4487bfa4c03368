// Mail merge: the CSV dialect, filling placeholders, output names, and whole merges of a template
// into files, with the failures a user can cause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tests/temp_dir.hpp"
#include "docs/api/save_docx.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/mailmerge/mail_merge.hpp"
#include "docs/mailmerge/merge_output.hpp"
#include "docs/mailmerge/placeholders.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docx_reader_support.hpp"

namespace ondrel::docs::mailmerge {
namespace {

using reader::testing::describe;
namespace fs = std::filesystem;

// Records shown as "k=v,k=v" per row; an error as its text.
std::vector<std::string> shown_table(std::string_view csv) {
    auto records = parse_merge_csv(csv);
    if (!records) return {"erro: " + records.error().message()};
    std::vector<std::string> rows;
    for (const MergeRecord& record : *records) {
        std::string row;
        for (const auto& [key, value] : record) row += (row.empty() ? "" : ",") + key + "=" + value;
        rows.push_back(row);
    }
    return rows;
}

TEST(MergeCsv, ReadsTheDialect) {
    struct Case {
        const char* name;
        std::string csv;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"empty file", "", {"erro: CSV vazio (sem header ou sem rows)"}},
        {"blank lines only", "\n  \r\n\t\n", {"erro: CSV vazio (sem header ou sem rows)"}},
        {"header only", "nome,cidade\n", {"erro: CSV vazio (sem header ou sem rows)"}},
        {"LF and CRLF alike, last line without a line feed", "a,b\r\n1,2\n3,4", {"a=1,b=2", "a=3,b=4"}},
        {"blank lines skipped and not counted", "a,b\n\n1,2\n   \n3\n", {"erro: row 2 tem 1 campos, mas header tem 2"}},
        {"third data row one field short", "a,b,c\n1,2,3\n4,5,6\n7,8\n", {"erro: row 3 tem 2 campos, mas header tem 3"}},
        {"a row with a field too many", "a\n1,2\n", {"erro: row 1 tem 2 campos, mas header tem 1"}},
        {"quoted comma kept, quotes dropped", "a,b\n\"Silva, Ana\",x\n", {"a=Silva, Ana,b=x"}},
        {"fields keep their spaces", "a,b\n  um , dois\n", {"a=  um ,b= dois"}},
        {"trailing comma gives an empty last field", "a,b\nx,\n", {"a=x,b="}},
        {"a doubled quote inside quotes is one quote", "a\n\"diz \"\"olá\"\"\"\n", {"a=diz \"olá\""}},
        {"an empty quoted field", "a,b\n\"\",y\n", {"a=,b=y"}},
        {"quotes in the middle of a field switch quoting", "a,b\nx\"1,2\"y,z\n", {"a=x1,2y,b=z"}},
        {"a leading byte-order mark is dropped", "\xEF\xBB\xBFnome,b\nAna,1\n", {"b=1,nome=Ana"}},
        {"the later of two equal column names wins", "a,a\n1,2\n", {"a=2"}},
        {"carriage returns trail only", "a\r\r\nx\ry\r\n", {"a=x\ry"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown_table(c.csv), c.rows);
    }
}

TEST(MergePlaceholders, FillsKnownNamesOnly) {
    const MergeRecord record{{"nome", "Ana"}, {"cidade", " Porto "}, {"", "vazio"}, {"x}", "chave"}};
    struct Case {
        const char* text;
        const char* filled;
    };
    const Case cases[] = {
        {"Olá {{nome}}!", "Olá Ana!"},
        {"{{ nome }} de {{cidade}}", "Ana de  Porto "},
        {"{{Nome}} fica", "{{Nome}} fica"},
        {"{{desconhecido}} {{nome}}", "{{desconhecido}} Ana"},
        {"{{{nome}}}", "{Ana}"},
        {"{{nome", "{{nome"},
        {"{{}} e {{  }}", "vazio e vazio"},
        {"{{x}}}", "{{x}}}"},  // the name ends at the first "}}": "x", not "x}"
        {"{{", "{{"},
        {"a {{nome}}{{nome}} b", "a AnaAna b"},
        {"inválido \xFF {{nome}}", "inválido \xEF\xBF\xBD Ana"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fill_placeholders(c.text, record), c.filled);
    }
}

TEST(MergePlaceholders, ReachBodyTablesListsHeadersAndFooters) {
    const MergeRecord record{{"n", "Ana"}};
    auto para = [](std::vector<std::string> texts) {
        Paragraph p;
        for (auto& t : texts) p.runs.push_back(docs::Run{.text = std::move(t), .bold = true});
        return Block{std::move(p)};
    };
    Document document;
    document.blocks = {
        para({"Cara {{n}},"}),
        para({"{{", "n}} partido"}),
        Block{Heading{.level = 2, .runs = {docs::Run{.text = "{{n}}"}}}},
        Block{List{.items = {ListItem{.runs = {docs::Run{.text = "item {{n}}"}}}}}},
        Block{Table{.rows = {TableRow{.cells = {TableCell{.blocks = {Block{Table{
            .rows = {TableRow{.cells = {TableCell{.blocks = {para({"fundo {{n}}"})}}}}}}}}}}}}}},
    };
    document.headers = {para({"cabeçalho {{n}}"})};
    document.footers = {para({"rodapé {{n}}"})};
    document.header_variants.first = {para({"primeira {{n}}"})};
    document.footnotes = {{1, "nota {{n}}"}};
    fill_document_placeholders(document, record);
    EXPECT_EQ(describe(document.blocks),
              "P[Cara Ana,{b}] P[{{{b}|n}} partido{b}] H2[Ana] L(bullet #-)[0:item Ana] T[[T[[P[fundo Ana{b}]]]]]");
    EXPECT_EQ(describe(document.headers), "P[cabeçalho Ana{b}]");
    EXPECT_EQ(describe(document.footers), "P[rodapé Ana{b}]");
    EXPECT_EQ(describe(document.header_variants.first), "P[primeira {{n}}{b}]");
    EXPECT_EQ(document.footnotes[0].text, "nota {{n}}");
}

TEST(MergeOutputNames, SanitisesAndNumbers) {
    struct StemCase {
        std::string value;
        std::string stem;
    };
    const std::vector<StemCase> stems = {
        {"Ana Silva", "Ana Silva"},
        {"Daz/Maria: 2\xC2\xBA", "Daz_Maria_ 2\xC2\xBA"},
        {"///", "___"},
        {"", "row"},
        {"   ", "row"},
        {"  Zé-Luís_3 ", "Zé-Luís_3"},
        {"a.b\\c\td", "a_b_c_d"},
        {"Ⅻ ½ ٣", "Ⅻ ½ ٣"},
        {std::string(80, 'x'), std::string(64, 'x')},
        {std::string(70, '\xC3') , ""},  // invalid bytes: 64 replacement characters, each "_"
    };
    for (const StemCase& c : stems) {
        SCOPED_TRACE(c.value);
        const std::string expected = c.stem.empty() ? std::string(64, '_') : c.stem;
        EXPECT_EQ(sanitized_file_stem(c.value), expected);
    }

    struct PrefixCase {
        const char* path;
        std::optional<std::string> name;
        const char* prefix;
    };
    const PrefixCase prefixes[] = {
        {"/modelos/carta.docx", std::nullopt, "carta"},
        {"C:\\modelos\\carta.docx", std::nullopt, "carta"},
        {"/modelos/carta.docx", "Convite.docx", "Convite"},
        {"/modelos/carta.docx", "   ", "carta"},
        {"/modelos/carta.v2.docx", std::nullopt, "carta.v2"},
        {"/modelos/.oculto", std::nullopt, ".oculto"},
        {"/modelos/sem_extensao", std::nullopt, "sem_extensao"},
        {"", std::nullopt, "template"},
        {"/", std::nullopt, "template"},
        {"/modelos/carta.docx/", std::nullopt, "carta"},
        {"/modelos/..", std::nullopt, "template"},
        {"/modelos/\xFF.docx", std::nullopt, "template"},
    };
    for (const PrefixCase& c : prefixes) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(numbered_name_prefix(c.path, c.name), c.prefix);
    }

    EXPECT_EQ(row_file_name({{"nome", "Ana"}, {"name", "Anne"}}, 0, "carta"), "Ana.docx");
    EXPECT_EQ(row_file_name({{"name", "Anne"}}, 0, "carta"), "Anne.docx");
    EXPECT_EQ(row_file_name({{"Nome", "Ana"}}, 2, "carta"), "carta_3.docx");

    MergeFileNames names;
    EXPECT_EQ(names.claim("Ana.docx"), "Ana.docx");
    EXPECT_EQ(names.claim("Ana.docx"), "Ana (2).docx");
    EXPECT_EQ(names.claim("Ana (2).docx"), "Ana (2) (2).docx");
    EXPECT_EQ(names.claim("Ana.docx"), "Ana (3).docx");
}

// A template with a picture, written by the save pipeline: the reader gives the picture a key
// of its own, so a merged row finds its bytes only if the merge registered them.
// An 1 x 1 RGB picture.
const std::string kMergeLogoPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
    "\x00\x00\x00\x90\x77\x53\xDE\x00\x00\x00\x0C\x49\x44\x41\x54\x78\x9C\x63\x60\x68\xF8\x0F\x00\x02\x03"
    "\x01\x80\x24\x61\xF5\x97\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    69);

std::string logo_template() {
    image_store_pin("mala_direta_logo_fonte", kMergeLogoPng);
    Document document;
    document.blocks = {
        Block{Paragraph{.runs = {docs::Run{.text = "Cara {{nome}}, de {{cidade}}."}}}},
        Block{Image{.image_id = "mala_direta_logo_fonte", .mime_type = "image/png", .width_emu = 9144, .height_emu = 9144}},
    };
    auto package = api::serialize_docx_for_autosave(document, std::nullopt, nullptr);
    EXPECT_TRUE(package.has_value());
    return package ? *package : std::string();
}

TEST(MailMerge, WritesOneFilePerRowWithItsPicture) {
    ondrel::testing::TempDir dir;
    const std::string template_docx = logo_template();
    auto template_read = reader::parse_docx(template_docx);
    ASSERT_TRUE(template_read.has_value());
    ASSERT_EQ(template_read->media_bytes.size(), 1U);
    const std::string logo_bytes = template_read->media_bytes.begin()->second;
    ondrel::testing::write_file(dir / "carta.docx", template_docx);
    ondrel::testing::write_file(dir / "dados.csv",
                                "\xEF\xBB\xBFnome,cidade\r\nAna,Porto\r\nAna,Braga\r\n\"Silva, Rui\",Faro\r\n");
    // A file of an earlier run is replaced.
    fs::create_directories(dir / "saida" / "novo");
    ondrel::testing::write_file(dir / "saida" / "novo" / "Ana.docx", "antigo");

    const std::string out = (dir / "saida" / "novo").string();
    auto written = run_mail_merge({(dir / "carta.docx").string(), (dir / "dados.csv").string(), out, std::nullopt});
    ASSERT_TRUE(written.has_value()) << written.error();
    EXPECT_EQ(*written, (std::vector<std::string>{out + "/Ana.docx", out + "/Ana (2).docx", out + "/Silva_ Rui.docx"}));

    const std::vector<std::string> expected_text = {"Cara Ana, de Porto.", "Cara Ana, de Braga.", "Cara Silva, Rui, de Faro."};
    for (std::size_t row = 0; row < written->size(); ++row) {
        SCOPED_TRACE((*written)[row]);
        auto parsed = reader::parse_docx(ondrel::testing::read_file((*written)[row]));
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        ASSERT_EQ(parsed->document.blocks.size(), 2U);
        EXPECT_EQ(describe({parsed->document.blocks[0]}), "P[" + expected_text[row] + "]");
        const auto* logo = std::get_if<Image>(&parsed->document.blocks[1].value);
        ASSERT_NE(logo, nullptr) << describe(parsed->document.blocks);
        ASSERT_TRUE(parsed->media_bytes.contains(logo->image_id));
        EXPECT_EQ(parsed->media_bytes.at(logo->image_id), logo_bytes);
    }
}

TEST(MailMerge, NumbersRowsWithoutANameColumn) {
    ondrel::testing::TempDir dir;
    ondrel::testing::write_file(dir / "carta.docx", logo_template());
    ondrel::testing::write_file(dir / "dados.csv", "Nome,cidade\nAna,Porto\nRui,Faro\n");
    auto written = run_mail_merge({(dir / "carta.docx").string(), (dir / "dados.csv").string(), (dir / "s").string(),
                                   "Convite.dotx"});
    ASSERT_TRUE(written.has_value()) << written.error();
    EXPECT_EQ(ondrel::testing::file_names(dir / "s"), (std::set<std::string>{"Convite_1.docx", "Convite_2.docx"}));
}

TEST(MailMerge, ReportsWhatWentWrong) {
    ondrel::testing::TempDir dir;
    const std::string tpl = (dir / "carta.docx").string();
    const std::string csv = (dir / "dados.csv").string();
    ondrel::testing::write_file(tpl, logo_template());
    ondrel::testing::write_file(dir / "bom.csv", "nome\nAna\n");
    ondrel::testing::write_file(dir / "latin1.csv", "nome\nJos\xE9\n");
    ondrel::testing::write_file(dir / "vazio.csv", "nome\n\n");
    ondrel::testing::write_file(dir / "curto.csv", "nome,cidade\nAna,Porto\nRui\n");
    ondrel::testing::write_file(dir / "lixo.docx", "isto não é docx");
    ondrel::testing::write_file(dir / "arquivo", "um arquivo, não uma pasta");
    const std::string out = (dir / "saida").string();
    struct Case {
        const char* name;
        MailMergeRequest request;
        std::string error_start;
    };
    const std::vector<Case> cases = {
        {"template missing", {(dir / "falta.docx").string(), csv, out, {}}, "ler template '" + (dir / "falta.docx").string() + "': "},
        {"CSV missing", {tpl, (dir / "falta.csv").string(), out, {}}, "ler CSV '" + (dir / "falta.csv").string() + "': "},
        {"CSV not UTF-8", {tpl, (dir / "latin1.csv").string(), out, {}}, "ler CSV '" + (dir / "latin1.csv").string() + "': "},
        {"output folder under a file", {tpl, (dir / "bom.csv").string(), (dir / "arquivo" / "sub").string(), {}},
         "criar output_dir '" + (dir / "arquivo" / "sub").string() + "': "},
        {"no data rows", {tpl, (dir / "vazio.csv").string(), out, {}}, "CSV vazio (sem header ou sem rows)"},
        {"short row", {tpl, (dir / "curto.csv").string(), out, {}}, "row 2 tem 1 campos, mas header tem 2"},
        {"template not a package", {(dir / "lixo.docx").string(), (dir / "bom.csv").string(), out, {}},
         "falha ao parsear template .docx: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto written = run_mail_merge(c.request);
        ASSERT_FALSE(written.has_value());
        EXPECT_TRUE(written.error().starts_with(c.error_start)) << written.error();
        // Table and template errors come before any file is written.
        EXPECT_FALSE(fs::exists(dir / "saida" / "Ana.docx"));
    }
}

TEST(MailMerge, AFailedWriteKeepsTheFilesBeforeIt) {
    ondrel::testing::TempDir dir;
    ondrel::testing::write_file(dir / "carta.docx", logo_template());
    ondrel::testing::write_file(dir / "dados.csv", "nome\nAna\nRui\nEva\n");
    // A folder where the third row's file would go: the rename onto it fails.
    fs::create_directories(dir / "saida" / "Eva.docx" / "dentro");
    auto written = run_mail_merge({(dir / "carta.docx").string(), (dir / "dados.csv").string(),
                                   (dir / "saida").string(), std::nullopt});
    ASSERT_FALSE(written.has_value());
    EXPECT_TRUE(written.error().starts_with("escrever '" + (dir / "saida" / "Eva.docx").string() + "': "))
        << written.error();
    EXPECT_TRUE(fs::is_regular_file(dir / "saida" / "Ana.docx"));
    EXPECT_TRUE(fs::is_regular_file(dir / "saida" / "Rui.docx"));
}

TEST(MailMerge, DocumentsInRowOrder) {
    auto merged = merge_documents(logo_template(), "nome,cidade\nAna,Porto\nRui,Faro\n");
    ASSERT_TRUE(merged.has_value()) << merged.error().message();
    ASSERT_EQ(merged->size(), 2U);
    for (const auto& [index, text] : {std::pair{0, "Cara Ana, de Porto."}, std::pair{1, "Cara Rui, de Faro."}}) {
        auto parsed = reader::parse_docx((*merged)[static_cast<std::size_t>(index)]);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(describe({parsed->document.blocks.at(0)}), std::string("P[") + text + "]");
    }
    auto broken = merge_documents("não é um pacote", "nome\n");
    ASSERT_FALSE(broken.has_value());
    // The table is read before the template.
    EXPECT_EQ(broken.error().message(), "CSV vazio (sem header ou sem rows)");
}

TEST(MailMerge, ASinkStopsTheRowsNotStartedAndAFaultReachesTheCaller) {
    const std::string template_docx = logo_template();
    std::string csv = "nome\n";
    for (int row = 0; row < 12; ++row) csv += "p" + std::to_string(row) + "\n";
    std::atomic<int> calls{0};
    auto stopped = merge_documents_each(template_docx, csv, [&](std::size_t, const MergeRecord&, std::string) {
        ++calls;
        return false;
    }, 2);
    EXPECT_TRUE(stopped.has_value());
    // Each of the two threads stops after its first row.
    EXPECT_LE(calls.load(), 2);
    EXPECT_GE(calls.load(), 1);

    const auto faulty = [&] {
        (void)merge_documents_each(template_docx, csv, [](std::size_t row, const MergeRecord&, std::string) -> bool {
            if (row == 5) throw std::runtime_error("falha no destino");
            return true;
        }, 3);
    };
    EXPECT_THROW(faulty(), std::runtime_error);
}

}  // namespace
}  // namespace ondrel::docs::mailmerge
