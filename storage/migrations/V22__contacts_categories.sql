-- Contact categories as a JSON array of names.

ALTER TABLE contacts ADD COLUMN categories_json TEXT NOT NULL DEFAULT '[]';
