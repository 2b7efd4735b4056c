// Runs on stores whose listings mislead: a folder that lists one item twice, two folders that
// share one full path, a ticked folder renamed since it was listed, and folders whose items
// cannot be listed. None may cost an item, and no such run may claim success.

#include "app/pages/velmora_single_pst_file_dlg.h"
#include "engine/scan_in_place.h"
#include "tests/engine/run_fixture.h"

namespace run_test {
namespace {

const QString kCompletedWithErrors = QStringLiteral("Tessarine process completed with errors.");
const QString kNotProcessed = QStringLiteral("Items that could not be processed in this folder: ");
const QString kNotReached = QStringLiteral("The folder cannot be reached by its full path.");
const QString kFoldersNotProcessed =
    QStringLiteral("Folders that could not be processed in this pst file: ");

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

// The single-store page's load of `path`, with every folder it offers ticked for the run.
void LoadAndTickEveryFolder(const QString& path) {
    theApp.m_strSinglePstPath = path;
    CVelmoraSinglePSTFileDlg page(nullptr);
    WaitForWorkerEnd(page, [&page] { page.Create(); });
    theApp.m_arrSelectedFolders.clear();
    EXPECT_TRUE(page.CollectCheckedFolders());
}

} // namespace

// The service answers the fourth fetch of the Inbox with its first item again. That listing
// is the item that holds the key's first occurrence, not a duplicate of it: no action reaches
// it, it is not copied twice, and it is counted as not processed. The real duplicate at the
// second index is treated as usual. An item with nothing to compare (only "Internet header"
// ticked, mail without transport headers) holds no first occurrence, and its second listing
// is told all the same.
TEST_F(RunListingFaultsTest, AnItemListedTwiceIsNeverItsOwnDuplicate) {
    const struct {
        const char* what;
        int nOutputMode;
        bool bNothingToCompare;
        QStringList inboxAfter; // in the source (in place) or in the output (new store)
        QStringList savedLines;
        int nDuplicates;
    } cases[] = {
        {"in place", 2, false, {"a1", "b", "c"}, {}, 1},
        {"new store", 1, false, {"a1", "b"}, {"Saving email:  [1/4]", "Saving email:  [3/4]"}, 1},
        {"in place, nothing to compare", 2, true, {"a1", "a2", "b", "c"}, {}, 0},
        {"new store, nothing to compare",
         1,
         true,
         {"a1", "a2", "b"},
         {"Saving email:  [1/4]", "Saving email:  [2/4]", "Saving email:  [3/4]"},
         0},
    };
    theApp.m_nAction = ActionDeletePermanently;
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        theApp.m_bCompareSubject = c.bNothingToCompare ? 0 : 1;
        theApp.m_bCompareSenderEmail = c.bNothingToCompare ? 0 : 1;
        theApp.m_bCompareInternetHeader = c.bNothingToCompare ? 1 : 0;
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
            QStringList{QStringLiteral("Number of duplicate items found: %1").arg(c.nDuplicates),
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
// counted as left out, in place by the folder listing (in a one-file run by the single-store
// page, which does not offer it) and in a new store by the tree copy, and the run ends with
// errors; each of the two keeps at least the first of its items.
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
    const QString notProcessed = kFoldersNotProcessed + QStringLiteral("2 (") + kNotReached + ')';
    const QString notCopied =
        QStringLiteral("Folders that could not be copied to destination pst file: 2 (") +
        kNotReached + QLatin1Char(')');
    const struct {
        const char* what;
        int nSourceMode;
        int nOutputMode;
        QString line;
    } cases[] = {
        {"list, in place", 2, 2, notProcessed},
        {"list, new store", 2, 1, notCopied},
        {"one file, in place", 1, 2, notProcessed},
        {"one file, new store", 1, 1, notCopied},
    };
    theApp.m_nAction = ActionDeletePermanently;
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteStoreFile(QStringLiteral("case%1/mail.pst").arg(++nCase), store);
        if (c.nSourceMode == 2) {
            SelectFileList({path});
        } else {
            LoadAndTickEveryFolder(path);
            theApp.m_nSourceMode = 1;
        }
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

// A ticked folder that another program renamed after the page listed it is no longer where
// the run looks for it: it is counted as not processed, and the run does not claim success.
TEST_F(RunListingFaultsTest, ATickedFolderRenamedSinceItWasListedIsCounted) {
    SampleStore store = TwoFolderStore(QStringLiteral("Mail"),
                                       {Mail(QStringLiteral("A")), Mail(QStringLiteral("A"))},
                                       {Mail(QStringLiteral("S"))});
    store.top.subFolders.push_back({QStringLiteral("Projects 2024"),
                                    QStringLiteral("IPM.Note"),
                                    {Mail(QStringLiteral("P")), Mail(QStringLiteral("Q"))},
                                    {}});
    theApp.m_nAction = ActionDeletePermanently;
    int nCase = 0;
    for (const int nOutputMode : {2, 1}) {
        SCOPED_TRACE(nOutputMode == 2 ? "in place" : "new store");
        const QString path = WriteStoreFile(QStringLiteral("case%1/mail.pst").arg(++nCase), store);
        // The page listed "Projects"; it is "Projects 2024" by the time the run starts.
        SelectSingleFile(path, QStringLiteral("Mail"),
                         {QStringLiteral("Inbox"), QStringLiteral("Projects")});
        theApp.m_nOutputMode = nOutputMode;
        UseOutputFolder(QStringLiteral("out%1").arg(nCase));
        m_prompts.ClearRecords();
        OpenRunPage();

        RunAndWait();

        ExpectEndWithErrors(
            {QStringLiteral("\\\\Mail\\Projects folder is processing...."),
             kFoldersNotProcessed +
                 QStringLiteral("1 (The folder could not be found in the source pst file.)")});
        EXPECT_EQ(SubjectsIn(Snapshot(path), QStringLiteral("Projects 2024")),
                  (QStringList{"P", "Q"}));
    }
}

// A folder whose item list the store cannot give is counted as not processed with the
// store's reason, in one-file and list runs alike, in place and into a new store.
TEST_F(RunListingFaultsTest, FoldersWhoseItemsCannotBeListedAreCounted) {
    const QString kUnreadable = QStringLiteral("The folder's contents table cannot be read.");
    const SampleStore store = TwoFolderStore(QStringLiteral("Mail"),
                                             {Mail(QStringLiteral("A")), Mail(QStringLiteral("A"))},
                                             {Mail(QStringLiteral("S"))});
    const struct {
        const char* what;
        int nSourceMode;
        int nOutputMode;
        QString lastFolder;
        int nFolders;
    } cases[] = {
        {"one file, in place", 1, 2, QStringLiteral("\\\\Mail\\Sent Items"), 2},
        {"one file, new store", 1, 1, QStringLiteral("\\\\Mail\\Sent Items"), 2},
        // Across the file, Deleted Items comes last.
        {"list, in place", 2, 2, QStringLiteral("\\\\Mail\\Deleted Items"), 5},
        {"list, new store", 2, 1, QStringLiteral("\\\\Mail\\Deleted Items"), 5},
    };
    theApp.m_nAction = ActionDeletePermanently;
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteStoreFile(QStringLiteral("case%1/mail.pst").arg(++nCase), store);
        if (c.nSourceMode == 1)
            SelectSingleFile(path, QStringLiteral("Mail"),
                             {QStringLiteral("Inbox"), QStringLiteral("Sent Items")});
        else
            SelectFileList({path});
        theApp.m_nOutputMode = c.nOutputMode;
        UseOutputFolder(QStringLiteral("out%1").arg(nCase));
        constexpr DISPID kItems = 0x11;
        ScopedServiceChange service;
        service.FailOn(
            [](DISPID dispid, WORD flags, const DISPPARAMS& params) {
                return dispid == kItems && (flags & DISPATCH_PROPERTYGET) != 0 &&
                       params.cArgs() == 0;
            },
            kUnreadable);
        m_prompts.ClearRecords();
        OpenRunPage();

        RunAndWait();

        ExpectEndWithErrors(
            {c.lastFolder + QStringLiteral(" folder is processing...."),
             kFoldersNotProcessed + QStringLiteral("%1 (%2)").arg(c.nFolders).arg(kUnreadable)});
        EXPECT_EQ(SubjectsIn(Snapshot(path), QStringLiteral("Inbox")), (QStringList{"A", "A"}));
    }
}

} // namespace run_test
