-- Scheduled sending, e-mail templates and quick parts.

CREATE TABLE IF NOT EXISTS scheduled_emails (
    id               INTEGER PRIMARY KEY AUTOINCREMENT,
    account_email    TEXT NOT NULL,
    to_json          TEXT NOT NULL,
    cc_json          TEXT NOT NULL DEFAULT '[]',
    bcc_json         TEXT NOT NULL DEFAULT '[]',
    subject          TEXT NOT NULL,
    body_text        TEXT NOT NULL,
    body_html        TEXT,
    attachments_json TEXT NOT NULL DEFAULT '[]',
    send_at          TEXT NOT NULL,
    created_at       TEXT NOT NULL,
    status           TEXT NOT NULL DEFAULT 'pending',
    last_error       TEXT,
    last_attempt_at  TEXT,
    sent_at          TEXT
);

CREATE INDEX IF NOT EXISTS idx_scheduled_emails_status_when ON scheduled_emails (status, send_at);

CREATE TABLE IF NOT EXISTS email_templates (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    account_email TEXT,
    name          TEXT NOT NULL,
    subject       TEXT NOT NULL DEFAULT '',
    body_html     TEXT NOT NULL DEFAULT '',
    body_plain    TEXT NOT NULL DEFAULT '',
    updated_at    TEXT NOT NULL,
    UNIQUE (account_email, name)
);

CREATE INDEX IF NOT EXISTS idx_email_templates_account ON email_templates (account_email);

CREATE TABLE IF NOT EXISTS quick_parts (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    name         TEXT NOT NULL UNIQUE COLLATE NOCASE,
    snippet_text TEXT NOT NULL,
    updated_at   TEXT NOT NULL
);
