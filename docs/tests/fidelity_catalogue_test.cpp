#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/fidelity.hpp"
#include "docs/fidelity_catalogue.hpp"

namespace ondrel::docs {
namespace {

struct CatalogueCase {
    std::function<void()> record;
    FidelityWarning expected;
};

TEST(DocsFidelityCatalogue, RecordsTheExactTexts) {
    namespace f = fidelity;
    const std::string body = "corpo do documento";
    const std::string header = "cabeçalho/rodapé";
    const std::vector<CatalogueCase> cases = {
        {[] { f::comment_in_revision_dropped(f::RevisionKind::Deletion); },
         {"comentario_em_revisao_descartado",
          "Um comentário ancorado dentro de um trecho excluído (revisão) não é suportado e foi "
          "descartado ao abrir o documento — ele não estará no arquivo salvo.",
          std::nullopt}},
        {[] { f::comment_in_revision_dropped(f::RevisionKind::Insertion); },
         {"comentario_em_revisao_descartado",
          "Um comentário ancorado dentro de um trecho inserido (revisão) não é suportado e foi "
          "descartado ao abrir o documento — ele não estará no arquivo salvo.",
          std::nullopt}},
        {[] { f::run_formatting_on_break_lost(); },
         {"formatacao_de_run_em_marcador_de_quebra",
          "Uma formatação de caractere (realce, versalete, espaçamento de caractere ou idioma) "
          "estava ancorada numa quebra de linha e não pôde ser regravada; ela não estará no "
          "arquivo salvo.",
          std::nullopt}},
        {[] { f::image_without_bytes("Logo", f::kInlineImageLocation); },
         {"imagem_sem_bytes",
          "A imagem \"Logo\" não pôde ser regravada porque os bytes dela não estavam disponíveis; "
          "ela foi substituída por um texto no arquivo salvo.",
          "imagem em linha"}},
        {[] { f::anchored_image_without_file(); },
         {"imagem_ancorada_sem_arquivo",
          "Uma imagem posicionada (flutuante) não pôde ser regravada porque os bytes dela não "
          "estavam disponíveis; ela pode aparecer quebrada ao reabrir o documento.",
          body}},
        {[] { f::anchored_image_stage_failed(); },
         {"imagem_ancorada_sem_arquivo",
          "Não foi possível regravar o arquivo de uma ou mais imagens posicionadas (flutuantes); "
          "elas podem aparecer quebradas ao reabrir o documento.",
          body}},
        {[] { f::inline_image_without_drawing(); },
         {"imagem_em_linha_sem_desenho",
          "Não foi possível regravar uma ou mais imagens em linha com texto alternativo ou recorte.",
          body}},
        {[] { f::header_variant_not_written(); },
         {"cabecalho_variante_nao_gravado",
          "Não foi possível gravar o cabeçalho/rodapé da primeira página ou das páginas pares.",
          header}},
        {[] { f::header_footer_media_missing("word/media/image3.png"); },
         {"media_header_footer_ausente",
          "Uma imagem do cabeçalho/rodapé original (word/media/image3.png) não está disponível — o "
          "cabeçalho/rodapé foi regenerado e pode diferir do arquivo original.",
          header}},
        {[] { f::format_change_not_reanchored(0); },
         {"revisao_formatacao_nao_reancorada",
          "Uma marca de revisão de formatação (rPrChange) não pôde ser re-ancorada no parágrafo 1 "
          "e será omitida no arquivo salvo.",
          "parágrafo 1"}},
        {[] { f::comment_anchor_not_confirmed("curto", "Ana", 4); },
         {"comentario_ancora_nao_confirmada",
          "O trecho comentado (\"curto\") não foi encontrado no documento salvo. O comentário de "
          "Ana foi mantido no parágrafo 5 e pode estar destacando outro texto.",
          "parágrafo 5"}},
        // Forty characters (not bytes) are kept, then the ellipsis; no author gives the
        // placeholder name.
        {[] {
             f::comment_anchor_not_confirmed("ção-ção-ção-ção-ção-ção-ção-ção-ção-ção-ção", std::nullopt, 9);
         },
         {"comentario_ancora_nao_confirmada",
          "O trecho comentado (\"ção-ção-ção-ção-ção-ção-ção-ção-ção-ção-…\") não foi encontrado no "
          "documento salvo. O comentário de autor desconhecido foi mantido no parágrafo 10 e pode "
          "estar destacando outro texto.",
          "parágrafo 10"}},
        {[] { f::comment_anchor_not_confirmed("1234567890123456789012345678901234567890", "B", 0); },
         {"comentario_ancora_nao_confirmada",
          "O trecho comentado (\"1234567890123456789012345678901234567890\") não foi encontrado no "
          "documento salvo. O comentário de B foi mantido no parágrafo 1 e pode estar destacando "
          "outro texto.",
          "parágrafo 1"}},
        {[] { f::raw_xml_dropped(3, 1200); },
         {"raw_xml_descartado",
          "Um bloco preservado do documento original (índice 3, 1200 bytes) não pôde ser "
          "reinserido no arquivo salvo: o marcador de posição dele não existe no documento. "
          "Conteúdo desse tipo costuma ser gráfico, SmartArt ou controle de conteúdo.",
          std::nullopt}},
        {[] { f::preserved_elements_not_editable(2); },
         {"elemento_preservado_nao_editavel",
          "2 elemento(s) não-modelado(s) (SmartArt, equação, objeto incorporado ou desenho "
          "complexo) foram preservados exatamente como estavam no arquivo original, mas não são "
          "editáveis no Ondrel.",
          body}},
        {[] { f::font_not_embedded("Fonte Paga"); },
         {"fonte_nao_embutida_licenca",
          "A fonte \"Fonte Paga\" não foi embutida no arquivo: a licença dela não permite. Quem "
          "abrir o documento sem essa fonte verá uma substituta.",
          "Fonte Paga"}},
    };
    for (const auto& c : cases) {
        FidelityScope scope;
        c.record();
        c.record();  // no deduplication: recorded twice, listed twice
        const auto report = scope.take_fidelity_report();
        ASSERT_EQ(report.size(), 2u);
        EXPECT_EQ(report[0], c.expected);
        EXPECT_EQ(report[1], c.expected);
    }
}

}  // namespace
}  // namespace ondrel::docs
