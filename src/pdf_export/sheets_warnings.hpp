// Codes and messages of the warnings only the workbook export records; the ones it shares with the
// document renderer stay in export_warnings.hpp.
#pragma once

#include <string_view>

namespace ondrel::app::pdf_export::sheet_warning {

inline constexpr std::string_view kFontReducedCode = "fonte_reduzida_pdf";
inline constexpr std::string_view kFontReducedMessage =
    "A fonte de alguma célula foi reduzida automaticamente para o texto caber na largura da coluna do PDF (o conteúdo "
    "está inteiro, em corpo menor que o do documento).";
inline constexpr std::string_view kColumnsClippedCode = "colunas_clipadas_pdf";
inline constexpr std::string_view kColumnsClippedMessage =
    "Algumas colunas não couberam na largura da página e foram cortadas no PDF (ajuste a orientação ou as larguras).";
inline constexpr std::string_view kTextCutCode = "texto_truncado_pdf";
inline constexpr std::string_view kTextCutMessage =
    "Algum conteúdo de célula não coube e foi cortado no PDF (alargue a coluna ou reduza a fonte).";
inline constexpr std::string_view kChartSkippedCode = "grafico_nao_renderizado_pdf";
inline constexpr std::string_view kChartSkippedMessage =
    "Um gráfico deste tipo não foi desenhado no PDF (os demais gráficos e as células foram exportados).";
inline constexpr std::string_view kTooManyPagesCode = "paginas_demais_pdf";
inline constexpr std::string_view kTooManyPagesMessage =
    "A planilha gerou páginas demais; o PDF foi cortado em 10.000 páginas.";

}  // namespace ondrel::app::pdf_export::sheet_warning
