-- Tracked insertions and deletions per word-processor document.

CREATE TABLE IF NOT EXISTS revisoes (
    revisao_id     INTEGER PRIMARY KEY AUTOINCREMENT,
    documento_id   INTEGER NOT NULL REFERENCES documentos_recentes (documento_id) ON DELETE CASCADE,
    tipo           TEXT NOT NULL CHECK (tipo IN ('insert', 'delete')),
    autor          TEXT NOT NULL,
    timestamp_utc  TEXT NULL,
    posicao_inicio INTEGER NULL,
    posicao_fim    INTEGER NULL,
    texto          TEXT NOT NULL,
    criado_em      TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_revisoes_documento ON revisoes (documento_id);
