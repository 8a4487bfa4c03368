-- Address book per mail account; rows are soft-deleted through deleted_at.

CREATE TABLE IF NOT EXISTS contacts (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    account_email  TEXT NOT NULL,
    uid            TEXT NOT NULL,
    full_name      TEXT NOT NULL DEFAULT '',
    emails_json    TEXT NOT NULL DEFAULT '[]',
    phones_json    TEXT NOT NULL DEFAULT '[]',
    organization   TEXT NOT NULL DEFAULT '',
    addresses_json TEXT NOT NULL DEFAULT '[]',
    raw_vcard      TEXT NOT NULL DEFAULT '',
    ctag           TEXT,
    created_at     TEXT NOT NULL,
    updated_at     TEXT NOT NULL,
    deleted_at     TEXT,
    UNIQUE (account_email, uid)
);

CREATE INDEX IF NOT EXISTS idx_contacts_account ON contacts (account_email, deleted_at, full_name);
CREATE INDEX IF NOT EXISTS idx_contacts_account_updated ON contacts (account_email, updated_at DESC);
