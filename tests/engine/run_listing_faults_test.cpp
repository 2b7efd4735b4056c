// Runs on stores whose listings mislead: a folder that lists one item twice, and two folders
// that share one full path. Neither may cost an item, and neither run may claim success.

#include "engine/scan_in_place.h"
#include "tests/engine/run_fixture.h"

namespace run_test {
namespace {

const QString kCompletedWithErrors = QStringLiteral("Tessarine process completed with errors.");
const QString kNotProcessed = QStringLiteral("Items that could not be processed in this folder: ");
const QString kNotReached = QStringLiteral("The folder cannot be reached by its full path.");

class RunListingFaultsTest : public RunTest {};

SampleItem MailWithBody(const QString& subject, const QString& body) {
    return SampleItem::mail(subject, QStringLiteral("a@b.example"), body);
}

QStringList Bodies(const SampleFolder* folder) {
    QStringList bodies;
    if (folder != nullptr)
        for (const SampleItem& item : folder->items)
            bodies.append(item.body);
    return bodies;
}

} // namespace

// The service answers the fourth fetch of the Inbox with its first item again. That listing
// is the item that holds the key's first occurrence, not a duplicate of it: no action reaches
// it, it is not copied twice, and it is counted as not processed. The real duplicate at the
// second index is treated as usual.
TEST_F(RunListingFaultsTest, AnItemListedTwiceIsNeverItsOwnDuplicate) {
    const struct {
        const char* what;
        int nOutputMode;
        QStringList inboxAfter; // in the source (in place) or in the output (new store)
        QStringList savedLines;
    } cases[] = {
        {"in place", 2, {"a1", "b", "c"}, {}},
        {"new store", 1, {"a1", "b"}, {"Saving email:  [1/4]", "Saving email:  [3/4]"}},
    };
    theApp.m_nAction = ActionDeletePermanently;
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            WriteStoreFile(QStringLiteral("case%1/mail.pst").arg(++nCase),
                           TwoFolderStore(QStringLiteral("Mail"),
                                          {MailWithBody("A", "a1"), MailWithBody("A", "a2"),
                                           MailWithBody("B", "b"), MailWithBody("C", "c")},
                                          {}));
        SelectSingleFile(path, QStringLiteral("Mail"), {QStringLiteral("Inbox")});
        theApp.m_nOutputMode = c.nOutputMode;
        const QString out = UseOutputFolder(QStringLiteral("out%1").arg(nCase));
        ScopedServiceChange service;
        service.RewriteOn(
            [](DISPID dispid, WORD flags, const DISPPARAMS& params) {
                constexpr DISPID kGetItem = 0;
                return dispid == kGetItem && (flags & DISPATCH_PROPERTYGET) != 0 &&
                       params.cArgs() == 1 && params.rgvarg.front().vt() == VT_UI4 &&
                       params.rgvarg.front().ulVal() == 4;
            },
            [](DISPPARAMS& params) { params.rgvarg.front() = VARIANT::fromUI4(1); });
        m_prompts.ClearRecords();
        OpenRunPage();

        RunAndWait();

        ExpectEndWithErrors(
            QStringList{QStringLiteral("Total number of emails in folder: 4")} + c.savedLines +
            QStringList{QStringLiteral("Number of duplicate items found: 1"),
                        kNotProcessed +
                            QStringLiteral("1 (The store lists this item more than once.)")});
        const QString inboxOwner = c.nOutputMode == 2 ? path : out + QStringLiteral("mail.pst");
        EXPECT_EQ(Bodies(FindSampleFolder(Snapshot(inboxOwner).top, {QStringLiteral("Inbox")})),
                  c.inboxAfter);
        EXPECT_TRUE(PageIsIdle());
    }
}

// A folder named "a\b" beside a folder "a" that holds "b": both have the full path
// "\\Mail\a\b", which leads to only one of them. The other, with the folder below it, is
// counted as left out, in place by the folder listing and in a new store by the tree copy,
// and the run ends with errors; each of the two keeps at least the first of its items.
TEST_F(RunListingFaultsTest, FoldersSharingAFullPathAreNeverReportedAsDone) {
    SampleStore store = TwoFolderStore(QStringLiteral("Mail"), {}, {});
    SampleFolder a{QStringLiteral("a"), QStringLiteral("IPM.Note"), {}, {}};
    a.subFolders.push_back({QStringLiteral("b"),
                            QStringLiteral("IPM.Note"),
                            {MailWithBody("P", "p1"), MailWithBody("P", "p2")},
                            {}});
    store.top.subFolders.push_back(std::move(a));
    SampleFolder named{QStringLiteral("a\\b"),
                       QStringLiteral("IPM.Note"),
                       {MailWithBody("Q", "q1"), MailWithBody("Q", "q2")},
                       {}};
    named.subFolders.push_back({QStringLiteral("c"), QStringLiteral("IPM.Note"), {}, {}});
    store.top.subFolders.push_back(std::move(named));
    const struct {
        const char* what;
        int nOutputMode;
        QString line;
    } cases[] = {
        {"in place", 2,
         QStringLiteral("Folders that could not be processed in this pst file: 2 (") + kNotReached +
             QLatin1Char(')')},
        {"new store", 1,
         QStringLiteral("Folders that could not be copied to destination pst file: 2 (") +
             kNotReached + QLatin1Char(')')},
    };
    theApp.m_nAction = ActionDeletePermanently;
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteStoreFile(QStringLiteral("case%1/mail.pst").arg(++nCase), store);
        SelectFileList({path});
        theApp.m_nOutputMode = c.nOutputMode;
        UseOutputFolder(QStringLiteral("out%1").arg(nCase));
        m_prompts.ClearRecords();
        OpenRunPage();

        RunAndWait();

        const QStringList lines = ReportRunLines();
        EXPECT_EQ(lines.filter(c.line).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("\\\\Mail\\a\\b folder is processing....")).size(),
                  1);
        EXPECT_EQ(lines.last(), kCompletedWithErrors);
        EXPECT_EQ(m_prompts.Texts(), QStringList{kCompletedWithErrors});
        const SampleStore after = Snapshot(path);
        EXPECT_TRUE(Bodies(FindSampleFolder(after.top, {"a", "b"})).startsWith("p1"));
        EXPECT_TRUE(Bodies(FindSampleFolder(after.top, {"a\\b"})).startsWith("q1"));
    }
}

} // namespace run_test
