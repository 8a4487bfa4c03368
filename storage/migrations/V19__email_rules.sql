-- Mail rules per account.

CREATE TABLE IF NOT EXISTS email_rules (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    account_email  TEXT NOT NULL,
    name           TEXT NOT NULL DEFAULT '',
    condition_json TEXT NOT NULL,
    action_json    TEXT NOT NULL,
    enabled        INTEGER NOT NULL DEFAULT 1,
    created_at     TEXT NOT NULL,
    updated_at     TEXT NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_email_rules_account ON email_rules (account_email, enabled DESC, id ASC);
