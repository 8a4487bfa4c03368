#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zip/archive.hpp"
#include "docs/api/builtin_templates.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/template_package.hpp"

namespace ondrel::docs::api {
namespace builtin_templates_test {

std::string first_text(const Document& document) {
    for (const Block& block : document.blocks) {
        if (const auto* h = std::get_if<Heading>(&block.value)) return h->runs.empty() ? "" : h->runs[0].text;
        if (const auto* p = std::get_if<Paragraph>(&block.value)) return p->runs.empty() ? "" : p->runs[0].text;
    }
    return {};
}

TEST(BuiltinTemplates, EachTemplateBuildsWritesAndOpens) {
    struct Case {
        BuiltinTemplate which;
        std::size_t blocks;
        PageMargins margins;
        std::string first;
    };
    const std::vector<Case> cases = {
        {BuiltinTemplate::Carta, 21, {1417, 1417, 1417, 1417, 709, 709, 0}, "[Cidade], [dia] de [mês] de [ano]"},
        {BuiltinTemplate::Curriculo, 13, {1134, 1134, 1134, 1134, 709, 709, 0}, "[Seu Nome Completo]"},
        {BuiltinTemplate::Relatorio, 11, {1417, 1417, 1417, 1417, 709, 709, 0}, "[Título do relatório]"},
        {BuiltinTemplate::Abnt, 29, {1701, 1134, 1134, 1701, 709, 709, 0}, "[NOME DA INSTITUIÇÃO]"},
    };
    for (const Case& c : cases) {
        const std::string id(builtin_template_id(c.which));
        const Document document = builtin_template_document(c.which);
        EXPECT_EQ(document.blocks.size(), c.blocks) << id;
        EXPECT_EQ(document.columns, 0u) << id;
        ASSERT_EQ(document.sections.size(), 1u) << id;
        EXPECT_EQ(document.sections[0].properties.margins, c.margins) << id;
        EXPECT_EQ(document.sections[0].properties.page_size, (PageSize{11906, 16838})) << id;
        EXPECT_EQ(document.sections[0].properties.columns, 1u) << id;

        auto package = write_builtin_template(c.which);
        ASSERT_TRUE(package.has_value()) << id;
        EXPECT_EQ(detect_main_part_kind(*package).value_or(false), true) << id;

        caches::clear_document_caches();
        auto opened = open_builtin_template(id);
        ASSERT_TRUE(opened.has_value()) << id << ": " << opened.error().message();
        EXPECT_EQ(first_text(*opened), c.first) << id;
        EXPECT_TRUE(caches::lookup_preserved("ondrel-modelo://" + id + ".dotx").has_value()) << id;
    }
    caches::clear_document_caches();
    for (std::string_view unknown : {"", "docs-Carta", "docs-outro"}) {
        auto opened = open_builtin_template(unknown);
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error().message(), "modelo desconhecido: " + std::string(unknown));
    }
}

TEST(BuiltinTemplates, ContentDetails) {
    // Only the letter's date line is right-aligned; the résumé's job lines bold the title only;
    // the paper's contents entries carry no anchors and its bodies have 18-point line spacing.
    std::size_t right_aligned = 0;
    for (BuiltinTemplate which : {BuiltinTemplate::Carta, BuiltinTemplate::Curriculo, BuiltinTemplate::Relatorio, BuiltinTemplate::Abnt}) {
        for (const Block& block : builtin_template_document(which).blocks) {
            const auto* p = std::get_if<Paragraph>(&block.value);
            if (p != nullptr && p->alignment == ParagraphAlignment::Right) ++right_aligned;
        }
    }
    EXPECT_EQ(right_aligned, 1u);
    const auto resume = builtin_template_document(BuiltinTemplate::Curriculo);
    const auto& job = std::get<Paragraph>(resume.blocks[5].value);
    ASSERT_EQ(job.runs.size(), 2u);
    EXPECT_TRUE(job.runs[0].bold);
    EXPECT_FALSE(job.runs[1].bold);
    EXPECT_TRUE(job.runs[1].text.starts_with(" — "));
    const auto& bullets = std::get<List>(resume.blocks[6].value);
    EXPECT_EQ(bullets.kind, ListKind::Bullet);
    EXPECT_EQ(bullets.num_id, std::nullopt);
    EXPECT_EQ(bullets.items.size(), 2u);
    const auto paper = builtin_template_document(BuiltinTemplate::Abnt);
    const auto& toc = std::get<TableOfContents>(paper.blocks[15].value);
    ASSERT_EQ(toc.entries.size(), 6u);
    for (const TocEntry& entry : toc.entries) EXPECT_TRUE(entry.anchor.empty());
    EXPECT_EQ(toc.entries[2].level, 2);
    EXPECT_EQ(std::get<Paragraph>(paper.blocks[28].value).line_spacing_twips, 360u);
}

}  // namespace builtin_templates_test
}  // namespace ondrel::docs::api
