// Every display text of the presentation component's errors, exactly as the user sees it.
#include <gtest/gtest.h>

#include "slides/error.hpp"

namespace ondrel::slides {
namespace {

struct Case {
    SlidesError error;
    std::string expected;
};

TEST(SlidesErrorText, EveryVariant) {
    const PackageEntryError missing_slide{PackageEntryError::Kind::EntryNotFound,
                                          "ppt/slides/slide2.xml", "", 0};
    const Case cases[] = {
        {SlidesError::ReadFile{R"(C:\a\b.png)", "arquivo não encontrado"},
         R"(falha ao ler arquivo "C:\\a\\b.png": arquivo não encontrado)"},
        {PptxReadError{PptxReadError::Zip{missing_slide}},
         R"(falha ao parsear .pptx: falha ao abrir pacote OOXML: entry "ppt/slides/slide2.xml" não encontrada no pacote)"},
        {PptxReadError{PptxReadError::Zip{
             PackageEntryError{PackageEntryError::Kind::Zip, "abrir zip", "invalid Zip archive", 0}}},
         "falha ao parsear .pptx: falha ao abrir pacote OOXML: falha ao ler zip (abrir zip): "
         "invalid Zip archive"},
        {PptxReadError{PptxReadError::Xml{"ppt/slides/slide1.xml", "tag não fechada"}},
         R"(falha ao parsear .pptx: falha ao parsear XML em "ppt/slides/slide1.xml": tag não fechada)"},
        {PptxReadError{PptxReadError::Zip{PackageEntryError{
             PackageEntryError::Kind::EntryTooLarge, "ppt/media/big.bin", "", 1073741824}}},
         R"(falha ao parsear .pptx: falha ao abrir pacote OOXML: entry "ppt/media/big.bin" excede o teto de descompressão (1073741824 bytes) — possível ZIP bomb)"},
        {PptxReadError{PptxReadError::Io{"ppt/media/image1.png", "CRC inválido"}},
         R"(falha ao parsear .pptx: erro de I/O lendo entry "ppt/media/image1.png": CRC inválido)"},
        {PptxReadError{PptxReadError::GroupDepthExceeded{}},
         "falha ao parsear .pptx: Profundidade máxima de grupos excedida (32 níveis). Arquivo "
         "possivelmente malformado."},
        {PptxWriteError{PptxWriteError::Zip{"ppt/slides/slide1.xml", "disco cheio"}},
         R"(falha ao escrever .pptx: falha ao escrever entry zip "ppt/slides/slide1.xml": disco cheio)"},
        {PptxWriteError{PptxWriteError::Io{"ppt/media/x.png", "broken pipe"}},
         R"(falha ao escrever .pptx: falha de I/O ao escrever conteúdo "ppt/media/x.png": broken pipe)"},
        {PptxWriteError{PptxWriteError::ImageWithoutBytes{"0123456789abcdef", "slide 1"}},
         "falha ao escrever .pptx: imagem \"0123456789abcdef\" (\"slide 1\") não tem bytes: "
         "`write_pptx` não resolve imagens. Use `write_pptx_with_resolver` (a forma da produção). "
         "Sem isso o `<p:pic>` sairia FORA do `<p:spTree>` em silêncio e o teste passaria sobre "
         "um slide vazio."},
        {storage::StorageError::invalid_data("linha sem caminho"),
         "storage: dados inválidos: linha sem caminho"},
        {SlidesError::UnsupportedExtension{"deck.key"},
         R"(extensão de arquivo não suportada (esperado .pptx): "deck.key")"},
        {SlidesError::ImageNotCached{"abc", "/tmp/a.pptx"},
         R"(imagem "abc" não está em cache para "/tmp/a.pptx")"},
        {SlidesError::SlideIndexOutOfRange{5, 3}, "slide_idx 5 fora dos limites (total=3)"},
        {SlidesError::LayoutNotFound{"slideLayout9"},
         R"(layout_id "slideLayout9" não encontrado em available_layouts)"},
        {SlidesError::UnsupportedImageExtension{"bmp"},
         R"(extensão de imagem não suportada (esperado png/jpg/jpeg/gif): "bmp")"},
        {SlidesError::ImageDimensions{"/x/y.png", "cabeçalho truncado"},
         R"(falha ao decodificar dimensões da imagem "/x/y.png": cabeçalho truncado)"},
        {ImageValidationError{ImageValidationError::Metadata{"/x.png", "sem permissão"}},
         R"(validação da imagem: falha ao ler metadata do arquivo "/x.png": sem permissão)"},
        {ImageValidationError{ImageValidationError::TooLarge{12000000}},
         "validação da imagem: arquivo excede o tamanho máximo de 10MB (tem 12000000 bytes)"},
        {ImageValidationError{ImageValidationError::NotRasterImage{}},
         "validação da imagem: arquivo não é uma imagem PNG, JPG, GIF ou WebP válida"},
        {ImageValidationError{ImageValidationError::SvgNeedsFallback{}},
         "validação da imagem: SVG não entra como imagem raster: ele precisa do PNG de fallback "
         "(caminho vetorial)"},
        {ImageValidationError{ImageValidationError::UnsupportedFormat{"tiff"}},
         "validação da imagem: formato de imagem \"tiff\" não suportado — use PNG, JPG, GIF, WebP "
         "ou SVG"},
        {ImageValidationError{ImageValidationError::InvalidSvg{}},
         "validação da imagem: o arquivo não é um SVG válido"},
        {ImageValidationError{ImageValidationError::ExternalResource{"http://x/y.png"}},
         "validação da imagem: o SVG referencia um recurso externo (http://x/y.png) — só "
         "referências internas (#id) e data: são aceitas"},
        {ChartEditError{ChartEditError::SeriesIndexOutOfRange{4, 2}},
         "falha de edição de chart: series_idx 4 fora dos limites (total=2)"},
        {ChartEditError{ChartEditError::NoPlotArea{}},
         "falha de edição de chart: chart sem <c:plotArea> — edição de título não suportada"},
        {ChartEditError{ChartEditError::SeriesCountMismatch{3, 1}},
         "falha de edição de chart: series_count_mismatch: esperado 3 séries, recebido 1"},
        {ChartEditError{ChartEditError::CategoryIndexOutOfRange{9, 9}},
         "falha de edição de chart: category_idx 9 fora dos limites (total=9)"},
        {ChartEditError{ChartEditError::InvalidHexColor{"#FF0000"}},
         "falha de edição de chart: hex_color inválido: '#FF0000' — esperado 6 dígitos hex sem "
         "prefixo"},
        // The shared file checks' errors show through alone, with nothing before them.
        {fs::FileRobustnessError{fs::FileRobustnessError::Locked{}},
         "arquivo está aberto em outro programa — feche-o e tente novamente"},
        {fs::FileRobustnessError{fs::FileRobustnessError::TooLarge{120, 100}},
         "arquivo excede o tamanho máximo (120 MB > 100 MB)"},
        {MediaValidationError{MediaValidationError::TooLarge{600000000, 500}},
         "validação da mídia: a mídia passa do limite de 500 MB (tem 600000000 bytes)"},
        {MediaValidationError{MediaValidationError::NotVideoMp4{}},
         "validação da mídia: o arquivo não é um vídeo MP4"},
        {MediaValidationError{MediaValidationError::NotAudio{}},
         "validação da mídia: o arquivo não é um áudio M4A, MP3 ou WAV"},
        {ThemeVariationError{ThemeVariationError::NoSuchTheme{"aurora"}},
         "tema: tema desconhecido: aurora"},
        {ThemeVariationError{ThemeVariationError::NoSuchVariant{"aurora", 7}},
         "tema: o tema aurora não tem a variação 7"},
        {SlidesError::ThemeNotFromSuite{},
         "a apresentação não usa um tema do Ondrel — escolha um tema antes da variação"},
        {SlidesError::Master{"sem template para editar"}, "mestre: sem template para editar"},
        {SlidesError::Arrangement{"forma 4 está girada"}, "arranjo recusado: forma 4 está girada"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.expected);
}

TEST(SlidesErrorText, QuotedRendering) {
    struct QuoteCase {
        std::string_view text;
        std::string expected;
    };
    const QuoteCase cases[] = {
        {"", R"("")"},
        {R"(C:\a\b.png)", R"("C:\\a\\b.png")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {std::string_view("\x01\x1f\x7f\0", 4), R"("\u{1}\u{1f}\u{7f}\u{0}")"},
        {"\xc2\x85", R"("\u{85}")"},  // NEXT LINE, a C1 control
        {"ação é ñ ✓", R"("ação é ñ ✓")"},
    };
    for (const auto& c : cases) EXPECT_EQ(quoted_text(c.text), c.expected) << c.text;
}

TEST(SlidesErrorText, WrappingKeepsTheInnerError) {
    const ChartEditError inner{ChartEditError::NoPlotArea{}};
    const SlidesError wrapped = inner;
    ASSERT_TRUE(std::holds_alternative<SlidesError::ChartEdit>(wrapped.value));
    EXPECT_EQ(std::get<SlidesError::ChartEdit>(wrapped.value).error, inner);
}

}  // namespace
}  // namespace ondrel::slides
