// The word processor's commands through the dispatcher, in the test's process: opens with and
// without a password, templates, new documents, the style cascade, saves with versions and their
// refusals, autosave bytes, pictures and the font-embedding option.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "core/tests/temp_dir.hpp"
#include "docs/tests/wml_test_support.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/pasta_de_dados.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"
#include "storage/settings.hpp"

namespace ondrel::app::commands {
namespace {
namespace fs = std::filesystem;
using serde::Json;
using docs::wml::testing::package;

constexpr std::string_view kPoisoned = "lock DB: poisoned lock: another task failed inside";

struct Outcome {
    bool ok = false;
    std::string text;  // the JSON result, or the error message
    std::vector<unsigned char> bytes;
};

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class DocsCommands : public ::testing::Test {
protected:
    Outcome call(const std::string& command, Json args = Json::object()) {
        std::optional<platform::Reply> reply;
        platform::Invoke invoke;
        invoke.host = host_.get();
        invoke.message.command = command;
        invoke.message.args = std::move(args);
        invoke.responder = platform::Responder(command, [&](platform::Reply r) { reply = std::move(r); });
        EXPECT_TRUE(dispatcher_.invoke_handler(invoke));
        if (!reply) return {false, "(sem resposta)", {}};
        if (reply->kind == platform::Reply::Kind::Error) {
            auto text = serde::parse_json(reply->json);
            return {false, text && text->is_string() ? std::string(text->as_string()) : reply->json, {}};
        }
        return {true, reply->json, reply->bytes};
    }
    // The error text, or "ok" when the call succeeded.
    std::string error_of(const std::string& command, Json args) {
        const Outcome outcome = call(command, std::move(args));
        return outcome.ok ? "ok" : outcome.text;
    }
    fs::path data_dir() const { return temp_.path() / "dados"; }
    void register_data_dir() { host_->state().emplace<AppDataDir>(AppDataDir{data_dir()}); }
    storage::DbState& register_database() {
        auto db = std::make_shared<storage::DbState>(std::move(*storage::open_database(data_dir())));
        host_->state().manage(db);
        return *db;
    }
    fs::path file(const std::string& name, std::string_view bytes) {
        const fs::path path = temp_.path() / name;
        write_file(path, bytes);
        return path;
    }
    Json opened(const fs::path& path) {
        const Outcome outcome = call("open_docx", Json::object({{"path", path.string()}}));
        EXPECT_TRUE(outcome.ok) << outcome.text;
        return *serde::parse_json(outcome.text);
    }
    std::int64_t version_rows() {
        auto db = storage::open_database(data_dir());
        auto statement = db->prepare("SELECT COUNT(*) FROM versoes_de_documento WHERE motivo = 'save'");
        (void)statement->step();
        return statement->int64(0).value();
    }

    ondrel::testing::TempDir temp_;
    std::unique_ptr<platform::HeadlessHost> host_ = std::move(
        *platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

std::string paragraph(std::string_view text) { return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>"; }

// Salt 00..0F, password "segredo", 10 iterations, hashed with Python's hashlib.
std::string protected_package(bool enforced) {
    const std::string settings =
        std::string("<w:settings><w:documentProtection w:edit=\"readOnly\" w:enforcement=\"") + (enforced ? "1" : "0") +
        "\" w:cryptAlgorithmSid=\"14\" w:cryptSpinCount=\"10\" "
        "w:hash=\"iRf84qL/Ox7GI2XB3vlRYqmkp8l1PlkMai6ECWdWRvkqugQhmzgKMyscfM4rZfEBulxc0sBlyBJSheXLIwRsFQ==\" "
        "w:salt=\"AAECAwQFBgcICQoLDA0ODw==\"/></w:settings>";
    return package(paragraph("protegido"), "", {{"word/settings.xml", settings}});
}

TEST_F(DocsCommands, OpenWithPasswordFollowsTheProtectionTable) {
    register_data_dir();
    register_database();
    const fs::path plain = file("simples.docx", package(paragraph("oi")));
    const fs::path locked = file("travado.docx", protected_package(true));
    const fs::path loose = file("solto.docx", protected_package(false));
    const std::string unsupported =
        "este arquivo não usa senha de abertura suportada — abra-o normalmente, sem senha. (A proteção contra "
        "modificação, quando existe, não impede a leitura; arquivos realmente criptografados são detectados e "
        "rejeitados com instruções próprias.)";
    struct Case {
        fs::path path;
        std::string password;
        std::string outcome;  // "protegido: <bool>" or the error
    };
    const std::vector<Case> cases = {
        {plain, "", "protegido: false"},
        {plain, "x", unsupported},
        {locked, "", "protegido: true"},
        {locked, "segredo", "protegido: true"},
        {loose, "segredo", "protegido: false"},
        {locked, "errada", "senha incorreta para este documento."},
    };
    for (const Case& c : cases) {
        const Outcome outcome = call("open_document_with_password",
                                     Json::object({{"path", c.path.string()}, {"password", c.password}}));
        if (!outcome.ok) {
            EXPECT_EQ(outcome.text, c.outcome) << c.path << " " << c.password;
            continue;
        }
        const Json answer = *serde::parse_json(outcome.text, {.keep_text_order = true});
        ASSERT_EQ(answer.members().size(), 2U);
        EXPECT_EQ(answer.members()[0].key(), "document");
        EXPECT_EQ(answer.members()[1].key(), "was_write_protected");
        EXPECT_EQ("protegido: " + serde::to_json_text(answer.members()[1].value), c.outcome) << c.path << " " << c.password;
    }
}

TEST_F(DocsCommands, OpenRefusalsNameTheirCause) {
    register_data_dir();
    register_database();
    const fs::path sheet = file("planilha.xlsx", "conteúdo que não deve ser lido");
    EXPECT_EQ(error_of("open_docx", Json::object({{"path", sheet.string()}})),
              "extensão de arquivo não suportada (esperado .docx): xlsx");
    const fs::path encrypted = file("cifrado.docx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "resto");
    const std::string with_password =
        error_of("open_document_with_password", Json::object({{"path", encrypted.string()}, {"password", "x"}}));
    EXPECT_TRUE(with_password.starts_with("formato encriptado não suportado ainda: '" + encrypted.string() + "'"))
        << with_password;
    EXPECT_TRUE(error_of("open_docx", Json::object({{"path", encrypted.string()}})).starts_with("OOXML_ENCRYPTED: "));
    const fs::path missing = temp_.path() / "modelo.dotx";
    EXPECT_TRUE(error_of("docs_open_template", Json::object({{"path", missing.string()}}))
                    .starts_with("falha ao ler template " + missing.string() + ": "));
    EXPECT_EQ(error_of("docs_abrir_modelo_embutido", Json::object({{"id", "Docs-Carta"}})),
              "modelo desconhecido: Docs-Carta");
    EXPECT_TRUE(error_of("document_detect_format", Json::object({{"path", missing.string()}}))
                    .starts_with("ler " + missing.string() + ": "));
}

TEST_F(DocsCommands, BuiltinTemplateAnswersItsKey) {
    const Outcome outcome = call("docs_abrir_modelo_embutido", Json::object({{"id", "docs-carta"}}));
    ASSERT_TRUE(outcome.ok) << outcome.text;
    const Json answer = *serde::parse_json(outcome.text, {.keep_text_order = true});
    EXPECT_EQ(answer.members()[0].key(), "document");
    EXPECT_EQ(answer.members()[1].key(), "chave");
    EXPECT_EQ(answer.members()[1].value.as_string(), "ondrel-modelo://docs-carta.dotx");
}

TEST_F(DocsCommands, NewDocumentAndItsArguments) {
    EXPECT_EQ(call("new_document").text, R"({"blocks":[{"type":"paragraph","value":{"runs":[]}}]})");
    EXPECT_EQ(call("new_document", Json::object({{"fontSizePt", 0}, {"fontFamily", "   "}})).text,
              call("new_document").text);
    EXPECT_NE(call("new_document", Json::object({{"fontSizePt", 2000}})).text.find("\"size_half_points\":3276"),
              std::string::npos);
    for (const Json& bad : {Json(11.5), Json(-1), Json(4294967296ULL), Json("12")}) {
        const Outcome refused = call("new_document", Json::object({{"fontSizePt", bad}}));
        EXPECT_FALSE(refused.ok) << serde::to_json_text(bad);
        EXPECT_NE(refused.text.find("fontSizePt"), std::string::npos) << refused.text;
    }
}

TEST_F(DocsCommands, StyleCascadeCommand) {
    EXPECT_EQ(call("docs_resolve_style_cascade", Json::object({{"styles", Json::array()}})).text, "{}");
    const auto styles = serde::parse_json(
        R"([{"style_id":"b","style_type":"paragraph","name":"b","based_on":"a","run_props_xml":"<w:i/>"},
            {"style_id":"a","style_type":"paragraph","name":"a","based_on":"b","run_props_xml":"<w:b/>"}])");
    EXPECT_EQ(call("docs_resolve_style_cascade", Json::object({{"styles", *styles}})).text,
              R"({"a":{"bold":true,"italic":true},"b":{"bold":true,"italic":true}})");
    EXPECT_FALSE(call("docs_resolve_style_cascade", Json::object({{"styles", "x"}})).ok);
}

TEST_F(DocsCommands, SavesKeepTheFileBeforeOverwritingAndRefuseOtherFormats) {
    register_data_dir();
    register_database();
    const fs::path source = file("fonte.docx", package(paragraph("um")));
    const Json document = opened(source);
    const fs::path target = temp_.path() / "novo.docx";
    const auto save = [&](const fs::path& path) {
        return call("save_docx", Json::object({{"path", path.string()}, {"document", document}}));
    };
    EXPECT_EQ(save(target).text, R"({"warnings":[]})");
    EXPECT_EQ(version_rows(), 0);  // a new file has no earlier state
    write_file(target, "bytes antigos");
    EXPECT_TRUE(save(target).ok);
    EXPECT_EQ(version_rows(), 1);

    auto db = storage::open_database(data_dir());
    ASSERT_TRUE(storage::set_app_setting(*db, "historico_de_versoes.ligado", "false"));
    write_file(target, "outros bytes");
    EXPECT_TRUE(save(target).ok);
    EXPECT_EQ(version_rows(), 1);
    ASSERT_TRUE(storage::set_app_setting(*db, "historico_de_versoes.ligado", "true"));

    write_file(target, "antes da falha");
    const std::string dot_doc =
        "não é possível salvar em .doc (formato binário legado da suíte de referência 97-2003, sem suporte de "
        "escrita neste app); use \"Salvar como\" e escolha .docx";
    for (const auto& [name, error] : std::vector<std::pair<std::string, std::string>>{
             {"velho.DOC", dot_doc},
             {"p.xlsx", "extensão de arquivo não suportada (esperado .docx): xlsx"},
             {"m.dotx", "extensão de arquivo não suportada (esperado .docx): dotx"}}) {
        const fs::path path = temp_.path() / name;
        write_file(path, "antes da falha");
        const Outcome refused = save(path);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.text, error);
        std::ifstream in(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "antes da falha") << name;
    }
    EXPECT_EQ(version_rows(), 1);
    for (const auto& entry : fs::recursive_directory_iterator(data_dir() / "versoes")) {
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
    }
}

TEST_F(DocsCommands, TheFileLimitOfTheHistoryIsInclusive) {
    register_data_dir();
    register_database();
    const Json document = opened(file("a.docx", package(paragraph("um"))));
    for (const auto& [size, rows] : {std::pair<std::uintmax_t, std::int64_t>{209'715'200, 1}, {209'715'201, 1}}) {
        const fs::path target = temp_.path() / ("grande-" + std::to_string(size) + ".docx");
        write_file(target, "");
        fs::resize_file(target, size);  // sparse: cheap to make, read whole by the copy
        EXPECT_EQ(error_of("save_docx", Json::object({{"path", target.string()}, {"document", document}})), "ok");
        EXPECT_EQ(version_rows(), rows) << size;
    }
}

TEST_F(DocsCommands, SaveOverAnOpenedOldVersionIsRefusedWithOrWithoutDatabase) {
    register_data_dir();
    register_database();
    const Json document = opened(file("a.docx", package(paragraph("um"))));
    const fs::path opened_old = data_dir() / "versoes" / "_abertas" / "velho.docx";
    fs::create_directories(opened_old.parent_path());
    write_file(opened_old, "versão antiga");
    const auto refusal = [&] {
        return error_of("save_docx", Json::object({{"path", opened_old.string()}, {"document", document}}));
    };
    EXPECT_EQ(refusal(), "versao_somente_leitura");
    fs::remove(data_dir() / "db.sqlite");
    fs::create_directory(data_dir() / "db.sqlite");  // no connection can be opened now
    EXPECT_EQ(refusal(), "versao_somente_leitura");
    std::ifstream in(opened_old);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "versão antiga");
}

TEST_F(DocsCommands, APoisonedLockFailsOnlyWithoutAConnectionOfItsOwn) {
    storage::DbState& db = register_database();
    const fs::path source = file("a.docx", package(paragraph("um")));
    const Json document = opened(source);
    try {
        auto guard = db.lock();
        throw std::runtime_error("falha com o banco travado");
    } catch (const std::runtime_error&) {
    }
    const fs::path target = temp_.path() / "b.docx";
    const Json save_args = Json::object({{"path", target.string()}, {"document", document}});
    EXPECT_EQ(error_of("save_docx", save_args), kPoisoned);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(error_of("open_docx", Json::object({{"path", source.string()}})), kPoisoned);
    EXPECT_EQ(error_of("serialize_docx_for_autosave", Json::object({{"document", document}, {"path", source.string()}})),
              kPoisoned);
    // Without a path the autosave needs no database at all.
    EXPECT_EQ(error_of("serialize_docx_for_autosave", Json::object({{"document", document}})), "ok");
    // With a data folder, opens and saves use a connection of their own and never wait on the lock.
    register_data_dir();
    EXPECT_EQ(error_of("save_docx", save_args), "ok");
    EXPECT_EQ(error_of("open_docx", Json::object({{"path", target.string()}})), "ok");
}

TEST_F(DocsCommands, EmbedFontsOptionShapes) {
    register_data_dir();
    register_database();
    const Json document = opened(file("a.docx", package(paragraph("um"))));
    const fs::path target = temp_.path() / "b.docx";
    struct Case {
        const char* name;
        std::optional<std::string> option;  // JSON text; none: the key is absent
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"ausente", std::nullopt, true},
        {"nulo", "null", true},
        {"objeto", R"({"ligado":false,"soUsados":false})", true},
        {"lista de dois", "[true,false]", true},
        {"chave a mais", R"({"ligado":true,"soUsados":true,"outra":1})", true},
        {"lista de um", "[true]", false},
        {"lista de três", "[true,false,true]", false},
        {"sem soUsados", R"({"ligado":true})", false},
        {"texto", R"("sim")", false},
        {"número no lugar de booleano", R"({"ligado":1,"soUsados":false})", false},
    };
    for (const Case& c : cases) {
        Json args = Json::object({{"path", target.string()}, {"document", document}});
        if (c.option) args.set("embedFonts", *serde::parse_json(*c.option));
        const Outcome outcome = call("save_docx", std::move(args));
        EXPECT_EQ(outcome.ok, c.accepted) << c.name << ": " << outcome.text;
        if (!c.accepted) {
            EXPECT_TRUE(outcome.text.starts_with("invalid args `embedFonts` for command `save_docx`: ")) << outcome.text;
        }
    }
}

TEST_F(DocsCommands, OpenWarningsComeBackWithEverySave) {
    register_data_dir();
    register_database();
    const fs::path source = file("revisado.docx",
                                 package("<w:p><w:del w:id=\"1\" w:author=\"a\"><w:commentRangeStart w:id=\"0\"/>"
                                         "<w:r><w:delText>x</w:delText></w:r></w:del></w:p>"));
    const Json document = opened(source);
    for (int round = 0; round < 2; ++round) {
        const Outcome saved = call("save_docx", Json::object({{"path", source.string()}, {"document", document}}));
        ASSERT_TRUE(saved.ok) << saved.text;
        const Json parsed = *serde::parse_json(saved.text);
        const Json& warnings = parsed["warnings"];
        ASSERT_FALSE(warnings.items().empty()) << saved.text;
        EXPECT_EQ(warnings.items()[0].find("kind")->as_string(), "comentario_em_revisao_descartado") << round;
        EXPECT_EQ(warnings.items()[0].find("location"), nullptr);
    }
}

TEST_F(DocsCommands, AutosaveAnswersPackageBytes) {
    register_database();
    const Outcome outcome = call("serialize_docx_for_autosave",
                                 Json::object({{"document", *serde::parse_json(call("new_document").text)}}));
    ASSERT_TRUE(outcome.ok) << outcome.text;
    ASSERT_GE(outcome.bytes.size(), 4U);
    EXPECT_EQ(std::string(outcome.bytes.begin(), outcome.bytes.begin() + 4), std::string("PK\x03\x04", 4));
}

TEST_F(DocsCommands, PicturesAreRegisteredAndReadBackByKey) {
    Json bytes = Json::array();
    for (int b : {137, 80, 78, 71, 1, 2, 3}) bytes.push_back(Json(b));
    const auto registered = call("register_docx_image",
                                 Json::object({{"path", "/docs/a.docx"}, {"bytes", bytes}, {"mime", " Image/PNG "}}));
    ASSERT_TRUE(registered.ok) << registered.text;
    const Json answer = *serde::parse_json(registered.text, {.keep_text_order = true});
    const std::string id(answer.members()[0].value.as_string());
    EXPECT_TRUE(id.starts_with("docx_insert_")) << id;
    EXPECT_EQ(answer.members()[1].value.as_string(), "image/png");
    EXPECT_EQ(call("register_docx_image", Json::object({{"path", "/docs/b.docx"}, {"bytes", bytes}, {"mime", "image/png"}}))
                  .text,
              registered.text);

    const auto read = [&](std::string_view path) {
        return call("read_docx_image", Json::object({{"path", std::string(path)}, {"imageId", id}}));
    };
    EXPECT_EQ(read("/docs/a.docx").bytes, (std::vector<unsigned char>{137, 80, 78, 71, 1, 2, 3}));
    EXPECT_EQ(read("/docs/b.docx").bytes, read("").bytes);
    // A pasted picture stays in the pinned store, so another document's key still finds its bytes;
    // only a name that nothing holds is not found.
    EXPECT_EQ(error_of("read_docx_image", Json::object({{"path", "/docs/c.docx"}, {"imageId", "docx_insert_00000000"}})),
              "imagem não encontrada no cache: path=/docs/c.docx, image_id=docx_insert_00000000");

    EXPECT_EQ(error_of("register_docx_image", Json::object({{"path", "p"}, {"bytes", bytes}, {"mime", "image/jpg"}})),
              "register_docx_image: mime 'image/jpg' não suportado (aceitos: [\"image/png\", \"image/jpeg\", "
              "\"image/gif\", \"image/webp\"])");
    EXPECT_EQ(error_of("register_docx_image", Json::object({{"path", "p"}, {"bytes", Json::array()}, {"mime", "x"}})),
              "register_docx_image: bytes vazios (paste/drop sem payload?)");
    EXPECT_FALSE(call("register_docx_image", Json::object({{"path", "p"}, {"bytes", Json::array({Json(256)})}, {"mime", "image/png"}})).ok);
}

TEST_F(DocsCommands, EmbedFontsOptionOfAMissingFileIsOff) {
    EXPECT_EQ(call("docs_read_embed_fonts_option", Json::object({{"path", (temp_.path() / "x.docx").string()}})).text,
              R"({"ligado":false,"soUsados":false})");
    const fs::path settings = file("s.docx", package("", "", {{"word/settings.xml", "<w:settings><w:embedTrueTypeFonts/></w:settings>"}}));
    EXPECT_EQ(call("docs_read_embed_fonts_option", Json::object({{"path", settings.string()}})).text,
              R"({"ligado":true,"soUsados":false})");
}

TEST_F(DocsCommands, GlossaryBuildingBlocks) {
    const auto block = [](std::string_view name, std::string_view gallery, std::string_view body) {
        return R"(<w:docPart><w:docPartPr><w:name w:val=")" + std::string(name) + R"("/><w:gallery w:val=")" +
               std::string(gallery) + R"("/></w:docPartPr><w:docPartBody>)" + std::string(body) +
               "</w:docPartBody></w:docPart>";
    };
    const std::string glossary =
        "<w:glossaryDocument><w:docParts>" +
        block("Assinatura", "autoTxt",
              R"(<w:p><w:r><w:t></w:t></w:r></w:p><w:p><w:r><w:rPr><w:b w:val="false"/><w:i/></w:rPr><w:t>A&amp;B</w:t>)"
              R"(<w:tab/></w:r><w:r><w:rPr><w:b/><w:u w:val='single'/></w:rPr><w:t>c</w:t></w:r></w:p>)") +
        block("Espaço", "placeholder", "<w:p><w:r><w:t>x</w:t></w:r></w:p>") +
        block("Vazio", "docParts", "<w:p><w:r><w:t></w:t></w:r></w:p>") +
        R"(<w:docPart><w:docPartPr><w:gallery w:val="autoTxt"/></w:docPartPr><w:docPartBody><w:p><w:r><w:t>s</w:t></w:r></w:p></w:docPartBody></w:docPart>)" +
        block("Rodapé &amp; cia", "custQuickParts", "<w:p><w:r><w:t>q</w:t></w:r></w:p>") +
        "</w:docParts></w:glossaryDocument>";
    const fs::path with = file("modelo.dotx", package("", "", {{"word/glossary/document.xml", glossary}}));
    EXPECT_EQ(call("docs_glossario", Json::object({{"path", with.string()}})).text,
              R"([{"nome":"Assinatura","paragrafos":[[],[{"text":"A&B\t","italic":true},{"text":"c","bold":true,)"
              R"("underline":true}]]},{"nome":"Rodapé & cia","paragrafos":[[{"text":"q"}]]}])");
    const std::vector<fs::path> empty_answers = {temp_.path() / "nao-existe.docx", file("vazio.docx", ""),
                                                 file("texto.docx", "só texto"), file("sem.docx", package("<w:p/>")),
                                                 temp_.path()};
    for (const fs::path& path : empty_answers) {
        const Outcome outcome = call("docs_glossario", Json::object({{"path", path.string()}}));
        EXPECT_TRUE(outcome.ok) << path;
        EXPECT_EQ(outcome.text, "[]") << path;
    }
}

