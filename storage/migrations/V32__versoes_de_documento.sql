-- Index of the local version history; the stored copies are files under versoes/.

CREATE TABLE IF NOT EXISTS versoes_de_documento (
    id               INTEGER PRIMARY KEY AUTOINCREMENT,
    id_documento     TEXT NOT NULL,
    caminho_original TEXT NOT NULL,
    nome_do_arquivo  TEXT NOT NULL,
    criado_em        INTEGER NOT NULL,
    bytes            INTEGER NOT NULL,
    sha256           TEXT NOT NULL,
    motivo           TEXT NOT NULL CHECK (motivo IN ('save', 'restaurar', 'manual'))
);

CREATE INDEX IF NOT EXISTS idx_versoes_de_documento_documento
    ON versoes_de_documento (id_documento, criado_em DESC);
