-- Threading headers of cached messages, for replies and the mailbox export.

ALTER TABLE email_messages ADD COLUMN cc_addrs TEXT;
ALTER TABLE email_messages ADD COLUMN bcc_addrs TEXT;
ALTER TABLE email_messages ADD COLUMN message_id TEXT;
ALTER TABLE email_messages ADD COLUMN in_reply_to TEXT;
ALTER TABLE email_messages ADD COLUMN msg_references TEXT;
