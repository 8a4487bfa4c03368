-- The HTML part of a body, when the message has one. Never indexed.

ALTER TABLE email_message_bodies ADD COLUMN body_html TEXT;
