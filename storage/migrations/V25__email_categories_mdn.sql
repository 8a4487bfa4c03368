-- Message categories, read receipts, and the catalogue of coloured categories.

ALTER TABLE email_messages ADD COLUMN categories_json TEXT NOT NULL DEFAULT '[]';
ALTER TABLE email_messages ADD COLUMN read_receipt_requested INTEGER NOT NULL DEFAULT 0;
ALTER TABLE email_messages ADD COLUMN read_receipt_to TEXT;
ALTER TABLE email_messages ADD COLUMN read_receipt_status TEXT NOT NULL DEFAULT 'none';

CREATE TABLE IF NOT EXISTS category_definitions (
    id             INTEGER PRIMARY KEY AUTOINCREMENT,
    name           TEXT NOT NULL UNIQUE COLLATE NOCASE,
    color_hex      TEXT NOT NULL,
    created_at_utc TEXT NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_email_messages_mdn_pending
    ON email_messages (read_receipt_requested, read_receipt_status)
    WHERE read_receipt_requested = 1 AND read_receipt_status = 'none';
