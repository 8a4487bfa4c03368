#include "docs/api/builtin_templates.hpp"

#include <array>
#include <utility>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/template_package.hpp"

namespace ondrel::docs::api {
namespace {

constexpr std::array<std::string_view, 4> kIds = {"docs-carta", "docs-curriculo", "docs-relatorio", "docs-abnt"};

Run plain(std::string text) { return Run{.text = std::move(text)}; }
Run bold(std::string text) { return Run{.text = std::move(text), .bold = true}; }

Block paragraph_of(std::vector<Run> runs, std::optional<ParagraphAlignment> alignment = std::nullopt) {
    Paragraph paragraph;
    paragraph.runs = std::move(runs);
    paragraph.alignment = alignment;
    return Block{std::move(paragraph)};
}
Block text_paragraph(std::string text) { return paragraph_of({plain(std::move(text))}); }
Block centered_text_paragraph(std::string text) { return paragraph_of({plain(std::move(text))}, ParagraphAlignment::Center); }
Block empty_paragraph() { return paragraph_of({}); }
Block text_heading(std::uint8_t level, std::string text) {
    Heading heading;
    heading.level = level;
    heading.runs.push_back(plain(std::move(text)));
    return Block{std::move(heading)};
}

Document document_from_blocks(std::vector<Block> blocks, PageMargins margins) {
    Document document;
    document.blocks = std::move(blocks);
    document.columns = 0;
    Section section;
    section.properties = SectionProperties{};
    section.properties.page_size = {11906, 16838};
    section.properties.margins = margins;
    document.sections.push_back(std::move(section));
    return document;
}

std::vector<Block> letter() {
    std::vector<Block> b;
    b.push_back(paragraph_of({plain("[Cidade], [dia] de [mês] de [ano]")}, ParagraphAlignment::Right));
    b.push_back(empty_paragraph());
    for (const char* line : {"[Nome do destinatário]", "[Cargo]", "[Empresa ou instituição]", "[Endereço]"}) {
        b.push_back(text_paragraph(line));
    }
    b.push_back(empty_paragraph());
    b.push_back(paragraph_of({bold("Assunto: "), plain("[assunto da carta]")}));
    b.push_back(empty_paragraph());
    b.push_back(text_paragraph("Prezado(a) [Nome],"));
    b.push_back(empty_paragraph());
    b.push_back(text_paragraph("Escreva aqui o primeiro parágrafo da carta, apresentando o motivo do contato de forma "
                               "direta e cordial."));
    b.push_back(text_paragraph("Use o segundo parágrafo para os detalhes: datas, valores, pedidos ou próximos passos. "
                               "Mantenha as frases curtas e objetivas."));
    b.push_back(text_paragraph("Agradeço desde já a atenção e fico à disposição para o que for preciso."));
    b.push_back(empty_paragraph());
    b.push_back(text_paragraph("Atenciosamente,"));
    b.push_back(empty_paragraph());
    b.push_back(empty_paragraph());
    for (const char* line : {"[Seu nome]", "[Seu cargo]", "[Telefone] · [e-mail]"}) b.push_back(text_paragraph(line));
    return b;
}

std::vector<Block> resume() {
    return {text_heading(1, "[Seu Nome Completo]"),
            text_paragraph("[Cidade, Estado] · [telefone] · [e-mail] · [site ou perfil profissional]"),
            text_heading(2, "Objetivo"),
            text_paragraph("Descreva em uma ou duas frases a área ou o cargo que você procura."),
            text_heading(2, "Experiência profissional"),
            paragraph_of({bold("[Cargo]"), plain(" — [Empresa] · [mês/ano] a [mês/ano]")}),
            bullet_list({"Uma realização concreta, de preferência com um número.", "Uma responsabilidade principal do cargo."}),
            paragraph_of({bold("[Cargo anterior]"), plain(" — [Empresa] · [mês/ano] a [mês/ano]")}),
            bullet_list({"Uma realização concreta.", "Uma responsabilidade principal do cargo."}),
            text_heading(2, "Formação"),
            paragraph_of({bold("[Curso]"), plain(" — [Instituição] · [ano de conclusão]")}),
            text_heading(2, "Habilidades"),
            bullet_list({"[Habilidade técnica]", "[Ferramenta ou programa]", "[Idioma e nível]"})};
}

std::vector<Block> report() {
    return {text_heading(1, "[Título do relatório]"),
            text_paragraph("[Subtítulo ou período de referência] · [Autor ou equipe] · [data]"),
            text_heading(2, "Resumo"),
            text_paragraph("Apresente em poucas linhas o objetivo do relatório, o que foi feito e a principal conclusão."),
            text_heading(2, "Contexto"),
            text_paragraph("Explique a situação que motivou o relatório e o que se queria saber."),
            text_heading(2, "Resultados"),
            text_paragraph("Descreva os resultados principais. Use uma lista quando forem itens independentes:"),
            bullet_list({"Primeiro resultado.", "Segundo resultado.", "Terceiro resultado."}),
            text_heading(2, "Próximos passos"),
            text_paragraph("Liste as ações recomendadas, com responsável e prazo quando houver.")};
}

std::vector<Block> academic_paper() {
    struct PaperSection {
        std::uint8_t level;
        const char* title;
        const char* body;
    };
    constexpr std::array<PaperSection, 6> kSections = {{
        {1, "1 INTRODUÇÃO", "Apresente o tema, o problema de pesquisa, os objetivos e a justificativa do trabalho."},
        {1, "2 DESENVOLVIMENTO", "Desenvolva o assunto em seções e subseções, com a revisão de literatura e a análise."},
        {2, "2.1 Fundamentação", "Exponha os conceitos e os autores que sustentam o trabalho."},
        {2, "2.2 Metodologia", "Descreva como a pesquisa foi feita: tipo de estudo, fontes e procedimentos."},
        {1, "3 CONCLUSÃO", "Retome os objetivos e apresente as conclusões e as sugestões de trabalhos futuros."},
        {1, "REFERÊNCIAS", "SOBRENOME, Nome. Título da obra. Edição. Cidade: Editora, ano."},
    }};
    std::vector<Block> b = {centered_text_paragraph("[NOME DA INSTITUIÇÃO]"), centered_text_paragraph("[Curso]"),
                            empty_paragraph(), empty_paragraph(), centered_text_paragraph("[NOME DO AUTOR]"),
                            empty_paragraph(), empty_paragraph(),
                            paragraph_of({bold("[TÍTULO DO TRABALHO]")}, ParagraphAlignment::Center),
                            centered_text_paragraph("[subtítulo, se houver]"), empty_paragraph(), empty_paragraph(),
                            centered_text_paragraph("[Cidade]"), centered_text_paragraph("[Ano]"), Block{PageBreak{}},
                            centered_text_paragraph("SUMÁRIO")};
    TableOfContents toc;
    for (const PaperSection& s : kSections) toc.entries.push_back({s.title, s.level, ""});
    b.push_back(Block{std::move(toc)});
    b.push_back(Block{PageBreak{}});
    for (const PaperSection& s : kSections) {
        b.push_back(text_heading(s.level, s.title));
        Block body = text_paragraph(s.body);
        std::get<Paragraph>(body.value).line_spacing_twips = 360;
        b.push_back(std::move(body));
    }
    return b;
}

}  // namespace

std::string_view builtin_template_id(BuiltinTemplate which) { return kIds[static_cast<std::size_t>(which)]; }

Block bullet_list(const std::vector<std::string>& texts) {
    List list;
    list.kind = ListKind::Bullet;
    for (const std::string& text : texts) list.items.push_back(ListItem{.runs = {plain(text)}});
    return Block{std::move(list)};
}

Document builtin_template_document(BuiltinTemplate which) {
    switch (which) {
        case BuiltinTemplate::Carta: return document_from_blocks(letter(), {1417, 1417, 1417, 1417, 709, 709, 0});
        case BuiltinTemplate::Curriculo: return document_from_blocks(resume(), {1134, 1134, 1134, 1134, 709, 709, 0});
        case BuiltinTemplate::Relatorio: return document_from_blocks(report(), {1417, 1417, 1417, 1417, 709, 709, 0});
        case BuiltinTemplate::Abnt: return document_from_blocks(academic_paper(), {1701, 1134, 1134, 1701, 709, 709, 0});
    }
    return {};
}

Result<std::string, DocsError> write_builtin_template(BuiltinTemplate which) {
    auto written = write_docx(builtin_template_document(which), std::nullopt, nullptr);
    if (!written) return std::unexpected(written.error());
    auto patched = patch_zip_entry(*written, exact_entry("[Content_Types].xml"),
                                   [](std::string_view text) -> std::optional<std::string> {
                                       std::string out(text);
                                       const std::string_view from = kDocumentMainType;
                                       const std::string_view to =
                                           "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
                                       for (std::size_t at = out.find(from); at != std::string::npos;
                                            at = out.find(from, at + to.size())) {
                                           out.replace(at, from.size(), to);
                                       }
                                       if (out == text) return std::nullopt;
                                       return out;
                                   });
    if (!patched) {
        return std::unexpected(DocsError(DocsError::Io{builtin_template_key(builtin_template_id(which)),
                                                       "falha de zip writer/reader: " + patched.error().message()}));
    }
    return std::move(*patched);
}

std::string builtin_template_key(std::string_view id) { return "ondrel-modelo://" + std::string(id) + ".dotx"; }

Result<Document, DocsError> open_builtin_template(std::string_view id) {
    std::size_t index = 0;
    while (index < kIds.size() && kIds[index] != id) ++index;
    if (index == kIds.size()) return std::unexpected(DocsError(DocsError::ModeloDesconhecido{std::string(id)}));
    auto package = write_builtin_template(static_cast<BuiltinTemplate>(index));
    if (!package) return std::unexpected(package.error());
    auto document = open_template_package(builtin_template_key(id), *package);
    if (document) {
        log::info(kApiLogTarget, "open_builtin_template OK",
                  {{"modelo", std::string(id)}, {"blocks", static_cast<std::uint64_t>(document->blocks.size())}});
    }
    return document;
}

}  // namespace ondrel::docs::api
