-- Words the user added to the spelling dictionary, per language. One user per installation.

CREATE TABLE IF NOT EXISTS user_dictionary (
    palavra  TEXT NOT NULL,
    language TEXT NOT NULL DEFAULT 'pt-BR',
    added_at INTEGER NOT NULL,
    PRIMARY KEY (palavra, language)
);

CREATE INDEX IF NOT EXISTS idx_user_dict_language ON user_dictionary (language);
