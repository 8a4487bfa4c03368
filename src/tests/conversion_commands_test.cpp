// The conversion commands through the dispatcher: imports of HTML, RTF and Markdown (with and
// without a .docx written at once), exports of a saved .docx, Markdown and plain-text files
// opened and saved back, picture folders and links, the losses report, and their errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/tests/temp_dir.hpp"
#include "docs/model/model_serde.hpp"
#include "docs/reader/parse_docx.hpp"
#include "docs/tests/markdown_test_support.hpp"
#include "docs/tests/picture_fixtures.hpp"
#include "platform/headless/headless_host.hpp"
#include "serde/serde.hpp"
#include "src/pasta_de_dados.hpp"
#include "src/tests/invoke_in_process.hpp"

namespace ondrel::app::commands {
namespace {

namespace fs = std::filesystem;
using serde::Json;
using ondrel::testing::read_file;

constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";

class ConversionCommands : public ::testing::Test {
protected:
    // The JSON answer, or "erro: " and the message.
    std::string call(const std::string& command, Json args) {
        const auto reply = app::testing::invoke_in_process(*host_, dispatcher_, command, std::move(args));
        if (!reply) return "erro: (sem resposta)";
        if (reply->kind == platform::Reply::Kind::Error) {
            auto text = serde::parse_json(reply->json);
            return "erro: " + (text && text->is_string() ? std::string(text->as_string()) : reply->json);
        }
        return reply->json;
    }
    Json parsed(const std::string& command, Json args) {
        const std::string answer = call(command, std::move(args));
        auto json = serde::parse_json(answer);
        EXPECT_TRUE(json) << answer;
        return json ? std::move(*json) : Json();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string put(const std::string& name, std::string_view bytes) {
        const fs::path target = dir_ / name;
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return target.string();
    }
    static Json args(std::initializer_list<std::pair<std::string_view, Json>> members) { return Json::object(members); }
    // The body of a document answer as the Markdown tests describe it.
    static std::string body(const Json& document) {
        auto model = serde::from_json<docs::Document>(document);
        EXPECT_TRUE(model);
        return model ? docs::testing::describe_blocks(model->blocks) : "";
    }
    static std::string docx_body(const std::string& file) {
        auto model = docs::reader::parse_docx(read_file(file));
        EXPECT_TRUE(model) << file;
        return model ? docs::testing::describe_blocks(model->document.blocks) : "";
    }
    // A .docx holding one paragraph and, when asked, the picture bytes.
    std::string saved_docx(const std::string& name, const std::string& markdown) {
        put("origem.md", markdown);
        EXPECT_EQ(call("document_import_markdown", args({{"path", path("origem.md")}, {"outPath", path(name)}})).substr(0, 1), "{");
        return path(name);
    }

    ondrel::testing::TempDir dir_;
    std::unique_ptr<platform::HeadlessHost> host_ = std::move(
        *platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

TEST_F(ConversionCommands, ImportsAnswerTheDocumentAndWriteOutPath) {
    struct Case {
        std::string command, file, content, body;
    };
    const std::vector<Case> cases = {
        {"document_import_html", "a.html", "<h1>T</h1><p><b>x</b> y</p>", "h1:T | p:**x** y"},
        {"document_import_rtf", "a.rtf", "{\\rtf1 {\\b x} y\\par z}", "p:**x** y | p:z"},
        {"document_import_markdown", "a.md", "# T\n\n**x** y\n\n- i", "h1:T | p:**x** y | ul[0:i]"},
    };
    for (const Case& c : cases) {
        const std::string source = put(c.file, c.content);
        EXPECT_EQ(body(parsed(c.command, args({{"path", source}}))), c.body) << c.command;
        EXPECT_EQ(body(parsed(c.command, args({{"path", source}, {"outPath", Json()}}))), c.body) << c.command;
        const std::string out = path(c.file + ".docx");
        put(c.file + ".docx", "conteúdo antigo");
        EXPECT_EQ(body(parsed(c.command, args({{"path", source}, {"outPath", out}}))), c.body) << c.command;
        EXPECT_EQ(docx_body(out), c.body) << c.command;

        const std::string missing_folder = path("nao/existe/x.docx");
        EXPECT_TRUE(call(c.command, args({{"path", source}, {"outPath", missing_folder}})).starts_with("erro: gravar " + missing_folder + ": "))
            << c.command;
        const std::string latin1 = put(c.file + ".cp1252", "caf\xE9");
        EXPECT_EQ(call(c.command, args({{"path", latin1}})), "erro: ler " + latin1 + ": " + std::string(kNotUtf8));
        EXPECT_EQ(call(c.command, args({{"path", path("falta")}})),
                  "erro: ler " + path("falta") + ": No such file or directory (os error 2)");
    }
}

TEST_F(ConversionCommands, MarkdownTextsAndFilesByteOrderMarksAndWarnings) {
    put("pic.png", docs::testing::png_picture(2, 2));
    const std::string bom = "\xEF\xBB\xBF";
    const std::string with_mark = put("marca.md", bom + "---\nt: 1\n---\nx");
    EXPECT_EQ(body(parsed("docs_open_markdown", args({{"path", with_mark}}))["document"]),
              "p{HTMLPreformatted}#_md_codigo__frontmatter=910000:`t: 1` | p:x");
    // Kept, the mark stands before the opening rule, which then underlines a heading.
    EXPECT_EQ(body(parsed("document_import_markdown", args({{"path", with_mark}}))), "h2:" + bom + "--- t: 1 | p:x");
    EXPECT_EQ(body(parsed("docs_markdown_to_document", args({{"text", bom + "x"}}))), "p:" + bom + "x");

    const std::string latin1 = put("latin.md", "caf\xE9 ![](pic.png)");
    EXPECT_EQ(body(parsed("docs_open_markdown", args({{"path", latin1}}))["document"]), "p:café {img  19050x19050}");
    const std::string utf16 = put("utf16.md", std::string("\xFF\xFE" "#\0 \0a\0", 8));
    EXPECT_EQ(body(parsed("docs_open_markdown", args({{"path", utf16}}))["document"]), "h1:a");

    const std::string pictures = put("avisos.md", "![a](https://x.test/a.png) ![b](falta.png) ![c](pic.png)");
    const std::string answer = call("docs_open_markdown", args({{"path", pictures}}));
    EXPECT_TRUE(answer.ends_with(
        R"(,"avisos":[{"tipo":"imagem_remota","url":"https://x.test/a.png"},{"tipo":"imagem_ausente","caminho":"falta.png"}]})"))
        << answer;
    const Json opened = *serde::parse_json(answer);
    EXPECT_EQ(body(opened["document"]), "p:[a](https://x.test/a.png) [b](falta.png) {img c 19050x19050}");
    // Converted text has no folder: a relative picture is not looked for in the process's folder.
    EXPECT_EQ(body(parsed("docs_markdown_to_document", args({{"text", "![c](pic.png)"}}))), "p:[c](pic.png)");

    EXPECT_EQ(call("docs_open_markdown", args({{"path", path("falta.md")}})),
              "erro: falha ao ler " + path("falta.md") + ": No such file or directory (os error 2)");
    const std::string huge = put("enorme.md", "");
    fs::resize_file(huge, (std::uint64_t{64} << 20) + 1);
    EXPECT_EQ(call("docs_open_markdown", args({{"path", huge}})),
              "erro: falha ao ler " + huge + ": arquivo excede o tamanho máximo (64 MB > 64 MB)");
    EXPECT_EQ(call("document_import_markdown", args({{"path", huge}})),
              "erro: ler " + huge + ": arquivo excede o tamanho máximo (64 MB > 64 MB)");
    std::string table = "|" ;
    for (int i = 0; i < 2000; ++i) table += "a|";
    table += "\n|";
    for (int i = 0; i < 2000; ++i) table += "---|";
    table += "\n" + std::string(200, 'x') + "\n";
    for (int i = 0; i < 200; ++i) table += "x\n";
    EXPECT_EQ(call("docs_markdown_to_document", args({{"text", table}})), "erro: o Markdown é complexo demais para converter");
}

TEST_F(ConversionCommands, ExportsWriteTheSavedFile) {
    const std::string docx = saved_docx("r.docx", "# Relatório\n\nTexto **forte**.");
    struct Case {
        std::string command, out, expected_start;
    };
    const std::vector<Case> cases = {
        {"document_export_html", "r.html", "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<h1>"},
        {"document_export_rtf", "r.rtf", "{\\rtf1"},
        {"document_export_odt", "r.odt", "PK"},
        {"document_export_markdown", "r.md", "# Relatório\n\nTexto **forte**.\n"},
    };
    for (const Case& c : cases) {
        put(c.out, "antigo");
        EXPECT_EQ(call(c.command, args({{"path", docx}, {"outPath", path(c.out)}})), "null") << c.command;
        EXPECT_TRUE(read_file(path(c.out)).starts_with(c.expected_start)) << c.command << ": " << read_file(path(c.out));

        const std::string text_file = put("texto.txt", "não é docx");
        const std::string target = path("nunca." + c.out);
        EXPECT_TRUE(call(c.command, args({{"path", text_file}, {"outPath", target}})).starts_with("erro: parse " + text_file + ": "));
        EXPECT_EQ(call(c.command, args({{"path", path("falta.docx")}, {"outPath", target}})),
                  "erro: falha ao ler " + path("falta.docx") + ": No such file or directory (os error 2)");
        EXPECT_TRUE(call(c.command, args({{"path", docx}, {"outPath", path("sem/pasta/x")}})).starts_with("erro: gravar ")) << c.command;
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(call(c.command, args({{"path", docx}})).starts_with("erro: ")) << c.command;
    }
    EXPECT_FALSE(fs::exists(path("r_arquivos")));

    const std::string huge = put("enorme.docx", "");
    fs::resize_file(huge, std::uint64_t{524'288'000} + 1);
    EXPECT_EQ(call("document_export_html", args({{"path", huge}, {"outPath", path("enorme.html")}})),
              "erro: falha ao ler " + huge + ": arquivo excede o tamanho máximo (500 MB > 500 MB)");
}

TEST_F(ConversionCommands, MarkdownExportWritesPicturesBesideTheFile) {
    put("a.png", docs::testing::png_picture(3, 3));
    put("b.png", docs::testing::png_picture(4, 4));
    const std::string docx = saved_docx("fotos.docx", "![um](a.png) ![dois](b.png) ![um de novo](a.png)");
    struct Case {
        std::string out, folder;
    };
    for (const Case& c : std::vector<Case>{{"relatorio.final.md", "relatorio.final_arquivos"},
                                           {".notas", ".notas_arquivos"},
                                           {"notas", "notas_arquivos"}}) {
        ASSERT_EQ(call("document_export_markdown", args({{"path", docx}, {"outPath", path(c.out)}})), "null");
        EXPECT_EQ(read_file(path(c.out)), "![um](<" + c.folder + "/imagem-1.png>) ![dois](<" + c.folder + "/imagem-2.png>) ![um de novo](<" +
                                              c.folder + "/imagem-1.png>)\n");
        EXPECT_EQ(read_file(path(c.folder + "/imagem-1.png")), read_file(path("a.png")));
        EXPECT_EQ(read_file(path(c.folder + "/imagem-2.png")), read_file(path("b.png")));
    }
}

TEST_F(ConversionCommands, APictureThatCannotBeWrittenLeavesNoNewMarkdownFile) {
    std::string markdown;
    for (std::uint32_t i = 1; i <= 5; ++i) {
        put("p" + std::to_string(i) + ".png", docs::testing::png_picture(i, 1));
        markdown += "![](p" + std::to_string(i) + ".png) ";
    }
    const std::string docx = saved_docx("cinco.docx", markdown);
    fs::create_directories(path("saida_arquivos/imagem-3.png"));  // a folder where the third picture goes
    put("saida.md", "versão anterior");
    const std::string answer = call("document_export_markdown", args({{"path", docx}, {"outPath", path("saida.md")}}));
    EXPECT_TRUE(answer.starts_with("erro: gravar " + path("saida_arquivos/imagem-3.png") + ": ")) << answer;
    EXPECT_EQ(read_file(path("saida.md")), "versão anterior");
    EXPECT_TRUE(fs::exists(path("saida_arquivos/imagem-2.png")));
    EXPECT_FALSE(fs::exists(path("saida_arquivos/imagem-4.png")));
}

TEST_F(ConversionCommands, MarkdownSavedOverItselfKeepsBytesAndPictureLinks) {
    const std::string picture = docs::testing::png_picture(5, 5);
    put("notas_arquivos/imagem-1.png", picture);
    put("imagens/foto 1.png", docs::testing::png_picture(6, 6));
    const std::string own_form =
        "# Notas\n\n![](<notas_arquivos/imagem-1.png>) e ![foto](<imagens/foto 1.png>)\n\n- [x] feito\n\n| a | b |\n| --- | ---: |\n| 1 | 2 |\n";
    const std::string file = put("notas.md", own_form);
    struct stat before {};
    ASSERT_EQ(::stat(path("notas_arquivos/imagem-1.png").c_str(), &before), 0);

    const Json opened = parsed("docs_open_markdown", args({{"path", file}}));
    EXPECT_EQ(call("docs_save_markdown", args({{"path", file}, {"document", opened["document"]}})), "[]");
    EXPECT_EQ(read_file(file), own_form);
    struct stat after {};
    ASSERT_EQ(::stat(path("notas_arquivos/imagem-1.png").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(fs::exists(path("notas_arquivos/imagem-2.png")));

    // Under another name every picture becomes a file of that name's folder.
    const std::string copy = path("copia.md");
    EXPECT_EQ(call("docs_save_markdown", args({{"path", copy}, {"document", opened["document"]}})), "[]");
    EXPECT_EQ(read_file(copy),
              "# Notas\n\n![](<copia_arquivos/imagem-1.png>) e ![foto](<copia_arquivos/imagem-2.png>)\n\n- [x] feito\n\n| a | b |\n| --- | ---: |\n| 1 | 2 |\n");
    EXPECT_EQ(read_file(path("copia_arquivos/imagem-1.png")), picture);
}

TEST_F(ConversionCommands, SavesOverAnOpenedOldVersionAreRefused) {
    const fs::path data = dir_ / "dados";
    host_->state().emplace<AppDataDir>(AppDataDir{data});
    const std::string opened_old = (data / "versoes" / "_abertas" / "velho.md").string();
    fs::create_directories(fs::path(opened_old).parent_path());
    std::ofstream(opened_old) << "versão antiga";
    const Json document = parsed("docs_markdown_to_document", args({{"text", "novo"}}));
    EXPECT_EQ(call("docs_save_markdown", args({{"path", opened_old}, {"document", document}})), "erro: versao_somente_leitura");
    const Json formato = args({{"codificacao", "utf8"}, {"crlf", false}});
    EXPECT_EQ(call("docs_save_plaintext", args({{"path", opened_old}, {"document", document}, {"formato", formato}})),
              "erro: versao_somente_leitura");
    EXPECT_EQ(read_file(opened_old), "versão antiga");
}

TEST_F(ConversionCommands, PlainTextKeepsItsEncodingAndLineEnds) {
    struct Case {
        std::string bytes, formato;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\r\n", R"({"codificacao":"utf8","crlf":true})"},
        {"\x80\n", R"({"codificacao":"windows1252","crlf":false})"},
        {std::string("\xFE\xFF\0a\0\n", 6), R"({"codificacao":"utf16be","crlf":false})"},
        {"\xEF\xBB\xBFol\xC3\xA1\n", R"({"codificacao":"utf8-bom","crlf":false})"},
    };
    for (const Case& c : cases) {
        const std::string file = put("texto.txt", c.bytes);
        const Json opened = parsed("docs_open_plaintext", args({{"path", file}}));
        EXPECT_EQ(serde::to_json_text(opened["formato"]), c.formato);
        EXPECT_EQ(call("docs_save_plaintext", args({{"path", file}, {"document", opened["document"]}, {"formato", opened["formato"]}})),
                  "null");
        EXPECT_EQ(read_file(file), c.bytes);
    }
    const Json euro = parsed("docs_open_plaintext", args({{"path", put("euro.txt", "\x80")}}));
    ASSERT_EQ(call("docs_save_plaintext", args({{"path", path("euro.txt")}, {"document", euro["document"]},
                                                 {"formato", args({{"codificacao", "utf8"}, {"crlf", false}})}})),
              "null");
    EXPECT_EQ(read_file(path("euro.txt")), "\xE2\x82\xAC\n");
    EXPECT_EQ(call("docs_open_plaintext", args({{"path", path("falta.txt")}})),
              "erro: falha ao ler " + path("falta.txt") + ": No such file or directory (os error 2)");
    EXPECT_TRUE(call("docs_save_plaintext", args({{"path", path("sem/pasta.txt")}, {"document", euro["document"]},
                                                  {"formato", euro["formato"]}}))
                    .starts_with("erro: gravar " + path("sem/pasta.txt") + ": "));
}

TEST_F(ConversionCommands, LossesFollowTheTarget) {
    const Json plain = parsed("docs_markdown_to_document", args({{"text", "a"}}));
    const Json heading = parsed("docs_markdown_to_document", args({{"text", "# a"}}));
    Json with_header = plain;
    with_header.set("headers", plain["blocks"]);
    struct Case {
        const Json* document;
        std::string alvo, losses;
    };
    const std::vector<Case> cases = {
        {&plain, "plaintext", "[]"},
        {&plain, "markdown", "[]"},
        {&with_header, "plaintext", R"(["cabecalho_rodape"])"},
        {&with_header, "", R"(["cabecalho_rodape"])"},
        {&heading, "plaintext", R"(["formatacao_markdown"])"},
        {&heading, "md", "[]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call("docs_markdown_losses", args({{"document", *c.document}, {"alvo", c.alvo}})), c.losses) << c.alvo;
    }
}

}  // namespace
}  // namespace ondrel::app::commands
