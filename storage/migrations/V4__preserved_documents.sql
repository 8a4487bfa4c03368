-- Parts of word-processor packages that the document model cannot hold, per recent document.

CREATE TABLE IF NOT EXISTS preserved_documents (
    preserved_id INTEGER PRIMARY KEY AUTOINCREMENT,
    documento_id INTEGER NOT NULL REFERENCES documentos_recentes (documento_id) ON DELETE CASCADE,
    sha256       TEXT NOT NULL,
    entries_json TEXT NOT NULL,
    updated_at   TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE UNIQUE INDEX IF NOT EXISTS idx_preserved_documento ON preserved_documents (documento_id);
