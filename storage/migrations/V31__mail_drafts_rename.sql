-- The drafts table under its present name; stored drafts are kept. A renamed table keeps its
-- index under the old name and SQLite cannot rename an index, so it is dropped and re-created.

ALTER TABLE outlook_drafts RENAME TO mail_drafts;
DROP INDEX IF EXISTS idx_outlook_drafts_account;
CREATE INDEX IF NOT EXISTS idx_mail_drafts_account ON mail_drafts (account_email, updated_at DESC);
