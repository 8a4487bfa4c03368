-- The server's ETag of each calendar event, kept from a listing to the next update or delete.

CREATE TABLE IF NOT EXISTS calendar_event_etags (
    uid         TEXT NOT NULL,
    account_url TEXT NOT NULL,
    etag        TEXT NOT NULL,
    updated_at  INTEGER NOT NULL,
    PRIMARY KEY (uid, account_url)
);

CREATE INDEX IF NOT EXISTS idx_calendar_event_etags_account ON calendar_event_etags (account_url);
