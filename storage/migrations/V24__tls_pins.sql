-- Certificates the user accepted, one pin per endpoint.

CREATE TABLE IF NOT EXISTS tls_pins (
    id                 INTEGER PRIMARY KEY AUTOINCREMENT,
    host               TEXT NOT NULL,
    port               INTEGER NOT NULL,
    protocol           TEXT NOT NULL CHECK (protocol IN ('imap', 'smtp', 'caldav', 'carddav')),
    fingerprint_sha256 BLOB NOT NULL,
    subject            TEXT,
    issuer             TEXT,
    self_signed        INTEGER NOT NULL DEFAULT 0,
    pinned_at          INTEGER NOT NULL,
    UNIQUE (host, port, protocol)
);

CREATE INDEX IF NOT EXISTS idx_tls_pins_host_port ON tls_pins (host, port);