TEST_F(DocsCommands, CompareStampsOneAuthorAndTime) {
    storage::DbState& db = register_database();
    const fs::path base = file("base.docx", package(paragraph("o gato preto")));
    const fs::path revised = file("revisto.docx", package(paragraph("o gato branco")));
    const Json both = Json::object({{"basePath", base.string()}, {"revisedPath", revised.string()}});
    try {
        auto guard = db.lock();
        throw std::runtime_error("falha com o banco travado");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(error_of("docs_compare_documents", both), kPoisoned);
    // Both opens run on a connection of their own, never under the shared lock.
    register_data_dir();
    const Outcome stamped = call("docs_compare_documents", both);
    ASSERT_TRUE(stamped.ok) << stamped.text;
    const std::regex stamp(R"re("timestamp_utc":"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")re");
    std::set<std::string> times;
    for (auto it = std::sregex_iterator(stamped.text.begin(), stamped.text.end(), stamp); it != std::sregex_iterator(); ++it) {
        times.insert((*it)[1]);
    }
    EXPECT_EQ(times.size(), 1U) << stamped.text;
    for (const auto& [author, recorded] : {std::pair{Json(), "Comparação"}, std::pair{Json("  Daz "), "Daz"}}) {
        const Outcome outcome = call("docs_compare_documents", Json::object({{"basePath", base.string()},
                                                                             {"revisedPath", revised.string()},
                                                                             {"author", author}}));
        ASSERT_TRUE(outcome.ok) << outcome.text;
        EXPECT_NE(outcome.text.find(std::string("\"author\":\"") + recorded + "\""), std::string::npos) << outcome.text;
        EXPECT_NE(outcome.text.find("\"deletion\""), std::string::npos) << outcome.text;
    }
    EXPECT_NE(error_of("docs_compare_documents", Json::object({{"basePath", (temp_.path() / "falta.docx").string()},
                                                               {"revisedPath", revised.string()}})),
              "ok");
    EXPECT_NE(error_of("docs_compare_documents", Json::object({{"revisedPath", revised.string()}})), "ok");
}

TEST_F(DocsCommands, MailMergeAnswersEachPathOnce) {
    const fs::path carta = file("carta.docx", package(paragraph("Olá {{nome}}")));
    const fs::path dados = file("dados.csv", "nome\nAna\nAna\n");
    const fs::path out = temp_.path() / "saida";
    const Outcome outcome = call("mail_merge_cmd", Json::object({{"templatePath", carta.string()},
                                                                 {"csvPath", dados.string()},
                                                                 {"outputDir", out.string()},
                                                                 {"templateName", Json()}}));
    ASSERT_TRUE(outcome.ok) << outcome.text;
    EXPECT_EQ(*serde::parse_json(outcome.text),
              Json::array({Json((out / "Ana.docx").string()), Json((out / "Ana (2).docx").string())}));
    EXPECT_EQ(error_of("mail_merge_cmd", Json::object({{"templatePath", carta.string()},
                                                       {"csvPath", file("vazio.csv", "nome\n").string()},
                                                       {"outputDir", out.string()}})),
              "CSV vazio (sem header ou sem rows)");
}

}  // namespace
}  // namespace ondrel::app::commands
