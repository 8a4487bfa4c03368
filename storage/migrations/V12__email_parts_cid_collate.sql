-- Content-IDs compare without case. SQLite cannot change a column's collation in place, so the
-- table is rebuilt under a new name, its rows copied, and the index re-created.

PRAGMA foreign_keys = OFF;

CREATE TABLE IF NOT EXISTS email_message_parts_v2 (
    account_email TEXT NOT NULL,
    folder        TEXT NOT NULL,
    uidvalidity   INTEGER NOT NULL,
    uid           INTEGER NOT NULL,
    content_id    TEXT NOT NULL COLLATE NOCASE,
    mime_type     TEXT NOT NULL,
    body_bytes    BLOB NOT NULL,
    cached_at     INTEGER NOT NULL,
    PRIMARY KEY (account_email, folder, uidvalidity, uid, content_id),
    FOREIGN KEY (account_email, folder, uidvalidity, uid)
        REFERENCES email_messages (account_email, folder, uidvalidity, uid) ON DELETE CASCADE
);

INSERT INTO email_message_parts_v2
    (account_email, folder, uidvalidity, uid, content_id, mime_type, body_bytes, cached_at)
SELECT account_email, folder, uidvalidity, uid, content_id, mime_type, body_bytes, cached_at
FROM email_message_parts;

DROP TABLE email_message_parts;
ALTER TABLE email_message_parts_v2 RENAME TO email_message_parts;

CREATE INDEX IF NOT EXISTS idx_parts_by_msg
    ON email_message_parts (account_email, folder, uidvalidity, uid);

PRAGMA foreign_keys = ON;
