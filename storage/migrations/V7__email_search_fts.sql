-- Full-text index over the cached summaries. It keeps its own copy of the text: the cache has a
-- composite key and no stable rowid for an external-content table.

CREATE VIRTUAL TABLE IF NOT EXISTS email_messages_fts USING fts5(
    account_email UNINDEXED,
    folder UNINDEXED,
    uid UNINDEXED,
    uidvalidity UNINDEXED,
    subject,
    from_addr,
    to_addrs,
    snippet,
    tokenize = 'porter unicode61 remove_diacritics 2'
);

CREATE TRIGGER IF NOT EXISTS email_messages_ai AFTER INSERT ON email_messages BEGIN
    INSERT INTO email_messages_fts (account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, snippet)
    VALUES (new.account_email, new.folder, new.uid, new.uidvalidity, new.subject, new.from_addr, new.to_addrs, new.snippet);
END;

CREATE TRIGGER IF NOT EXISTS email_messages_ad AFTER DELETE ON email_messages BEGIN
    DELETE FROM email_messages_fts
    WHERE account_email = old.account_email AND folder = old.folder
      AND uidvalidity = old.uidvalidity AND uid = old.uid;
END;

CREATE TRIGGER IF NOT EXISTS email_messages_au AFTER UPDATE ON email_messages BEGIN
    DELETE FROM email_messages_fts
    WHERE account_email = old.account_email AND folder = old.folder
      AND uidvalidity = old.uidvalidity AND uid = old.uid;
    INSERT INTO email_messages_fts (account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, snippet)
    VALUES (new.account_email, new.folder, new.uid, new.uidvalidity, new.subject, new.from_addr, new.to_addrs, new.snippet);
END;

INSERT INTO email_messages_fts (account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, snippet)
SELECT account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, snippet FROM email_messages;
