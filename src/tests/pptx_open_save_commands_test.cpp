// The presentation commands that open, save and create whole presentations, and the SVG file
// reader, through the dispatcher in this process: argument refusals, recent documents, versions
// kept on overwrite, a failed database lock, autosave bytes and the themed new presentation.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/pasta_de_dados.hpp"
#include "src/tests/dispatcher_call.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"
#include "storage/recent_documents.hpp"

namespace ondrel::app::commands {
namespace {
namespace fs = std::filesystem;
using serde::Json;

constexpr std::string_view kFailedLock = "lock DB: poisoned lock: another task failed inside";

void write_bytes(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class PptxOpenSaveCommands : public ::testing::Test {
protected:
    void SetUp() override {
        host_->state().emplace<AppDataDir>(AppDataDir{data_dir()});
        db_ = std::make_shared<storage::DbState>(std::move(*storage::open_database(data_dir())));
        host_->state().manage(db_);
    }

    std::string call(const std::string& command, Json args) {
        return testing::call_outcome(*host_, dispatcher_, command, std::move(args));
    }
    Json answer(const std::string& command, Json args) {
        return testing::call_json(*host_, dispatcher_, command, std::move(args));
    }
    Json themed(std::string_view locale = "pt-BR") {
        return answer("new_presentation_with_theme",
                      Json::object({{"themeId", Json("ondrel-padrao")}, {"variant", Json(0)}, {"locale", Json(locale)}}));
    }
    std::string save(const fs::path& path, const Json& presentation, Json extra = Json::object()) {
        Json args = Json::object({{"path", Json(path.string())}, {"presentation", presentation}});
        for (const auto& member : extra.members()) args.set(member.key(), member.value);
        return call("save_pptx", std::move(args));
    }
    // A presentation file written by save_pptx from a new themed presentation.
    fs::path saved_deck(const std::string& name) {
        const fs::path path = dir() / name;
        EXPECT_EQ(save(path, themed()), R"(ok: {"warnings":[]})");
        return path;
    }
    std::vector<std::string> recent_paths() {
        auto connection = db_->lock_ignoring_poison();
        auto rows = storage::list_recent_documents(*connection, 100);
        std::vector<std::string> out;
        if (rows) {
            for (const storage::RecentDocument& row : *rows) out.push_back(row.tipo + " " + row.caminho);
        }
        return out;
    }
    std::int64_t version_rows() {
        auto db = storage::open_database(data_dir());
        auto statement = db->prepare("SELECT COUNT(*) FROM versoes_de_documento WHERE motivo = 'save'");
        (void)statement->step();
        return statement->int64(0).value();
    }
    void fail_inside_lock() {
        try {
            auto guard = db_->lock();
            throw std::runtime_error("falha com o banco travado");
        } catch (const std::runtime_error&) {
        }
        ASSERT_TRUE(db_->is_poisoned());
    }
    fs::path dir() const { return temp_.path(); }
    fs::path data_dir() const { return temp_.path() / "dados"; }

    ondrel::testing::TempDir temp_;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
    std::shared_ptr<storage::DbState> db_;
};

TEST_F(PptxOpenSaveCommands, OpenRefusesBadArgumentsAndOtherFilesWithoutRecordingThem) {
    struct Case {
        Json args;
        std::string error;  // the whole text, or its beginning when it ends in "…"
    };
    // The engine's error shows the refused extension in quotes, and the size to the nearest MiB.
    const fs::path too_large = dir() / "enorme.pptx";
    std::ofstream(too_large).close();
    fs::resize_file(too_large, std::uint64_t{500} * 1024 * 1024 + 1);  // sparse: nothing is written
    const std::vector<Case> cases = {
        {Json::object(), "invalid args `path` for command `open_pptx`: command open_pptx missing required key path"},
        {Json::object({{"path", Json(7)}}), "invalid args `path` for command `open_pptx`: …"},
        {Json::object({{"path", Json("report.docx")}}), R"(extensão de arquivo não suportada (esperado .pptx): "docx")"},
        {Json::object({{"path", Json("report.doc")}}), R"(extensão de arquivo não suportada (esperado .pptx): "docx")"},
        {Json::object({{"path", Json("report.DOCM")}}), R"(extensão de arquivo não suportada (esperado .pptx): "docx")"},
        {Json::object({{"path", Json("book.xltx")}}), R"(extensão de arquivo não suportada (esperado .pptx): "xlsx")"},
        {Json::object({{"path", Json("notes.TXT")}}), R"(extensão de arquivo não suportada (esperado .pptx): "TXT")"},
        {Json::object({{"path", Json("sem_extensao")}}), R"(extensão de arquivo não suportada (esperado .pptx): "")"},
        {Json::object({{"path", Json(".pptx")}}), R"(extensão de arquivo não suportada (esperado .pptx): "")"},
        {Json::object({{"path", Json((dir() / "falta.pptx").string())}}), "…"},
        {Json::object({{"path", Json(too_large.string())}}), "arquivo excede o tamanho máximo (500 MB > 500 MB)"},
    };
    for (const Case& c : cases) {
        const std::string outcome = call("open_pptx", c.args);
        EXPECT_FALSE(outcome.starts_with("ok: ")) << serde::to_json_text(c.args);
        if (c.error.ends_with("…")) {
            EXPECT_TRUE(outcome.starts_with(c.error.substr(0, c.error.size() - std::string_view("…").size()))) << outcome;
        } else {
            EXPECT_EQ(outcome, c.error) << serde::to_json_text(c.args);
        }
    }
    EXPECT_TRUE(recent_paths().empty());
}

TEST_F(PptxOpenSaveCommands, OpenRecordsPresentationsAndTemplatesOpenUnrecorded) {
    const fs::path deck = saved_deck("deck.pptx");
    const fs::path shouting = dir() / "TALK.PPTX";
    const fs::path model = dir() / "model.potx";
    fs::copy_file(deck, shouting);
    fs::copy_file(deck, model);
    const std::vector<std::string> after_save = recent_paths();
    ASSERT_EQ(after_save.size(), 1u);

    const Json opened = answer("open_pptx", Json::object({{"path", Json(shouting.string())}}));
    EXPECT_EQ(opened["slides"].size(), 1u);
    EXPECT_EQ(opened["available_layouts"].size(), 11u);
    (void)answer("open_pptx", Json::object({{"path", Json(model.string())}}));
    const std::vector<std::string> recent = recent_paths();
    EXPECT_EQ(recent.size(), 3u);
    for (const std::string& entry : recent) EXPECT_TRUE(entry.starts_with("pptx ")) << entry;

    const fs::path other = dir() / "outro.potx";
    fs::copy_file(deck, other);
    const Json from_template = answer("open_pptx_template", Json::object({{"path", Json(other.string())}}));
    EXPECT_EQ(from_template["slides"].size(), 1u);
    EXPECT_EQ(recent_paths().size(), 3u) << "a template is not a recent document";
}

TEST_F(PptxOpenSaveCommands, FailedDatabaseLockStopsOpeningButNotTemplatesOrNewPresentations) {
    const fs::path deck = saved_deck("deck.pptx");
    fail_inside_lock();
    EXPECT_EQ(call("open_pptx", Json::object({{"path", Json(deck.string())}})), kFailedLock);
    // The lock is checked before the path: nothing at all is read.
    EXPECT_EQ(call("open_pptx", Json::object({{"path", Json("report.docx")}})), kFailedLock);
    EXPECT_TRUE(call("open_pptx_template", Json::object({{"path", Json(deck.string())}})).starts_with("ok: "));
    EXPECT_EQ(themed()["slides"].size(), 1u);

    // A save opens its own connection on the data folder, so the failed lock does not stop it...
    const Json deck_json = themed();
    EXPECT_EQ(save(dir() / "com_banco.pptx", deck_json), R"(ok: {"warnings":[]})");
    // ...until that database will not open: then only the failed shared lock is left.
    const fs::path not_a_folder = dir() / "arquivo_comum";
    write_bytes(not_a_folder, "x");
    host_->state().try_get<AppDataDir>()->path = not_a_folder;
    const fs::path blocked = dir() / "sem_banco.pptx";
    EXPECT_EQ(save(blocked, deck_json), kFailedLock);
    EXPECT_FALSE(fs::exists(blocked));
}

TEST_F(PptxOpenSaveCommands, OpenWithoutTheSharedDatabaseIsRefused) {
    Dispatcher bare{[](std::function<void()> f) { f(); }};
    auto other = std::move(
        *platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    const std::string outcome = testing::call_outcome(*other, bare, "open_pptx", Json::object({{"path", Json("a.pptx")}}));
    EXPECT_FALSE(outcome.starts_with("ok: "));
    EXPECT_NE(outcome.find("state"), std::string::npos) << outcome;
}

TEST_F(PptxOpenSaveCommands, SaveRoundTripsKeepsOneVersionAndRefusesBadOptions) {
    const fs::path source = saved_deck("origem.pptx");
    const Json opened = answer("open_pptx", Json::object({{"path", Json(source.string())}}));
    const fs::path copy = dir() / "copia.pptx";
    EXPECT_EQ(save(copy, opened, Json::object({{"sourcePath", Json(source.string())}})), R"(ok: {"warnings":[]})");
    const Json reopened = answer("open_pptx", Json::object({{"path", Json(copy.string())}}));
    EXPECT_EQ(serde::to_json_text(reopened["slides"]), serde::to_json_text(opened["slides"]));
    EXPECT_EQ(serde::to_json_text(reopened["layouts"]), serde::to_json_text(opened["layouts"]));
    EXPECT_EQ(version_rows(), 0) << "a new file has no earlier state to keep";

    // Overwriting keeps what was there before.
    const Json changed = themed("en");
    EXPECT_EQ(save(copy, changed, Json::object({{"sourcePath", Json("")}, {"embedFonts", Json()}})),
              R"(ok: {"warnings":[]})");
    EXPECT_EQ(version_rows(), 1);

    struct Case {
        Json embed;
        std::string outcome;
    };
    const std::vector<Case> options = {
        {Json::object({{"ligado", Json(true)}}), "invalid args `embedFonts` for command `save_pptx`: missing field `soUsados`"},
        {*serde::parse_json("[true]"), "invalid args `embedFonts` for command `save_pptx`: …"},
        {*serde::parse_json("[false, false]"), R"(ok: {"warnings":[]})"},
        {Json::object({{"ligado", Json(false)}, {"soUsados", Json(true)}, {"outra", Json(1)}}), R"(ok: {"warnings":[]})"},
    };
    for (const Case& c : options) {
        const std::string outcome = save(dir() / "opcoes.pptx", changed, Json::object({{"embedFonts", c.embed}}));
        if (c.outcome.ends_with("…")) {
            EXPECT_TRUE(outcome.starts_with(c.outcome.substr(0, c.outcome.size() - std::string_view("…").size())))
                << outcome;
        } else {
            EXPECT_EQ(outcome, c.outcome) << serde::to_json_text(c.embed);
        }
    }

    const std::int64_t versions = version_rows();
    const std::size_t recent = recent_paths().size();
    const fs::path wrong = dir() / "relatorio.docx";
    EXPECT_EQ(save(wrong, changed), R"(extensão de arquivo não suportada (esperado .pptx): "docx")");
    EXPECT_FALSE(fs::exists(wrong));
    EXPECT_EQ(version_rows(), versions);
    EXPECT_EQ(recent_paths().size(), recent);
    EXPECT_EQ(save(dir() / "x.pptx", Json::object()),
              "invalid args `presentation` for command `save_pptx`: missing field `slides`")
        << "the presentation reader names what is missing";
}

TEST_F(PptxOpenSaveCommands, AutosaveAnswersPackageBytesWithoutWritingFiles) {
    const Json deck = themed();
    auto reply = testing::invoke_in_process(*host_, dispatcher_, "serialize_pptx_for_autosave",
                                            Json::object({{"originalPath", Json("")}, {"presentation", deck}}));
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->kind, platform::Reply::Kind::Bytes) << reply->json;
    ASSERT_GT(reply->bytes.size(), 4u);
    EXPECT_EQ(std::string(reply->bytes.begin(), reply->bytes.begin() + 2), "PK");

    // The bytes are a presentation the editor opens again.
    const fs::path autosaved = dir() / "autosave.pptx";
    write_bytes(autosaved, std::string(reply->bytes.begin(), reply->bytes.end()));
    EXPECT_EQ(answer("open_pptx_template", Json::object({{"path", Json(autosaved.string())}}))["slides"].size(), 1u);

    EXPECT_EQ(call("serialize_pptx_for_autosave", Json::object({{"presentation", deck}})),
              "invalid args `originalPath` for command `serialize_pptx_for_autosave`: command serialize_pptx_for_autosave "
              "missing required key originalPath");
    EXPECT_TRUE(recent_paths().empty());
}

TEST_F(PptxOpenSaveCommands, ThemedPresentationFollowsThemeVariantAndLocale) {
    const auto args = [](Json theme, Json variant, Json locale) {
        return Json::object({{"themeId", std::move(theme)}, {"variant", std::move(variant)}, {"locale", std::move(locale)}});
    };
    struct Refusal {
        Json args;
        std::string error;
    };
    const std::vector<Refusal> refusals = {
        {args(Json("ondrel-padrao"), Json(-1), Json("pt-BR")), "invalid args `variant` for command `new_presentation_with_theme`: "},
        {args(Json("ondrel-padrao"), Json(1.5), Json("pt-BR")), "invalid args `variant` for command `new_presentation_with_theme`: "},
        {Json::object({{"themeId", Json("ondrel-padrao")}, {"variant", Json(0)}}),
         "invalid args `locale` for command `new_presentation_with_theme`: command new_presentation_with_theme missing "
         "required key locale"},
        {args(Json("nenhum"), Json(0), Json("pt-BR")), "tema: tema desconhecido: nenhum"},
        {args(Json("ondrel-padrao"), Json(99), Json("pt-BR")), "tema: o tema ondrel-padrao não tem a variação 99"},
    };
    for (const Refusal& r : refusals) {
        EXPECT_TRUE(call("new_presentation_with_theme", r.args).starts_with(r.error)) << serde::to_json_text(r.args);
    }

    struct Language {
        std::string locale;
        std::string lang;
    };
    const std::vector<Language> languages = {
        {"EN-gb", "en-US"}, {"es-MX", "es-ES"}, {"fr", "pt-BR"}, {"", "pt-BR"}, {"pt-PT", "pt-BR"},
    };
    for (const Language& l : languages) {
        const Json deck = themed(l.locale);
        const Json* layout = deck["template_package"]["parts"].find("ppt/slideLayouts/slideLayout1.xml");
        ASSERT_NE(layout, nullptr);
        EXPECT_NE(std::string(layout->as_string()).find("lang=\"" + l.lang + "\""), std::string::npos) << l.locale;
    }

    const Json deck = themed();
    EXPECT_EQ(call("add_pptx_slide", Json::object({{"presentation", deck}, {"layoutId", Json("slideLayout2")}})), "ok: 1");
    EXPECT_EQ(call("add_pptx_slide", Json::object({{"presentation", deck}})),
              "invalid args `layoutId` for command `add_pptx_slide`: command add_pptx_slide missing required key layoutId");
}

TEST_F(PptxOpenSaveCommands, SvgFileIsReadOnlyWhenItCanBeShownSafely) {
    struct Case {
        std::string name;
        std::string content;
        std::string error;  // empty: the file's text comes back
    };
    const std::string external = " — só referências internas (#id) e data: são aceitas";
    const std::vector<Case> cases = {
        {"interno.svg",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg"><use href="#a"/><rect fill="url( 'data:image/png;base64,AA' )"/></svg>)svg",
         ""},
        {"maiusculas.svg", R"(<SVG xmlns="http://www.w3.org/2000/svg"/>)", ""},
        {"comentario_longo.svg", "<!--" + std::string(600, '-') + "--><svg/>", "o arquivo não é um SVG válido"},
        {"latin1.svg", "<svg>\xe9</svg>", "o arquivo não é um SVG válido"},
        {"imagem.svg", R"(<svg xmlns:xlink="x"><image xlink:href="pic.png"/></svg>)",
         "o SVG referencia um recurso externo (href=\"pic.png\")" + external},
        {"import.svg", "<svg><!-- @import --></svg>", "o SVG referencia um recurso externo (@import)" + external},
        {"url.svg", R"svg(<svg><rect fill="url(http://x/y)"/></svg>)svg",
         "o SVG referencia um recurso externo (url(http://x/y))" + external},
    };
    for (const Case& c : cases) {
        const fs::path path = dir() / c.name;
        write_bytes(path, c.content);
        const std::string outcome = call("read_pptx_svg_file", Json::object({{"path", Json(path.string())}}));
        EXPECT_EQ(outcome, c.error.empty() ? "ok: " + serde::to_json_text(Json(c.content)) : c.error) << c.name;
    }

    const fs::path large = dir() / "grande.svg";
    write_bytes(large, "<svg>");
    fs::resize_file(large, std::uint64_t{10} * 1024 * 1024 + 1);
    EXPECT_EQ(call("read_pptx_svg_file", Json::object({{"path", Json(large.string())}})),
              "arquivo excede o tamanho máximo de 10MB (tem 10485761 bytes)");
    EXPECT_TRUE(call("read_pptx_svg_file", Json::object({{"path", Json((dir() / "falta.svg").string())}}))
                    .starts_with("falha ao ler metadata do arquivo "));
    EXPECT_EQ(call("read_pptx_svg_file", Json::object()),
              "invalid args `path` for command `read_pptx_svg_file`: command read_pptx_svg_file missing required key path");
}

TEST_F(PptxOpenSaveCommands, ReplacedPicturesAreKeptByIdWithTheTypeTheirNameGives) {
    struct Case {
        std::string name;
        std::string mime;
    };
    const std::vector<Case> cases = {
        {"Foto.JPEG", "image/jpeg"}, {"quadro.png", "image/png"}, {"digitalizada.tif", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        // Content is not examined: the bytes need not be a picture of that type.
        const std::string bytes = "conteúdo de " + c.name;
        const fs::path file = dir() / c.name;
        write_bytes(file, bytes);
        const Json replaced = answer("replace_pptx_image", Json::object({{"path", Json("/deck.pptx")}, {"newImagePath", Json(file.string())}}));
        EXPECT_EQ(replaced["mime_type"].as_string(), c.mime) << c.name;
        auto served = testing::invoke_in_process(*host_, dispatcher_, "read_pptx_image",
                                                 Json::object({{"path", Json("/deck.pptx")}, {"imageId", replaced["image_id"]}}));
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(std::string(served->bytes.begin(), served->bytes.end()), bytes) << c.name;
    }

    const fs::path large = dir() / "grande.png";
    std::ofstream(large).close();
    fs::resize_file(large, std::uint64_t{10} * 1024 * 1024 + 1);
    EXPECT_EQ(call("replace_pptx_image", Json::object({{"path", Json("/deck.pptx")}, {"newImagePath", Json(large.string())}})),
              "validação da imagem: arquivo excede o tamanho máximo de 10MB (tem 10485761 bytes)");
    EXPECT_TRUE(call("replace_pptx_image",
                     Json::object({{"path", Json("/deck.pptx")}, {"newImagePath", Json((dir() / "falta.png").string())}}))
                    .starts_with("falha ao ler arquivo "));
}

}  // namespace
}  // namespace ondrel::app::commands
