// The save pipeline's stages over whole documents, the save entry and autosave.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <unistd.h>

#include "core/fs/file_robustness.hpp"
#include "core/zip/archive.hpp"
#include "docs/api/save_docx.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/package/save_stage.hpp"
#include "docs/package/zip_patch.hpp"
#include "package_lint.hpp"
#include "sample_documents.hpp"
#include "storage/recent_documents.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::docs::api {
namespace {

using docs::testing::text_paragraph;

std::string entry_of(std::string_view package, std::string_view name) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return "<no zip>";
    auto bytes = read_docx_entry(*archive, name);
    return bytes ? *bytes : "<absent>";
}

Document plain_document() {
    Document document;
    document.blocks = {text_paragraph("Olá"), text_paragraph("mundo")};
    return document;
}

std::filesystem::path scratch(std::string_view name) {
    const auto dir = std::filesystem::temp_directory_path() / ("ondrel_docxsave_" + std::string(name));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WriteDocx, PlainDocumentRunsEveryStageInOrderAndTheIdleOnesChangeNothing) {
    open_save_stage_table(true);
    auto package = write_docx(plain_document(), std::nullopt, nullptr);
    const auto marks = close_save_stage_table();
    ASSERT_TRUE(package) << package.error().message();
    ASSERT_EQ(marks.size(), kSaveStageLabels.size());
    for (std::size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i].label, kSaveStageLabels[i]);
    const std::set<std::string_view> idle = {"02 image_anchor (wrap)", "03 fields (fldSimple)", "04 forms (SDT)",
                                             "05 charts", "06 markers RawXml", "07 merge_preserved",
                                             "07b markers RawXml (cabeçalho/rodapé)", "09 settings merge",
                                             "13 comments", "14 footnotes", "15 endnotes", "16 page_fields",
                                             "17 drop_cap", "18 borders_shading", "19 rpr_extras", "20 tab_stops",
                                             "21 format_changes", "21b revision_ids", "29 ppr_sequence (BUG-342)"};
    for (std::size_t i = 1; i < marks.size(); ++i) {
        if (idle.contains(marks[i].label)) {
            EXPECT_EQ(marks[i].package, marks[i - 1].package) << marks[i].label;
        }
    }
    EXPECT_EQ(marks.back().package, *package);
    EXPECT_EQ(docs::testing::lint_package(*package), std::vector<std::string>{});
}

TEST(WriteDocx, EveryBlockKindComesBackInPlace) {
    const Document document = docs::testing::every_block_kind_document("docx_pipeline_pixel", "png bytes");
    auto package = write_docx(document, std::nullopt, nullptr);
    ASSERT_TRUE(package) << package.error().message();
    EXPECT_EQ(docs::testing::lint_package(*package), std::vector<std::string>{});
    const std::string body = entry_of(*package, "word/document.xml");
    EXPECT_EQ(body.find("RawXmlMarker"), std::string::npos);
    for (const std::string_view piece :
         {std::string_view("Controle de conteúdo"), std::string_view("Bloco na célula"), std::string_view("TOC \\o"),
          std::string_view("\\c &quot;Figura&quot;"), std::string_view(R"(behindDoc="1")"),
          std::string_view("<wp:wrapNone/>")}) {
        EXPECT_NE(body.find(piece), std::string::npos) << piece;
    }
    // The reference lands in the cited paragraph, although a picture paragraph comes first.
    const auto cited = body.find("Parágrafo com nota");
    ASSERT_NE(cited, std::string::npos);
    const auto reference = body.find(R"(<w:footnoteReference w:id="1"/>)");
    EXPECT_GT(reference, cited);
    EXPECT_LT(reference, body.find("</w:p>", cited));
    EXPECT_NE(entry_of(*package, "word/footnotes.xml").find("Texto da nota"), std::string::npos);
    // The break keeps the first section portrait; the body's own section is the landscape one.
    const auto break_at = body.find("<w:p><w:pPr><w:sectPr>");
    ASSERT_NE(break_at, std::string::npos);
    EXPECT_EQ(body.find("landscape"), body.rfind("landscape"));
    EXPECT_GT(body.find(R"(w:orient="landscape")"), body.find("Seção paisagem"));
}

