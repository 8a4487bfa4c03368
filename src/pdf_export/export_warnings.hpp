// The fidelity warnings of one PDF export: each code at most once, in the order first recorded,
// returned with the bytes of the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::app::pdf_export {

struct FidelityWarning {
    std::string code;
    std::string message;
    std::optional<std::string> location;
    bool operator==(const FidelityWarning&) const = default;
};

using WarningList = std::vector<FidelityWarning>;

void add_warning_once(WarningList& warnings, std::string_view code, std::string_view message,
                      std::optional<std::string> location = std::nullopt);

namespace warning_text {
inline constexpr std::string_view kElementCode = "elemento_nao_renderizado_pdf";
inline constexpr std::string_view kElementMessage =
    "Um ou mais elementos avançados (ex.: caixa de texto, SmartArt) não foram desenhados no PDF.";
inline constexpr std::string_view kImageMissingCode = "imagem_nao_renderizada_pdf";
inline constexpr std::string_view kImageMissingMessage =
    "Uma ou mais imagens não puderam ser carregadas e foram substituídas por um marcador no PDF.";
inline constexpr std::string_view kImageFormatCode = "imagem_formato_nao_suportado_pdf";
inline constexpr std::string_view kImageFormatMessage =
    "Uma ou mais imagens estão em formato não suportado pelo PDF (use PNG ou JPEG) e foram substituídas por um "
    "marcador.";
inline constexpr std::string_view kLogoFormatMessage =
    "O logo/timbrado do cabeçalho está em formato não suportado pelo PDF (use PNG ou JPEG) e não foi desenhado.";
inline constexpr std::string_view kTextOverflowCode = "texto_nao_cabe_na_caixa_pdf";
inline constexpr std::string_view kTextOverflowMessage =
    "Um trecho de texto não cabe na caixa em que precisa ser desenhado nem quebrando linha: a caixa é mais estreita "
    "que um único caractere. O texto foi desenhado assim mesmo e passa da margem, da coluna ou da forma.";
inline constexpr std::string_view kRowDroppedCode = "linha_de_tabela_descartada_pdf";
inline constexpr std::string_view kRowDroppedMessage =
    "Linhas de texto de uma célula não couberam na altura da linha da tabela e foram descartadas do PDF.";
inline constexpr std::string_view kHeaderUnmeasuredCode = "cabecalho_rodape_nao_medido_pdf";
inline constexpr std::string_view kHeaderUnmeasuredMessage =
    "O cabeçalho/rodapé é escrito no PDF sem medição de largura: o trecho que passa da margem está no arquivo, mas "
    "não sai na impressão.";
inline constexpr std::string_view kOutsideWinAnsiCode = "caractere_fora_do_winansi_pdf";
inline constexpr std::string_view kOutsideWinAnsiMessage =
    "Alguns caracteres não existem nas fontes padrão do PDF e foram trocados por '?'. Use o renderer 'engine' para "
    "textos em outros alfabetos.";
}  // namespace warning_text

}  // namespace ondrel::app::pdf_export
