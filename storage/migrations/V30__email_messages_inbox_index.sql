-- Matches the folder listing's filter and order, so a page comes in index order without a sort.

CREATE INDEX IF NOT EXISTS idx_email_messages_inbox
    ON email_messages (account_email, folder, date_iso DESC, uid DESC);
