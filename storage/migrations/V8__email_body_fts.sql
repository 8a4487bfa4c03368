-- Message bodies in a side table, and the full-text index rebuilt with a body column (an FTS5
-- table cannot gain a column by ALTER TABLE). Trigger names carry the version so that an old
-- trigger can never clash with a new one.

DROP TRIGGER IF EXISTS email_messages_ai;
DROP TRIGGER IF EXISTS email_messages_ad;
DROP TRIGGER IF EXISTS email_messages_au;
DROP TABLE IF EXISTS email_messages_fts;

CREATE TABLE IF NOT EXISTS email_message_bodies (
    account_email TEXT NOT NULL,
    folder        TEXT NOT NULL,
    uid           INTEGER NOT NULL,
    uidvalidity   INTEGER NOT NULL,
    body_text     TEXT NOT NULL,
    fetched_at    TEXT NOT NULL,
    PRIMARY KEY (account_email, folder, uidvalidity, uid),
    FOREIGN KEY (account_email, folder, uidvalidity, uid)
        REFERENCES email_messages (account_email, folder, uidvalidity, uid) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_email_message_bodies_account_folder
    ON email_message_bodies (account_email, folder);

CREATE VIRTUAL TABLE IF NOT EXISTS email_messages_fts USING fts5(
    account_email UNINDEXED,
    folder UNINDEXED,
    uid UNINDEXED,
    uidvalidity UNINDEXED,
    subject,
    from_addr,
    to_addrs,
    snippet,
    body_text,
    tokenize = 'porter unicode61 remove_diacritics 2'
);

CREATE TRIGGER IF NOT EXISTS email_messages_ai_v8 AFTER INSERT ON email_messages BEGIN
    INSERT INTO email_messages_fts (account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, snippet, body_text)
    VALUES (new.account_email, new.folder, new.uid, new.uidvalidity, new.subject, new.from_addr, new.to_addrs, new.snippet, '');
END;

CREATE TRIGGER IF NOT EXISTS email_messages_ad_v8 AFTER DELETE ON email_messages BEGIN
    DELETE FROM email_messages_fts
    WHERE account_email = old.account_email AND folder = old.folder
      AND uidvalidity = old.uidvalidity AND uid = old.uid;
END;

CREATE TRIGGER IF NOT EXISTS email_messages_au_v8 AFTER UPDATE ON email_messages BEGIN
    DELETE FROM email_messages_fts
    WHERE account_email = old.account_email AND folder = old.folder
      AND uidvalidity = old.uidvalidity AND uid = old.uid;
    INSERT INTO email_messages_fts (account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, snippet, body_text)
    VALUES (new.account_email, new.folder, new.uid, new.uidvalidity, new.subject, new.from_addr, new.to_addrs, new.snippet,
            COALESCE((SELECT b.body_text FROM email_message_bodies b
                      WHERE b.account_email = new.account_email AND b.folder = new.folder
                        AND b.uidvalidity = new.uidvalidity AND b.uid = new.uid), ''));
END;

CREATE TRIGGER IF NOT EXISTS email_bodies_ai_v8 AFTER INSERT ON email_message_bodies BEGIN
    UPDATE email_messages_fts SET body_text = new.body_text
    WHERE account_email = new.account_email AND folder = new.folder
      AND uidvalidity = new.uidvalidity AND uid = new.uid;
END;

CREATE TRIGGER IF NOT EXISTS email_bodies_au_v8 AFTER UPDATE ON email_message_bodies BEGIN
    UPDATE email_messages_fts SET body_text = new.body_text
    WHERE account_email = new.account_email AND folder = new.folder
      AND uidvalidity = new.uidvalidity AND uid = new.uid;
END;

CREATE TRIGGER IF NOT EXISTS email_bodies_ad_v8 AFTER DELETE ON email_message_bodies BEGIN
    UPDATE email_messages_fts SET body_text = ''
    WHERE account_email = old.account_email AND folder = old.folder
      AND uidvalidity = old.uidvalidity AND uid = old.uid;
END;

INSERT INTO email_messages_fts (account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, snippet, body_text)
SELECT m.account_email, m.folder, m.uid, m.uidvalidity, m.subject, m.from_addr, m.to_addrs, m.snippet,
       COALESCE(b.body_text, '')
FROM email_messages m
LEFT JOIN email_message_bodies b
       ON b.account_email = m.account_email AND b.folder = m.folder
      AND b.uidvalidity = m.uidvalidity AND b.uid = m.uid;
