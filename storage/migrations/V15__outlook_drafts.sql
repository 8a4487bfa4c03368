-- Local drafts per account.

CREATE TABLE IF NOT EXISTS outlook_drafts (
    id               INTEGER PRIMARY KEY AUTOINCREMENT,
    account_email    TEXT NOT NULL,
    to_addrs         TEXT NOT NULL DEFAULT '',
    cc_addrs         TEXT NOT NULL DEFAULT '',
    bcc_addrs        TEXT NOT NULL DEFAULT '',
    subject          TEXT NOT NULL DEFAULT '',
    body_text        TEXT NOT NULL DEFAULT '',
    body_html        TEXT,
    attachments_json TEXT NOT NULL DEFAULT '[]',
    updated_at       TEXT NOT NULL,
    created_at       TEXT NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_outlook_drafts_account
    ON outlook_drafts (account_email, updated_at DESC);
