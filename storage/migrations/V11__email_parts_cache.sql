-- Inline MIME parts addressed by Content-ID.

CREATE TABLE IF NOT EXISTS email_message_parts (
    account_email TEXT NOT NULL,
    folder        TEXT NOT NULL,
    uidvalidity   INTEGER NOT NULL,
    uid           INTEGER NOT NULL,
    content_id    TEXT NOT NULL,
    mime_type     TEXT NOT NULL,
    body_bytes    BLOB NOT NULL,
    cached_at     INTEGER NOT NULL,
    PRIMARY KEY (account_email, folder, uidvalidity, uid, content_id),
    FOREIGN KEY (account_email, folder, uidvalidity, uid)
        REFERENCES email_messages (account_email, folder, uidvalidity, uid) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_parts_by_msg
    ON email_message_parts (account_email, folder, uidvalidity, uid);
