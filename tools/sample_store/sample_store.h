#pragma once
// Store files for tests, benchmarks and first runs, written through the store service's own
// file layer, so they are exactly what the program opens.
//
// Two ways to make one:
//   - WriteSampleStore: a realistic store of any size from a seed (mail-client folder tree,
//     every item class, a chosen share of exact duplicates within and across folders).
//   - WriteStore: an exact fixture, folder by folder and item by item, for tests that need
//     to know every value.
// ReadStoreSnapshot reads any store back into the same shape, for assertions.
//
// Example (a test fixture with one duplicate pair in the Inbox):
//     SampleStore store = MailClientSkeleton(QStringLiteral("Mail"));
//     SampleFolder* inbox = FindSampleFolder(store.top, {QStringLiteral("Inbox")});
//     inbox->items = {SampleItem::mail(QStringLiteral("Hello"), QStringLiteral("a@b.example")),
//                     SampleItem::mail(QStringLiteral("Hello"), QStringLiteral("a@b.example"))};
//     QString error;
//     ASSERT_TRUE(WriteStore(dir.filePath("mail.pst"), store, &error)) << error;
//     ...
//     const auto after = ReadStoreSnapshot(dir.filePath("mail.pst"), &error);
//     EXPECT_EQ(FindSampleFolder(after->top, {QStringLiteral("Inbox")})->items.size(), 1u);

#include "platform/msgstore/store_records.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One item: every value the store keeps (subject, body, sender e-mail and name, receiver
// names, transport headers or none, sending / receiving / expiry dates as automation dates,
// flag state, unread and sent states, message class) and its attachments.
struct SampleItem : ItemRecord {
    std::vector<AttachmentRecord> attachments;
    // Filled by ReadStoreSnapshot: the item's id in the file (ignored when writing and by ==).
    qint64 id = 0;

    SampleItem() { messageClass = QStringLiteral("IPM.Note"); }
    // A received mail with these values; the other values stay zero / empty.
    static SampleItem mail(const QString& subject, const QString& senderEmail = {},
                           const QString& body = {});

    bool operator==(const SampleItem& other) const {
        return static_cast<const ItemRecord&>(*this) == other && attachments == other.attachments;
    }
};

struct SampleFolder {
    // The top folder's name is not stored: it is always its store's display name.
    QString name;
    QString itemClass = QStringLiteral("IPM.Note");
    std::vector<SampleItem> items;
    std::vector<SampleFolder> subFolders;
};

struct SampleStore {
    QString displayName;
    SampleFolder top;
};

// The folder tree of a new mail-client store, without items: Deleted Items, Inbox (with
// Projects > Archive 2023 and Newsletters), Sent Items, Drafts, Outbox, Junk E-mail,
// Calendar (Holidays), Contacts (Suppliers), Tasks, Notes, Journal, each with its item class.
SampleStore MailClientSkeleton(const QString& displayName);

// Writes exactly the folders and items given (no folder is added) into a new store file.
// Fails, touching nothing, when something already exists at `path`.
bool WriteStore(const QString& path, const SampleStore& store, QString* error = nullptr);

// Reads a whole store back: folders in their order, items in the order a collection lists
// them (with their ids), all values and attachments. No value on failure (error set).
std::optional<SampleStore> ReadStoreSnapshot(const QString& path, QString* error = nullptr);

// The sub-folder reached from `top` by following these names; null when there is none.
SampleFolder* FindSampleFolder(SampleFolder& top, const QStringList& names);
const SampleFolder* FindSampleFolder(const SampleFolder& top, const QStringList& names);
// The items of a folder and of all folders below it.
int CountSampleItems(const SampleFolder& folder);
// Every folder's full path as the service gives it ("\\Name", "\\Name\Inbox", ...), in
// pre-order, top first.
QStringList SampleFolderPaths(const SampleStore& store);

struct SampleStoreOptions {
    quint32 seed = 1;
    int items = 1000;
    // The share of items (0 to 0.9) that are exact copies of an earlier item: equal in every
    // value and attachment. About half stand in the same folder as their original, the rest
    // in another folder of the same item class (or in Deleted Items).
    double duplicateShare = 0.1;
    // Empty: the file name without ".pst".
    QString displayName;
};

struct SampleStoreSummary {
    int folders = 0;
    int items = 0;
    int duplicates = 0;
    int duplicatesInSameFolder = 0;
    int duplicatesInOtherFolder = 0;
};

// Writes a realistic store of `options.items` items into a new file at `path` (the folder
// tree of MailClientSkeleton; mails with and without transport headers and attachments,
// appointments, contacts, tasks, notes and journal entries). No two originals agree in both
// subject and body, so any set of criteria that includes both Subject and Text finds exactly
// the planted duplicates when the whole file is searched. Subject alone or Text alone can find
// more: contacts that share a name share a subject, and short bodies repeat. The same options
// give the same file content. Fails, touching nothing, when something exists at `path`.
bool WriteSampleStore(const QString& path, const SampleStoreOptions& options,
                      QString* error = nullptr, SampleStoreSummary* summary = nullptr);
