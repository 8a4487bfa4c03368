-- Contact photos: the media type and the base64 payload; NULL means no photo.

ALTER TABLE contacts ADD COLUMN photo_mime TEXT;
ALTER TABLE contacts ADD COLUMN photo_base64 TEXT;
