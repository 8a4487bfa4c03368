#include "render/display_list.hpp"

#include <algorithm>

namespace ondrel::render {

const char* pdf_note_code(PdfNote note) {
    static constexpr const char* codes[] = {
        "texto-sai-como-contorno-nao-selecionavel",
        "contorno-de-glifo-ausente-glifo-nao-pintado",
        "path-svg-nao-reconhecido-forma-nao-pintada",
        "gradiente-chapado-no-primeiro-stop",
        "preenchimento-por-referencia-nao-pintado",
        "efeito-nao-pintado",
        "imagem-sem-bytes-nao-pintada",
        "estilo-de-texto-nao-resolvido-op-nao-pintada",
        "texto-de-celula-aproximado-por-fonte-base-14",
        "caractere-fora-do-winansi-substituido",
        "pilha-grafica-desbalanceada-fechada-a-forca",
        "clip-e-transform-intercalados-sem-aninhar",
        "layer-sem-caixa-de-pagina-utilizavel",
        "documento-sem-pagina-saiu-em-branco",
        "imagem-embutida-sem-compressao-arquivo-maior",
    };
    const auto i = static_cast<std::size_t>(note);
    return i < std::size(codes) ? codes[i] : "";
}

void PdfNotes::add(PdfNote note) {
    if (!contains(note)) list_.push_back(note);
}

bool PdfNotes::contains(PdfNote note) const {
    return std::find(list_.begin(), list_.end(), note) != list_.end();
}

}  // namespace ondrel::render