TEST(WriteDocx, SavesOnSeveralThreadsKeepTheirOwnContent) {
    std::vector<std::string> packages(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < packages.size(); ++t) {
        threads.emplace_back([&packages, t] {
            Document document;
            for (int i = 0; i < 200; ++i) {
                Paragraph p{.runs = {docs::Run{.text = "fio " + std::to_string(t)},
                                     docs::Run{.text = "l", .href = "https://" + std::to_string(t) + ".example"},
                                     docs::Run{.text = "m", .href = "https://m.example"}}};
                document.blocks.push_back(Block{p});
            }
            document.blocks.push_back(Block{RawXml{.content = "<w:p><w:r><w:t>bruto " + std::to_string(t) + "</w:t></w:r></w:p>"}});
            packages[t] = write_docx(document, std::nullopt, nullptr).value_or("");
        });
    }
    for (auto& thread : threads) thread.join();
    for (std::size_t t = 0; t < packages.size(); ++t) {
        const std::string body = entry_of(packages[t], "word/document.xml");
        EXPECT_NE(body.find("bruto " + std::to_string(t)), std::string::npos);
        for (std::size_t other = 0; other < packages.size(); ++other) {
            if (other != t) {
                EXPECT_EQ(body.find("fio " + std::to_string(other)), std::string::npos);
            }
        }
        EXPECT_EQ(docs::testing::lint_package(packages[t]), std::vector<std::string>{});
    }
}

TEST(WriteDocx, BaseFixupOnlyWhenTheModelNeedsIt) {
    const auto linked = [](std::size_t links) {
        Document document;
        Paragraph paragraph;
        for (std::size_t i = 0; i < links; ++i) paragraph.runs.push_back(docs::Run{.text = "l", .href = "https://x.example"});
        document.blocks = {Block{paragraph}};
        return document;
    };
    Document noted = plain_document();
    std::get<Paragraph>(noted.blocks[0].value).runs.push_back(docs::Run{.footnote_ref = 2});
    Document revised = plain_document();
    std::get<Paragraph>(revised.blocks[0].value).runs[0].revision = Revision{};
    const struct {
        std::string_view what;
        Document document;
        bool fixup;
    } cases[] = {
        {"plain", plain_document(), false}, {"one external link", linked(1), false},
        {"two external links", linked(2), true}, {"note reference", noted, true}, {"tracked change", revised, true},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::base_needs_fixup(c.document), c.fixup) << c.what;
}

TEST(WriteDocx, FailedStageKeepsThePackageItHad) {
    std::string package = "previous";
    EXPECT_FALSE(detail::apply_stage_outcome(package, detail::StageOutcome::failed("zip quebrado"), "falha"));
    EXPECT_EQ(package, "previous");
    EXPECT_FALSE(detail::apply_stage_outcome(package, detail::StageOutcome::not_applied(), "falha"));
    EXPECT_EQ(package, "previous");
    EXPECT_TRUE(detail::apply_stage_outcome(package, detail::StageOutcome::replaced("new"), "falha"));
    EXPECT_EQ(package, "new");
}

TEST(SaveDocx, TargetsRefusedBeforeAnythingIsWritten) {
    const auto dir = scratch("targets");
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"Doc.doc", "não é possível salvar em .doc (formato binário legado da suíte de referência 97-2003, sem "
                    "suporte de escrita neste app); use \"Salvar como\" e escolha .docx"},
        {"Doc.xlsm", "extensão de arquivo não suportada (esperado .docx): xlsx"},
        {"Doc.pptx", "extensão de arquivo não suportada (esperado .docx): pptx"},
        {"Doc.dotx", "extensão de arquivo não suportada (esperado .docx): dotx"},
        {"Doc", "extensão de arquivo não suportada (esperado .docx): "},
    };
    for (const auto& c : cases) {
        auto saved = save_docx(dir / c.name, std::nullopt, plain_document(), nullptr, std::nullopt);
        ASSERT_FALSE(saved) << c.name;
        EXPECT_EQ(saved.error().message(), c.message);
        EXPECT_FALSE(std::filesystem::exists(dir / c.name));
    }
    auto docm = save_docx(dir / "Doc.DOCM", std::nullopt, plain_document(), nullptr, std::nullopt);
    ASSERT_TRUE(docm) << docm.error().message();
    EXPECT_EQ(docs::testing::lint_package(read_file(dir / "Doc.DOCM")), std::vector<std::string>{});
}

