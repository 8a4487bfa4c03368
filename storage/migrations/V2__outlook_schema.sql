-- Folders, full messages and attachments per account, with a full-text index over messages.

CREATE TABLE IF NOT EXISTS pastas (
    pasta_id     INTEGER PRIMARY KEY AUTOINCREMENT,
    conta_id     INTEGER NOT NULL REFERENCES contas_email (conta_id) ON DELETE CASCADE,
    nome         TEXT NOT NULL,
    caminho_imap TEXT NOT NULL,
    tipo         TEXT NOT NULL CHECK (tipo IN ('inbox', 'sent', 'drafts', 'trash', 'archive', 'spam', 'custom')),
    pai_pasta_id INTEGER NULL REFERENCES pastas (pasta_id) ON DELETE SET NULL,
    ordem        INTEGER NOT NULL DEFAULT 0,
    criado_em    TEXT NOT NULL DEFAULT (datetime('now')),
    UNIQUE (conta_id, caminho_imap)
);

CREATE INDEX IF NOT EXISTS idx_pastas_conta ON pastas (conta_id, ordem, nome);

CREATE TABLE IF NOT EXISTS mensagens (
    mensagem_id         INTEGER PRIMARY KEY AUTOINCREMENT,
    conta_id            INTEGER NOT NULL REFERENCES contas_email (conta_id) ON DELETE CASCADE,
    pasta_id            INTEGER NOT NULL REFERENCES pastas (pasta_id) ON DELETE CASCADE,
    uid_imap            INTEGER NOT NULL,
    message_id_header   TEXT NULL,
    from_addr           TEXT NOT NULL,
    from_name           TEXT NULL,
    to_addrs            TEXT NOT NULL DEFAULT '[]',
    cc_addrs            TEXT NOT NULL DEFAULT '[]',
    bcc_addrs           TEXT NOT NULL DEFAULT '[]',
    subject             TEXT NOT NULL DEFAULT '',
    date_utc            TEXT NOT NULL,
    flag_seen           INTEGER NOT NULL DEFAULT 0 CHECK (flag_seen IN (0, 1)),
    flag_answered       INTEGER NOT NULL DEFAULT 0 CHECK (flag_answered IN (0, 1)),
    flag_flagged        INTEGER NOT NULL DEFAULT 0 CHECK (flag_flagged IN (0, 1)),
    flag_draft          INTEGER NOT NULL DEFAULT 0 CHECK (flag_draft IN (0, 1)),
    raw_blob            BLOB NOT NULL,
    body_text_extracted TEXT NOT NULL DEFAULT '',
    parsed_at           TEXT NOT NULL DEFAULT (datetime('now')),
    deletado_em         TEXT NULL,
    UNIQUE (conta_id, pasta_id, uid_imap)
);

CREATE INDEX IF NOT EXISTS idx_mensagens_listagem
    ON mensagens (conta_id, pasta_id, date_utc DESC) WHERE deletado_em IS NULL;
CREATE INDEX IF NOT EXISTS idx_mensagens_message_id
    ON mensagens (message_id_header) WHERE message_id_header IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_mensagens_deletadas
    ON mensagens (deletado_em) WHERE deletado_em IS NOT NULL;

CREATE TABLE IF NOT EXISTS anexos (
    anexo_id      INTEGER PRIMARY KEY AUTOINCREMENT,
    mensagem_id   INTEGER NOT NULL REFERENCES mensagens (mensagem_id) ON DELETE CASCADE,
    nome          TEXT NOT NULL,
    mime          TEXT NOT NULL,
    tamanho_bytes INTEGER NOT NULL CHECK (tamanho_bytes >= 0),
    blob_inline   BLOB NULL,
    blob_path     TEXT NULL,
    criado_em     TEXT NOT NULL DEFAULT (datetime('now')),
    CHECK ((blob_inline IS NULL) <> (blob_path IS NULL))
);

CREATE INDEX IF NOT EXISTS idx_anexos_mensagem ON anexos (mensagem_id);

CREATE VIRTUAL TABLE IF NOT EXISTS search_mensagens USING fts5(
    subject, from_addr, body_text_extracted,
    content = 'mensagens', content_rowid = 'mensagem_id'
);

CREATE TRIGGER IF NOT EXISTS mensagens_after_insert AFTER INSERT ON mensagens BEGIN
    INSERT INTO search_mensagens (rowid, subject, from_addr, body_text_extracted)
    VALUES (new.mensagem_id, new.subject, new.from_addr, new.body_text_extracted);
END;

CREATE TRIGGER IF NOT EXISTS mensagens_after_delete AFTER DELETE ON mensagens BEGIN
    INSERT INTO search_mensagens (search_mensagens, rowid, subject, from_addr, body_text_extracted)
    VALUES ('delete', old.mensagem_id, old.subject, old.from_addr, old.body_text_extracted);
END;

CREATE TRIGGER IF NOT EXISTS mensagens_after_update AFTER UPDATE ON mensagens BEGIN
    INSERT INTO search_mensagens (search_mensagens, rowid, subject, from_addr, body_text_extracted)
    VALUES ('delete', old.mensagem_id, old.subject, old.from_addr, old.body_text_extracted);
    INSERT INTO search_mensagens (rowid, subject, from_addr, body_text_extracted)
    VALUES (new.mensagem_id, new.subject, new.from_addr, new.body_text_extracted);
END;
