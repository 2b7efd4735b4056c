// The store builders: an exact fixture reads back as written, and the sample generator
// plants exactly the duplicates it reports, the same ones for the same seed.

#include "store_test_support.h"
#include "tools/sample_store/sample_store.h"

#include <QCryptographicHash>
#include <QFile>
#include <set>

// Googletest prints a SampleItem in a failed expectation with this, showing its subject, message
// class and attachment count.
void PrintTo(const SampleItem& item, std::ostream* out) {
    *out << '"' << item.subject.toStdString() << "\" in a " << item.messageClass.toStdString()
         << " with " << item.attachments.size() << " attachments";
}

namespace {

using SampleStoreTest = StoreServiceTest;

// Names, subjects and senders with quotes, semicolons, backslashes, newlines, SQL-like text and
// non-ASCII characters, so any place where writing or reading mishandles text shows up as a
// mismatch on read-back.
SampleStore trickyFixture() {
    SampleStore store = MailClientSkeleton(QStringLiteral("Mail \"ö\"; 'x'"));
    SampleFolder* inbox = FindSampleFolder(store.top, {QStringLiteral("Inbox")});
    SampleFolder odd;
    odd.name = QStringLiteral("a\\b; DROP TABLE items; --\n\"日本\"");
    inbox->subFolders.push_back(odd);
    SampleItem mail = SampleItem::mail(QStringLiteral("Re: \"quotes\"; semi\\colon\nline 2 ✓"),
                                       QStringLiteral("o'brien@example.com"),
                                       QStringLiteral("Body with \0 nothing odd"));
    mail.transportHeaders = QStringLiteral("Received: by x\r\n");
    // Fractional times must come back with their fractions, not rounded to whole numbers.
    mail.sentTime = 45000.25;
    mail.receivedTime = 45000.5;
    mail.unread = true;
    // The length 3 is given because the bytes start with a zero, which would otherwise end the
    // array before any byte.
    mail.attachments = {{QStringLiteral("a.bin"), QByteArray("\x00\x01\x02", 3)}};
    // The second item has no transport headers, and must read back with none rather than with an
    // empty value.
    inbox->items = {mail, SampleItem::mail(QStringLiteral("no headers"))};
    return store;
}

TEST_F(SampleStoreTest, FixtureReadsBackExactly) {
    const SampleStore written = trickyFixture();
    QString error;
    // On failure the error is filled in and streamed into the failure message.
    ASSERT_TRUE(WriteStore(path(QStringLiteral("f.pst")), written, &error)) << error.toStdString();
    const auto read = ReadStoreSnapshot(path(QStringLiteral("f.pst")), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->displayName, written.displayName);
    EXPECT_EQ(SampleFolderPaths(*read), SampleFolderPaths(written));
    const SampleFolder* inbox = FindSampleFolder(read->top, {QStringLiteral("Inbox")});
    ASSERT_TRUE(inbox);
    EXPECT_EQ(inbox->items, FindSampleFolder(written.top, {QStringLiteral("Inbox")})->items);
    EXPECT_FALSE(inbox->items[1].transportHeaders.has_value());
    EXPECT_NE(inbox->items[0].id, 0);
    // A second write to the same path is refused and leaves the file as it was.
    EXPECT_FALSE(WriteStore(path(QStringLiteral("f.pst")), SampleStore{}, &error));
    // The refused write of an empty store must not have cut the file: it still has as many
    // subfolders as the fixture.
    EXPECT_EQ(ReadStoreSnapshot(path(QStringLiteral("f.pst")))->top.subFolders.size(),
              written.top.subFolders.size());
}

// Every item whose subject and body repeat an earlier item's is a planted duplicate, and all
// its other values match too.
TEST_F(SampleStoreTest, GeneratorPlantsTheDuplicatesItReports) {
    SampleStoreOptions options;
    options.seed = 7;
    options.items = 600;
    // 600 items with a 0.25 duplicate share gives 150 duplicates, the count the summary must
    // report.
    options.duplicateShare = 0.25;
    SampleStoreSummary summary;
    QString error;
    ASSERT_TRUE(WriteSampleStore(path(QStringLiteral("s.pst")), options, &error, &summary))
        << error.toStdString();
    EXPECT_EQ(summary.items, 600);
    EXPECT_EQ(summary.duplicates, 150);
    EXPECT_GT(summary.duplicatesInSameFolder, 0);
    EXPECT_GT(summary.duplicatesInOtherFolder, 0);

    const auto store = ReadStoreSnapshot(path(QStringLiteral("s.pst")), &error);
    ASSERT_TRUE(store) << error.toStdString();
    // The options set no display name, and the store is expected to be named "s", like the file
    // s.pst.
    EXPECT_EQ(store->displayName, QStringLiteral("s"));
    EXPECT_EQ(CountSampleItems(store->top), 600);
    std::vector<const SampleItem*> all;
    // It is a std::function so the lambda can call itself for each subfolder; the pointers it
    // collects stay valid while `store` lives.
    std::function<void(const SampleFolder&)> collect = [&](const SampleFolder& folder) {
        for (const SampleItem& item : folder.items)
            all.push_back(&item);
        for (const SampleFolder& child : folder.subFolders)
            collect(child);
    };
    collect(store->top);
    // Keyed by subject and body: the first item with a pair is kept, and each later one counts as
    // a repeat and must equal that first item in every value.
    std::map<std::pair<QString, QString>, const SampleItem*> firsts;
    std::set<QString> classes;
    int repeats = 0;
    int withHeaders = 0;
    int withAttachments = 0;
    for (const SampleItem* item : all) {
        classes.insert(item->messageClass);
        withHeaders += item->transportHeaders.has_value();
        withAttachments += !item->attachments.empty();
        const auto [first, inserted] = firsts.emplace(std::pair(item->subject, item->body), item);
        if (!inserted) {
            ++repeats;
            EXPECT_EQ(*first->second, *item);
        }
    }
    EXPECT_EQ(repeats, summary.duplicates);
    // The generator is expected to use six distinct message classes.
    EXPECT_EQ(classes.size(), 6u);
    EXPECT_GT(withHeaders, 0);
    EXPECT_GT(withAttachments, 0);
}

TEST_F(SampleStoreTest, SameOptionsGiveTheSameContent) {
    SampleStoreOptions options;
    options.items = 200;
    options.displayName = QStringLiteral("Same");
    // Both files use the default seed, so their inboxes must be identical; seed 2 must give a
    // different inbox.
    ASSERT_TRUE(WriteSampleStore(path(QStringLiteral("1.pst")), options));
    ASSERT_TRUE(WriteSampleStore(path(QStringLiteral("2.pst")), options));
    options.seed = 2;
    ASSERT_TRUE(WriteSampleStore(path(QStringLiteral("3.pst")), options));
    const auto one = ReadStoreSnapshot(path(QStringLiteral("1.pst")));
    const auto two = ReadStoreSnapshot(path(QStringLiteral("2.pst")));
    const auto three = ReadStoreSnapshot(path(QStringLiteral("3.pst")));
    const auto inbox = [](const std::optional<SampleStore>& store) {
        return FindSampleFolder(store->top, {QStringLiteral("Inbox")})->items;
    };
    EXPECT_EQ(inbox(one), inbox(two));
    EXPECT_NE(inbox(one), inbox(three));
}

} // namespace