TEST(SaveDocx, WarningsOfTheOpenComeFirstOnEverySave) {
    caches::clear_document_caches();
    const auto dir = scratch("warnings");
    const auto source = dir / "aberto.docx";
    const FidelityWarning opened{"fonte_substituida", "fonte trocada", std::string("Fonte X")};
    caches::store_open_warnings(source, true, {opened});
    Document document = plain_document();
    document.blocks.push_back(Block{RawXml{.content = "<w:p/>", .kind = RawXmlKind::SmartArt}});
    document.blocks.push_back(Block{RawXml{.content = "__ONDREL_CHART__{}", .kind = RawXmlKind::Chart}});
    for (int round = 0; round < 2; ++round) {
        auto warnings = save_docx(source, source, document, nullptr, std::nullopt);
        ASSERT_TRUE(warnings) << warnings.error().message();
        ASSERT_EQ(warnings->size(), 2U);
        EXPECT_EQ((*warnings)[0], opened);
        EXPECT_EQ((*warnings)[1].kind, "elemento_preservado_nao_editavel");
        EXPECT_TRUE((*warnings)[1].detail.starts_with("1 elemento(s)"));
    }
    auto without_preserved = save_docx(dir / "novo.docx", std::nullopt, plain_document(), nullptr, std::nullopt);
    ASSERT_TRUE(without_preserved);
    EXPECT_TRUE(without_preserved->empty());
}

TEST(SaveDocx, SaveUnderANewNameCarriesTheCachesOnlyAfterWriting) {
    caches::clear_document_caches();
    const auto dir = scratch("move");
    const auto source = dir / "a.docx";
    caches::insert_preserved(caches::document_key(source), {{"word/vbaData.xml", "v"}}, "sha");
    const auto blocked = dir / "pasta";
    std::filesystem::create_directories(blocked / "dentro");
    auto failed = save_docx(blocked, source, plain_document(), nullptr, std::nullopt);
    // A folder in the target's place cannot be replaced: the save fails and changes nothing.
    ASSERT_FALSE(failed);
    auto refused = save_docx(dir / "pasta.docx" / "x.docx", source, plain_document(), nullptr, std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(std::holds_alternative<DocsError::Robustness>(refused.error().value()));
    EXPECT_FALSE(caches::lookup_preserved(caches::document_key(dir / "pasta.docx" / "x.docx")));

    const auto target = dir / "b.docx";
    std::ofstream(target) << "old";
    auto saved = save_docx(target, source, plain_document(), nullptr, std::nullopt);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(caches::lookup_preserved(caches::document_key(target)),
              caches::lookup_preserved(caches::document_key(source)));
    EXPECT_EQ(docs::testing::lint_package(read_file(target)), std::vector<std::string>{});
}

TEST(SaveDocx, LockedFolderAnswersTheRobustnessTextAndKeepsTheOldFile) {
    // Root writes through folder permissions; sysfs refuses new files to everyone.
    const bool root = geteuid() == 0;
    const auto dir = root ? std::filesystem::path("/sys") : scratch("locked");
    const auto target = dir / "ondrel_docxsave_bloqueado.docx";
    if (!root) {
        std::ofstream(target) << "old";
        std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    auto saved = save_docx(target, std::nullopt, plain_document(), nullptr, std::nullopt);
    if (!root) {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        EXPECT_EQ(read_file(target), "old");
    }
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message(), fs::FileRobustnessError(fs::FileRobustnessError::Locked{}).message());
}

TEST(SaveDocx, OnlyAWrittenFileJoinsTheRecentDocuments) {
    auto db = storage::testing::migrated_database();
    const auto dir = scratch("recent");
    ASSERT_FALSE(save_docx(dir / "falta" / "x.docx", std::nullopt, plain_document(), &db, std::nullopt));
    ASSERT_TRUE(save_docx(dir / "feito.docx", std::nullopt, plain_document(), &db, std::nullopt));
    const auto recent = storage::list_recent_documents(db, 10);
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->size(), 1U);
    EXPECT_EQ((*recent)[0].caminho, (dir / "feito.docx").string());
    EXPECT_EQ((*recent)[0].tipo, "docx");
}

TEST(Autosave, SerialisesThroughThePipelineWithoutWriting) {
    caches::clear_document_caches();
    for (const std::optional<std::string_view> source : {std::optional<std::string_view>(),
                                                         std::optional<std::string_view>("/tmp/origem.docx")}) {
        auto bytes = serialize_docx_for_autosave(plain_document(), source, nullptr);
        ASSERT_TRUE(bytes) << bytes.error().message();
        EXPECT_NE(entry_of(*bytes, "word/document.xml").find("mundo"), std::string::npos);
        EXPECT_EQ(docs::testing::lint_package(*bytes), std::vector<std::string>{});
    }
    EXPECT_EQ(caches::preserved_cache_size(), 0U);
}

}  // namespace
}  // namespace ondrel::docs::api
