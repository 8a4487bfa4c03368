-- Contact groups (distribution lists) per account; names unique without regard to ASCII case.

CREATE TABLE IF NOT EXISTS contact_groups (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    account_email TEXT NOT NULL,
    name          TEXT NOT NULL,
    members_json  TEXT NOT NULL DEFAULT '[]',
    uid           TEXT NOT NULL DEFAULT '',
    created_at    TEXT NOT NULL,
    updated_at    TEXT NOT NULL,
    deleted_at    TEXT,
    UNIQUE (account_email, name COLLATE NOCASE)
);

CREATE INDEX IF NOT EXISTS idx_contact_groups_account ON contact_groups (account_email, deleted_at, name);
