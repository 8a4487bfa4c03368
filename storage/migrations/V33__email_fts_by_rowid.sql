-- The full-text index keyed by the rowid of its cached message. The earlier triggers found an
-- index row by its UNINDEXED key columns, which the full-text table cannot look up: every stored
-- body and every flag change scanned the whole index. Here each index row has the rowid of its
-- email_messages row, a body or attachment text finds that rowid through the cache's primary key,
-- and a change of the message row touches the index only when an indexed column changes.

DROP TRIGGER IF EXISTS email_messages_ai_v16;
DROP TRIGGER IF EXISTS email_messages_ad_v16;
DROP TRIGGER IF EXISTS email_messages_au_v16;
DROP TRIGGER IF EXISTS email_bodies_ai_v16;
DROP TRIGGER IF EXISTS email_bodies_au_v16;
DROP TRIGGER IF EXISTS email_bodies_ad_v16;
DROP TRIGGER IF EXISTS email_attachments_text_ai_v16;
DROP TRIGGER IF EXISTS email_attachments_text_au_v16;
DROP TRIGGER IF EXISTS email_attachments_text_ad_v16;
DROP TABLE IF EXISTS email_messages_fts;

-- Lookups by UID without the UIDVALIDITY (the newest generation of a UID, deletes by UID).
CREATE INDEX IF NOT EXISTS idx_email_messages_account_folder_uid
    ON email_messages (account_email, folder, uid, uidvalidity);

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
    attachments_text,
    tokenize = 'porter unicode61 remove_diacritics 2'
);

CREATE TRIGGER IF NOT EXISTS email_messages_ai_v33 AFTER INSERT ON email_messages BEGIN
    INSERT INTO email_messages_fts (rowid, account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs,
                                    snippet, body_text, attachments_text)
    VALUES (new.rowid, new.account_email, new.folder, new.uid, new.uidvalidity, new.subject, new.from_addr,
            new.to_addrs, new.snippet,
            COALESCE((SELECT b.body_text FROM email_message_bodies b
                      WHERE b.account_email = new.account_email AND b.folder = new.folder
                        AND b.uidvalidity = new.uidvalidity AND b.uid = new.uid), ''),
            COALESCE((SELECT a.attachments_text FROM email_message_attachments_text a
                      WHERE a.account_email = new.account_email AND a.folder = new.folder
                        AND a.uidvalidity = new.uidvalidity AND a.uid = new.uid), ''));
END;

CREATE TRIGGER IF NOT EXISTS email_messages_ad_v33 AFTER DELETE ON email_messages BEGIN
    DELETE FROM email_messages_fts WHERE rowid = old.rowid;
END;

-- Flags, read state, categories and the like leave the index alone.
CREATE TRIGGER IF NOT EXISTS email_messages_au_v33 AFTER UPDATE ON email_messages
WHEN old.rowid IS NOT new.rowid
  OR old.account_email IS NOT new.account_email OR old.folder IS NOT new.folder
  OR old.uid IS NOT new.uid OR old.uidvalidity IS NOT new.uidvalidity
  OR old.subject IS NOT new.subject OR old.from_addr IS NOT new.from_addr
  OR old.to_addrs IS NOT new.to_addrs OR old.snippet IS NOT new.snippet
BEGIN
    DELETE FROM email_messages_fts WHERE rowid = old.rowid;
    INSERT INTO email_messages_fts (rowid, account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs,
                                    snippet, body_text, attachments_text)
    VALUES (new.rowid, new.account_email, new.folder, new.uid, new.uidvalidity, new.subject, new.from_addr,
            new.to_addrs, new.snippet,
            COALESCE((SELECT b.body_text FROM email_message_bodies b
                      WHERE b.account_email = new.account_email AND b.folder = new.folder
                        AND b.uidvalidity = new.uidvalidity AND b.uid = new.uid), ''),
            COALESCE((SELECT a.attachments_text FROM email_message_attachments_text a
                      WHERE a.account_email = new.account_email AND a.folder = new.folder
                        AND a.uidvalidity = new.uidvalidity AND a.uid = new.uid), ''));
END;

CREATE TRIGGER IF NOT EXISTS email_bodies_ai_v33 AFTER INSERT ON email_message_bodies BEGIN
    UPDATE email_messages_fts SET body_text = new.body_text
    WHERE rowid = (SELECT m.rowid FROM email_messages m
                   WHERE m.account_email = new.account_email AND m.folder = new.folder
                     AND m.uidvalidity = new.uidvalidity AND m.uid = new.uid);
END;

CREATE TRIGGER IF NOT EXISTS email_bodies_au_v33 AFTER UPDATE ON email_message_bodies BEGIN
    UPDATE email_messages_fts SET body_text = new.body_text
    WHERE rowid = (SELECT m.rowid FROM email_messages m
                   WHERE m.account_email = new.account_email AND m.folder = new.folder
                     AND m.uidvalidity = new.uidvalidity AND m.uid = new.uid);
END;

CREATE TRIGGER IF NOT EXISTS email_bodies_ad_v33 AFTER DELETE ON email_message_bodies BEGIN
    UPDATE email_messages_fts SET body_text = ''
    WHERE rowid = (SELECT m.rowid FROM email_messages m
                   WHERE m.account_email = old.account_email AND m.folder = old.folder
                     AND m.uidvalidity = old.uidvalidity AND m.uid = old.uid);
END;

CREATE TRIGGER IF NOT EXISTS email_attachments_text_ai_v33 AFTER INSERT ON email_message_attachments_text BEGIN
    UPDATE email_messages_fts SET attachments_text = new.attachments_text
    WHERE rowid = (SELECT m.rowid FROM email_messages m
                   WHERE m.account_email = new.account_email AND m.folder = new.folder
                     AND m.uidvalidity = new.uidvalidity AND m.uid = new.uid);
END;

CREATE TRIGGER IF NOT EXISTS email_attachments_text_au_v33 AFTER UPDATE ON email_message_attachments_text BEGIN
    UPDATE email_messages_fts SET attachments_text = new.attachments_text
    WHERE rowid = (SELECT m.rowid FROM email_messages m
                   WHERE m.account_email = new.account_email AND m.folder = new.folder
                     AND m.uidvalidity = new.uidvalidity AND m.uid = new.uid);
END;

CREATE TRIGGER IF NOT EXISTS email_attachments_text_ad_v33 AFTER DELETE ON email_message_attachments_text BEGIN
    UPDATE email_messages_fts SET attachments_text = ''
    WHERE rowid = (SELECT m.rowid FROM email_messages m
                   WHERE m.account_email = old.account_email AND m.folder = old.folder
                     AND m.uidvalidity = old.uidvalidity AND m.uid = old.uid);
END;

INSERT INTO email_messages_fts (rowid, account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, snippet,
                                body_text, attachments_text)
SELECT m.rowid, m.account_email, m.folder, m.uid, m.uidvalidity, m.subject, m.from_addr, m.to_addrs, m.snippet,
       COALESCE(b.body_text, ''), COALESCE(a.attachments_text, '')
FROM email_messages m
LEFT JOIN email_message_bodies b
       ON b.account_email = m.account_email AND b.folder = m.folder
      AND b.uidvalidity = m.uidvalidity AND b.uid = m.uid
LEFT JOIN email_message_attachments_text a
       ON a.account_email = m.account_email AND a.folder = m.folder
      AND a.uidvalidity = m.uidvalidity AND a.uid = m.uid;
