#include "src/historico_de_versoes/captura.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "src/historico_de_versoes/retencao.hpp"
#include "storage/path_text.hpp"

namespace ondrel::app::historico {

namespace {

std::atomic<std::uint64_t> g_contador_de_capturas{0};

// A final name is looked for this many times before giving up; two saves of one document in
// one millisecond need two.
constexpr int kTentativasDeNome = 10'000;

std::string nome_final(std::int64_t criado_em, int n, std::string_view extensao) {
    std::string nome = n == 0 ? std::to_string(criado_em) : fmt::format("{}-{}", criado_em, n);
    if (!extensao.empty()) nome += fmt::format(".{}", extensao);
    return nome + ".versao";
}

}  // namespace

std::string Pulo::texto_de_depuracao() const {
    switch (motivo) {
        case MotivoDoPulo::Desligado: return "Desligado";
        case MotivoDoPulo::NaoExiste: return "NaoExiste";
        case MotivoDoPulo::DentroDoHistorico: return "DentroDoHistorico";
        case MotivoDoPulo::Grande: break;
    }
    return fmt::format("Grande {{ bytes: {}, limite: {} }}", bytes, limite);
}

Captura::Captura(Captura&& outra) noexcept
    : temporario(std::exchange(outra.temporario, {})),
      pasta_do_documento(std::move(outra.pasta_do_documento)),
      id_documento(std::move(outra.id_documento)),
      caminho_original(std::move(outra.caminho_original)),
      extensao(std::move(outra.extensao)),
      sha256(std::move(outra.sha256)),
      bytes(outra.bytes),
      criado_em(outra.criado_em),
      motivo(outra.motivo),
      trava(std::exchange(outra.trava, std::nullopt)) {}

Captura& Captura::operator=(Captura&& outra) noexcept {
    if (this != &outra) {
        descartar();
        temporario = std::exchange(outra.temporario, {});
        pasta_do_documento = std::move(outra.pasta_do_documento);
        id_documento = std::move(outra.id_documento);
        caminho_original = std::move(outra.caminho_original);
        extensao = std::move(outra.extensao);
        sha256 = std::move(outra.sha256);
        bytes = outra.bytes;
        criado_em = outra.criado_em;
        motivo = outra.motivo;
        trava = std::exchange(outra.trava, std::nullopt);
    }
    return *this;
}

Captura::~Captura() { descartar(); }

void Captura::descartar() {
    if (!temporario.empty()) ::unlink(temporario.c_str());
    temporario.clear();
    trava.reset();
}

Resultado<ResultadoDaCaptura> copiar_antes_do_save(const fs::path& armazem, const fs::path& documento, Motivo motivo,
                                                   std::int64_t criado_em, const ConfiguracaoDoHistorico& configuracao) {
    if (!configuracao.ligado) return Pulo{MotivoDoPulo::Desligado};
    struct stat info {};
    if (::stat(documento.c_str(), &info) != 0) {
        // A new document, or a link that leads nowhere (or in a loop): nothing to keep.
        if (errno == ENOENT || errno == ELOOP) return Pulo{MotivoDoPulo::NaoExiste};
        return std::unexpected(std::system_category().message(errno));
    }
    if (!S_ISREG(info.st_mode)) return Pulo{MotivoDoPulo::NaoExiste};
    const auto tamanho = static_cast<std::uint64_t>(info.st_size);
    if (tamanho > configuracao.limite_por_arquivo) {
        return Pulo{MotivoDoPulo::Grande, tamanho, configuracao.limite_por_arquivo};
    }
    if (dentro_de(armazem, documento)) return Pulo{MotivoDoPulo::DentroDoHistorico};

    Captura captura;
    captura.id_documento = chave_do_documento(documento);
    captura.pasta_do_documento = armazem / captura.id_documento;
    captura.caminho_original = storage::path_text(documento);
    const std::string extensao = storage::path_text(documento.extension());
    captura.extensao = extensao.starts_with('.') ? extensao.substr(1) : extensao;
    captura.criado_em = criado_em;
    captura.motivo = motivo;

    auto trava = TravaDoArmazem::tomar(armazem, TravaDoArmazem::Modo::Compartilhada);
    if (!trava) return std::unexpected(trava.error());
    captura.trava = std::move(*trava);
    std::error_code ec;
    fs::create_directories(captura.pasta_do_documento, ec);
    if (ec) return std::unexpected(ec.message());

    const fs::path temporario = captura.pasta_do_documento /
        fmt::format("{}-{}-{}.tmp", criado_em, ::getpid(), g_contador_de_capturas.fetch_add(1));
    auto manifesto = guardar_em_blocos(armazem, documento);
    if (!manifesto) return std::unexpected(manifesto.error());
    if (auto gravado = gravar_manifesto(*manifesto, temporario); !gravado) return std::unexpected(gravado.error());
    captura.temporario = temporario;
    captura.sha256 = manifesto->sha256;
    captura.bytes = manifesto->bytes;
    return ResultadoDaCaptura(std::move(captura));
}

Resultado<ResultadoDoRegistro> registrar_versao(storage::sqlite::Connection& banco, Captura captura,
                                                const std::optional<fs::path>& salvo) {
    using Tipo = ResultadoDoRegistro::Tipo;
    if (salvo) {
        struct stat info {};
        if (::stat(salvo->c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) == captura.bytes) {
            auto resumo = resumo_do_arquivo(*salvo);
            if (resumo && resumo->sha256 == captura.sha256) return ResultadoDoRegistro{Tipo::SemMudanca};
        }
    }
    // The statement is finished before the insert: a read left open would make this connection's
    // write an upgrade, which SQLite refuses at once (no busy wait) when another process does the
    // same.
    auto ultima = [&]() -> storage::sqlite::Result<std::optional<std::string>> {
        auto consulta = banco.prepare(
            "SELECT sha256 FROM versoes_de_documento WHERE id_documento = ?1 ORDER BY criado_em DESC, id DESC LIMIT 1");
        if (!consulta) return std::unexpected(consulta.error());
        if (auto ligado = consulta->bind_all(captura.id_documento); !ligado) return std::unexpected(ligado.error());
        return storage::sqlite::first_row(*consulta, [](storage::sqlite::Statement& s) { return s.text(0); });
    }();
    if (!ultima) return std::unexpected("ler a última versão: " + ultima.error().message());
    if (*ultima && **ultima == captura.sha256) return ResultadoDoRegistro{Tipo::IgualAUltima};

    // The name is taken without replacing: two saves of one document in the same millisecond,
    // from two processes, each keep their own version.
    fs::path final;
    std::string nome;
    for (int n = 0;; ++n) {
        if (n == kTentativasDeNome) return std::unexpected(std::string("guardar a versão: nomes esgotados"));
        nome = nome_final(captura.criado_em, n, captura.extensao);
        final = captura.pasta_do_documento / nome;
        auto renomeado = renomear_sem_substituir(captura.temporario, final);
        if (!renomeado) return std::unexpected("guardar a versão: " + renomeado.error());
        if (*renomeado) break;
    }
    captura.temporario.clear();
    sincronizar_pasta(captura.pasta_do_documento);

    auto inserida = banco.execute(
        "INSERT INTO versoes_de_documento (id_documento, caminho_original, nome_do_arquivo, criado_em, bytes, sha256, "
        "motivo) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        captura.id_documento, captura.caminho_original, nome, captura.criado_em,
        static_cast<std::int64_t>(std::min<std::uint64_t>(captura.bytes, INT64_MAX)), captura.sha256,
        texto_do_motivo(captura.motivo));
    if (!inserida) {
        ::unlink(final.c_str());
        return std::unexpected("indexar a versão: " + inserida.error().message());
    }
    return ResultadoDoRegistro{Tipo::Registrada, banco.last_insert_rowid()};
}

namespace detail {

SaveEmCurso antes_do_save(const ContextoDoHistorico& contexto, const fs::path& documento, std::int64_t agora) {
    SaveEmCurso save;
    save.agora = agora;
    if (!contexto.pasta_de_dados) return save;
    save.armazem = pasta_do_armazem(*contexto.pasta_de_dados);
    // Before the database: a save over an opened old version is refused even when the history
    // cannot be reached, or the user's edits would land in a copy removed a day later.
    if (e_versao_aberta(save.armazem, documento)) {
        save.recusado = true;
        return save;
    }
    auto banco = abrir_banco(*contexto.pasta_de_dados);
    if (!banco) {
        log::warn(kTarget, "histórico: sem banco — o save segue sem versão", {{"erro", banco.error()}});
        return save;
    }
    save.banco = std::move(*banco);
    save.configuracao = configuracao_do_historico(*save.banco, *contexto.pasta_de_dados, contexto.portatil);
    auto copia = copiar_antes_do_save(save.armazem, documento, Motivo::Save, agora, save.configuracao);
    if (!copia) {
        log::warn(kTarget, "histórico: não consegui copiar o antes do save",
                  {{"erro", copia.error()}, {"caminho", storage::path_text(documento)}});
        return save;
    }
    if (auto* captura = std::get_if<Captura>(&*copia)) save.captura = std::move(*captura);
    return save;
}

void depois_do_save(SaveEmCurso& save, const fs::path& documento, bool salvo) {
    if (!save.captura) return;
    Captura captura = std::move(*save.captura);
    save.captura.reset();
    if (!salvo) return;  // the capture removes its temporary manifest
    auto registro = registrar_versao(*save.banco, std::move(captura), documento);
    if (!registro) {
        log::warn(kTarget, "histórico: a versão não foi guardada", {{"erro", registro.error()}});
        return;
    }
    if (registro->tipo != ResultadoDoRegistro::Tipo::Registrada) return;
    if (auto retencao = aplicar_retencao(*save.banco, save.armazem, save.agora, save.configuracao.teto); !retencao) {
        log::warn(kTarget, "histórico: a retenção falhou", {{"erro", retencao.error()}});
    }
}

}  // namespace detail

}  // namespace ondrel::app::historico
