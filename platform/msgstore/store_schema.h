#pragma once
// The tables and indexes the service writes into every new store file; a file holding
// anything else is not one of ours.

inline constexpr const char* kStoreSchema = R"sql(
CREATE TABLE store (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    display_name TEXT NOT NULL,
    file_format INTEGER NOT NULL,
    root_folder_id INTEGER NOT NULL
);
CREATE TABLE folders (
    id INTEGER PRIMARY KEY,
    parent_id INTEGER REFERENCES folders(id),
    name TEXT NOT NULL,
    item_class TEXT NOT NULL,
    position INTEGER NOT NULL,
    UNIQUE (parent_id, name)
);
CREATE TABLE items (
    id INTEGER PRIMARY KEY,
    folder_id INTEGER NOT NULL REFERENCES folders(id),
    message_class TEXT NOT NULL,
    subject TEXT NOT NULL,
    sender_email TEXT NOT NULL,
    sender_name TEXT NOT NULL,
    receiver_names TEXT NOT NULL,
    sent_time REAL NOT NULL,
    received_time REAL NOT NULL,
    expiry_time REAL NOT NULL,
    flag_state INTEGER NOT NULL,
    unread INTEGER NOT NULL,
    sent INTEGER NOT NULL,
    body TEXT NOT NULL,
    transport_headers TEXT
);
CREATE INDEX items_by_folder ON items (folder_id, id);
CREATE TABLE attachments (
    id INTEGER PRIMARY KEY,
    item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    data BLOB NOT NULL
);
CREATE INDEX attachments_by_item ON attachments (item_id, id);
)sql";
