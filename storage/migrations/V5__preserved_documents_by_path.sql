-- Preserved parts are keyed by the file's path: a file can be preserved without being a recent
-- document. The previous table never held data, so it is dropped outright.

DROP INDEX IF EXISTS idx_preserved_documento;
DROP TABLE IF EXISTS preserved_documents;

CREATE TABLE IF NOT EXISTS preserved_documents (
    path         TEXT PRIMARY KEY,
    sha256       TEXT NOT NULL,
    entries_json TEXT NOT NULL,
    updated_at   TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_preserved_documents_updated_at
    ON preserved_documents (updated_at DESC);
