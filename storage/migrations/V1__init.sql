-- Application configuration, recent documents and mail accounts.

CREATE TABLE IF NOT EXISTS app_config (
    chave         TEXT PRIMARY KEY,
    valor         TEXT NOT NULL,
    criado_em     TEXT NOT NULL DEFAULT (datetime('now')),
    atualizado_em TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS documentos_recentes (
    documento_id  INTEGER PRIMARY KEY AUTOINCREMENT,
    caminho       TEXT NOT NULL UNIQUE,
    tipo          TEXT NOT NULL CHECK (tipo IN ('docx', 'xlsx', 'pptx')),
    ultimo_acesso TEXT NOT NULL DEFAULT (datetime('now')),
    criado_em     TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_documentos_recentes_ultimo_acesso
    ON documentos_recentes (ultimo_acesso DESC);

-- Passwords never live here: they stay in the operating system's credential store.
CREATE TABLE IF NOT EXISTS contas_email (
    conta_id    INTEGER PRIMARY KEY AUTOINCREMENT,
    email       TEXT NOT NULL UNIQUE,
    imap_host   TEXT NOT NULL,
    imap_porta  INTEGER NOT NULL,
    smtp_host   TEXT NOT NULL,
    smtp_porta  INTEGER NOT NULL,
    tls_imap    INTEGER NOT NULL DEFAULT 1,
    tls_smtp    INTEGER NOT NULL DEFAULT 1,
    criado_em   TEXT NOT NULL DEFAULT (datetime('now')),
    deletado_em TEXT NULL
);

CREATE INDEX IF NOT EXISTS idx_contas_email_ativas
    ON contas_email (email) WHERE deletado_em IS NULL;
