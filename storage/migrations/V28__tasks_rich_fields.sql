-- The fields of a calendar to-do beside the plain completed flag.

ALTER TABLE tasks ADD COLUMN start_date TEXT;
ALTER TABLE tasks ADD COLUMN status TEXT NOT NULL DEFAULT 'notStarted';
ALTER TABLE tasks ADD COLUMN percent_complete INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tasks ADD COLUMN reminder_at TEXT;
