// Display texts of the presentation component's errors.
#include "slides/error.hpp"

#include <fmt/format.h>

namespace ondrel::slides {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

// Decodes the code point starting at text[i] when it is a well-formed two-byte sequence; the
// only multi-byte code points that need escaping are the C1 controls U+0080 to U+009F.
bool is_c1_control_at(std::string_view text, std::size_t i) {
    return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xC2 &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

}  // namespace

std::string quoted_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            out += fmt::format("\\u{{{:x}}}", c);
        } else if (is_c1_control_at(text, i)) {
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
    return out;
}

std::string PptxReadError::message() const {
    return std::visit(
        Overloaded{
            [](const Zip& e) { return "falha ao abrir pacote OOXML: " + e.error.message(); },
            [](const Xml& e) {
                return fmt::format("falha ao parsear XML em {}: {}", quoted_text(e.part), e.message);
            },
            [](const Io& e) {
                return fmt::format("erro de I/O lendo entry {}: {}", quoted_text(e.entry), e.message);
            },
            [](const GroupDepthExceeded&) {
                return fmt::format(
                    "Profundidade máxima de grupos excedida ({} níveis). Arquivo possivelmente "
                    "malformado.",
                    max_group_depth);
            },
        },
        value);
}

std::string PptxWriteError::message() const {
    return std::visit(
        Overloaded{
            [](const Zip& e) {
                return fmt::format("falha ao escrever entry zip {}: {}", quoted_text(e.entry), e.message);
            },
            [](const Io& e) {
                return fmt::format("falha de I/O ao escrever conteúdo {}: {}", quoted_text(e.entry),
                                   e.message);
            },
            [](const ImageWithoutBytes& e) {
                return fmt::format(
                    "imagem {} ({}) não tem bytes: `write_pptx` não resolve imagens. Use "
                    "`write_pptx_with_resolver` (a forma da produção). Sem isso o `<p:pic>` sairia "
                    "FORA do `<p:spTree>` em silêncio e o teste passaria sobre um slide vazio.",
                    quoted_text(e.image_id), quoted_text(e.detail));
            },
        },
        value);
}

std::string ImageValidationError::message() const {
    return std::visit(
        Overloaded{
            [](const Metadata& e) {
                return fmt::format("falha ao ler metadata do arquivo {}: {}", quoted_text(e.path),
                                   e.reason);
            },
            [](const TooLarge& e) {
                return fmt::format("arquivo excede o tamanho máximo de 10MB (tem {} bytes)",
                                   e.size_bytes);
            },
            [](const NotRasterImage&) {
                return std::string("arquivo não é uma imagem PNG, JPG, GIF ou WebP válida");
            },
            [](const SvgNeedsFallback&) {
                return std::string(
                    "SVG não entra como imagem raster: ele precisa do PNG de fallback (caminho "
                    "vetorial)");
            },
            [](const UnsupportedFormat& e) {
                return fmt::format("formato de imagem {} não suportado — use PNG, JPG, GIF, WebP ou SVG",
                                   quoted_text(e.format));
            },
            [](const InvalidSvg&) { return std::string("o arquivo não é um SVG válido"); },
            [](const ExternalResource& e) {
                return fmt::format(
                    "o SVG referencia um recurso externo ({}) — só referências internas (#id) e "
                    "data: são aceitas",
                    e.reference);
            },
        },
        value);
}

std::string MediaValidationError::message() const {
    return std::visit(
        Overloaded{
            [](const TooLarge& e) {
                return fmt::format("a mídia passa do limite de {} MB (tem {} bytes)", e.max_mb,
                                   e.size_bytes);
            },
            [](const NotVideoMp4&) { return std::string("o arquivo não é um vídeo MP4"); },
            [](const NotAudio&) { return std::string("o arquivo não é um áudio M4A, MP3 ou WAV"); },
        },
        value);
}

std::string ChartEditError::message() const {
    return std::visit(
        Overloaded{
            [](const SeriesIndexOutOfRange& e) {
                return fmt::format("series_idx {} fora dos limites (total={})", e.series_idx,
                                   e.total);
            },
            [](const NoPlotArea&) {
                return std::string("chart sem <c:plotArea> — edição de título não suportada");
            },
            [](const SeriesCountMismatch& e) {
                return fmt::format("series_count_mismatch: esperado {} séries, recebido {}",
                                   e.expected, e.got);
            },
            [](const CategoryIndexOutOfRange& e) {
                return fmt::format("category_idx {} fora dos limites (total={})", e.category_idx,
                                   e.total);
            },
            [](const InvalidHexColor& e) {
                return fmt::format("hex_color inválido: '{}' — esperado 6 dígitos hex sem prefixo",
                                   e.text);
            },
        },
        value);
}

std::string ThemeVariationError::message() const {
    return std::visit(
        Overloaded{
            [](const NoSuchTheme& e) { return fmt::format("tema desconhecido: {}", e.theme_id); },
            [](const NoSuchVariant& e) {
                return fmt::format("o tema {} não tem a variação {}", e.theme, e.variant);
            },
        },
        value);
}

std::string SlidesError::message() const {
    return std::visit(
        Overloaded{
            [](const ReadFile& e) {
                return fmt::format("falha ao ler arquivo {}: {}", quoted_text(e.path), e.source);
            },
            [](const Parse& e) { return "falha ao parsear .pptx: " + e.error.message(); },
            [](const Write& e) { return "falha ao escrever .pptx: " + e.error.message(); },
            [](const Storage& e) { return "storage: " + e.error.message(); },
            [](const UnsupportedExtension& e) {
                return "extensão de arquivo não suportada (esperado .pptx): " + quoted_text(e.path);
            },
            [](const ImageNotCached& e) {
                return fmt::format("imagem {} não está em cache para {}", quoted_text(e.image_id),
                                   quoted_text(e.path));
            },
            [](const SlideIndexOutOfRange& e) {
                return fmt::format("slide_idx {} fora dos limites (total={})", e.slide_idx, e.total);
            },
            [](const LayoutNotFound& e) {
                return fmt::format("layout_id {} não encontrado em available_layouts",
                                   quoted_text(e.layout_id));
            },
            [](const UnsupportedImageExtension& e) {
                return "extensão de imagem não suportada (esperado png/jpg/jpeg/gif): " +
                       quoted_text(e.extension);
            },
            [](const ImageDimensions& e) {
                return fmt::format("falha ao decodificar dimensões da imagem {}: {}", quoted_text(e.path),
                                   e.reason);
            },
            [](const ImageValidation& e) { return "validação da imagem: " + e.error.message(); },
            [](const ChartEdit& e) { return "falha de edição de chart: " + e.error.message(); },
            [](const Robustness& e) { return e.error.message(); },
            [](const MediaValidation& e) { return "validação da mídia: " + e.error.message(); },
            [](const ThemeVariation& e) { return "tema: " + e.error.message(); },
            [](const ThemeNotFromSuite&) {
                return std::string(
                    "a apresentação não usa um tema do Ondrel — escolha um tema antes da variação");
            },
            [](const Master& e) { return "mestre: " + e.reason; },
            [](const Arrangement& e) { return "arranjo recusado: " + e.reason; },
        },
        value);
}

}  // namespace ondrel::slides
