-- Flat cache of message summaries keyed by the IMAP identity, and one sync cursor per folder.

CREATE TABLE IF NOT EXISTS email_messages (
    account_email   TEXT NOT NULL,
    folder          TEXT NOT NULL,
    uid             INTEGER NOT NULL,
    uidvalidity     INTEGER NOT NULL,
    subject         TEXT,
    from_addr       TEXT,
    to_addrs        TEXT,
    date_iso        TEXT,
    flags           TEXT,
    snippet         TEXT,
    has_attachments INTEGER NOT NULL DEFAULT 0 CHECK (has_attachments IN (0, 1)),
    fetched_at      TEXT NOT NULL,
    PRIMARY KEY (account_email, folder, uidvalidity, uid)
);

CREATE INDEX IF NOT EXISTS idx_email_messages_account_folder
    ON email_messages (account_email, folder);

CREATE TABLE IF NOT EXISTS imap_sync_state (
    account_email TEXT NOT NULL,
    folder        TEXT NOT NULL,
    uidvalidity   INTEGER NOT NULL,
    last_seen_uid INTEGER NOT NULL,
    last_sync_at  TEXT NOT NULL,
    PRIMARY KEY (account_email, folder)
);
