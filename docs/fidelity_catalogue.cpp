// The word-processor component's fidelity warnings: codes, messages and locations exactly as the
// front end shows them.
#include "docs/fidelity_catalogue.hpp"

#include <fmt/format.h>

#include <string>

#include "core/fidelity.hpp"

namespace ondrel::docs::fidelity {
namespace {

void record(std::string_view kind, std::string detail,
            std::optional<std::string_view> location = std::nullopt) {
    record_fidelity_warning(kind, std::move(detail),
                            location ? std::optional<std::string>(*location) : std::nullopt);
}

// The first `max` code points of valid UTF-8 text, followed by "…" when the text is longer.
std::string cut_with_ellipsis(std::string_view text, std::size_t max) {
    std::size_t points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;  // continuation byte
        if (points == max) return std::string(text.substr(0, i)) + "…";
        ++points;
    }
    return std::string(text);
}

}  // namespace

void comment_in_revision_dropped(RevisionKind revision) {
    record("comentario_em_revisao_descartado",
           fmt::format("Um comentário ancorado dentro de um trecho {} (revisão) não é suportado e foi "
                       "descartado ao abrir o documento — ele não estará no arquivo salvo.",
                       revision == RevisionKind::Deletion ? "excluído" : "inserido"));
}

void run_formatting_on_break_lost() {
    record("formatacao_de_run_em_marcador_de_quebra",
           "Uma formatação de caractere (realce, versalete, espaçamento de caractere ou idioma) "
           "estava ancorada numa quebra de linha e não pôde ser regravada; ela não estará no "
           "arquivo salvo.");
}

void image_without_bytes(std::string_view placeholder, std::string_view location) {
    record("imagem_sem_bytes",
           fmt::format("A imagem \"{}\" não pôde ser regravada porque os bytes dela não estavam "
                       "disponíveis; ela foi substituída por um texto no arquivo salvo.",
                       placeholder),
           location);
}

void anchored_image_without_file() {
    record("imagem_ancorada_sem_arquivo",
           "Uma imagem posicionada (flutuante) não pôde ser regravada porque os bytes dela não "
           "estavam disponíveis; ela pode aparecer quebrada ao reabrir o documento.",
           kBodyLocation);
}

void anchored_image_stage_failed() {
    record("imagem_ancorada_sem_arquivo",
           "Não foi possível regravar o arquivo de uma ou mais imagens posicionadas (flutuantes); "
           "elas podem aparecer quebradas ao reabrir o documento.",
           kBodyLocation);
}

void inline_image_without_drawing() {
    record("imagem_em_linha_sem_desenho",
           "Não foi possível regravar uma ou mais imagens em linha com texto alternativo ou recorte.",
           kBodyLocation);
}

void header_variant_not_written() {
    record("cabecalho_variante_nao_gravado",
           "Não foi possível gravar o cabeçalho/rodapé da primeira página ou das páginas pares.",
           kHeaderFooterLocation);
}

void header_footer_media_missing(std::string_view missing) {
    record("media_header_footer_ausente",
           fmt::format("Uma imagem do cabeçalho/rodapé original ({}) não está disponível — o "
                       "cabeçalho/rodapé foi regenerado e pode diferir do arquivo original.",
                       missing),
           kHeaderFooterLocation);
}

void format_change_not_reanchored(std::uint64_t paragraph_index) {
    const std::uint64_t number = paragraph_index + 1;
    record("revisao_formatacao_nao_reancorada",
           fmt::format("Uma marca de revisão de formatação (rPrChange) não pôde ser re-ancorada no "
                       "parágrafo {} e será omitida no arquivo salvo.",
                       number),
           fmt::format("parágrafo {}", number));
}

void comment_anchor_not_confirmed(std::string_view commented_text,
                                  std::optional<std::string_view> author,
                                  std::uint64_t paragraph_index) {
    const std::uint64_t number = paragraph_index + 1;
    record("comentario_ancora_nao_confirmada",
           fmt::format("O trecho comentado (\"{}\") não foi encontrado no documento salvo. O "
                       "comentário de {} foi mantido no parágrafo {} e pode estar destacando outro "
                       "texto.",
                       cut_with_ellipsis(commented_text, 40), author.value_or("autor desconhecido"),
                       number),
           fmt::format("parágrafo {}", number));
}

void raw_xml_dropped(std::uint64_t index, std::uint64_t byte_size) {
    record("raw_xml_descartado",
           fmt::format("Um bloco preservado do documento original (índice {}, {} bytes) não pôde "
                       "ser reinserido no arquivo salvo: o marcador de posição dele não existe no "
                       "documento. Conteúdo desse tipo costuma ser gráfico, SmartArt ou controle "
                       "de conteúdo.",
                       index, byte_size));
}

void preserved_elements_not_editable(std::uint64_t count) {
    record("elemento_preservado_nao_editavel",
           fmt::format("{} elemento(s) não-modelado(s) (SmartArt, equação, objeto incorporado ou "
                       "desenho complexo) foram preservados exatamente como estavam no arquivo "
                       "original, mas não são editáveis no Ondrel.",
                       count),
           kBodyLocation);
}

void font_not_embedded(std::string_view font_name) {
    record("fonte_nao_embutida_licenca",
           fmt::format("A fonte \"{}\" não foi embutida no arquivo: a licença dela não permite. "
                       "Quem abrir o documento sem essa fonte verá uma substituta.",
                       font_name),
           font_name);
}

void nested_content_skipped(std::uint64_t count, std::uint64_t limit) {
    record("conteudo_aninhado_descartado",
           fmt::format("{} tabela(s) ou controle(s) de conteúdo aninhados além de {} níveis não "
                       "puderam ser lidos e foram descartados ao abrir o documento — eles não "
                       "estarão no arquivo salvo.",
                       count, limit));
}

}  // namespace ondrel::docs::fidelity
