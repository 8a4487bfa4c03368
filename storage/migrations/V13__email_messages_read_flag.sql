-- The seen state in its own column: a flag change is one integer update, and unread counts need
-- no parsing of the flags text.

ALTER TABLE email_messages ADD COLUMN read INTEGER NOT NULL DEFAULT 0;
