#pragma once
// What a Markdown or plain-text save would lose: each kind of content the target cannot hold,
// reported once, in a fixed order, so the front end can warn before the save.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docs/model/document.hpp"
#include "serde/fwd.hpp"

namespace ondrel::docs::convert {

// Declaration order is the order of the report.
enum class MarkdownLoss : std::uint8_t {
    CorFonteTamanhoRealce, Sublinhado, SobrescritoSubscrito, Alinhamento, RecuoEspacamento,
    CabecalhoRodape, Notas, Comentarios, Revisoes, SecoesPagina, Sumario, CelulaMesclada,
    ImagemFlutuante, QuebraDePagina, FormasEquacoesXml,
};

const serde::Codec& serde_codec(const MarkdownLoss*);
std::string_view markdown_loss_name(MarkdownLoss loss);

struct PlainTextLosses {
    // Formatting that Markdown keeps and plain text drops; reported before everything else.
    bool markdown_formatting = false;
    std::vector<MarkdownLoss> losses;
};

inline constexpr std::string_view kMarkdownFormattingLoss = "formatacao_markdown";

std::vector<MarkdownLoss> collect_markdown_losses(const Document& document);
PlainTextLosses collect_plaintext_losses(const Document& document);
// The names the front end receives, "formatacao_markdown" first when it applies.
std::vector<std::string> plain_text_loss_names(const PlainTextLosses& losses);
std::vector<std::string> markdown_loss_names(const std::vector<MarkdownLoss>& losses);
// The names for a target: "plaintext" (exactly) gives the plain-text report, anything else Markdown's.
std::vector<std::string> loss_names_for(const Document& document, std::string_view alvo);

bool is_monospace_font(std::string_view family);

}  // namespace ondrel::docs::convert
