-- Pinned recent documents stay on top of the list.

ALTER TABLE documentos_recentes ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0;

CREATE INDEX IF NOT EXISTS idx_documentos_recentes_pinned_ultimo_acesso
    ON documentos_recentes (pinned DESC, ultimo_acesso DESC);
