// The four kinds of run end to end on real store files, through the run page: what the
// stores hold afterwards, the report and log lines in order, the search scope, output names
// and the profile attachment.

#include "tests/engine/run_fixture.h"

#include <atomic>

namespace run_test {
namespace {

// Compared whole against the last report line, the log and the boxes.
const QString kCompleted = QStringLiteral("Tessarine process completed successfully.");

// Adds the mail sample, and a writer for it that takes a path per run.
class RunVariantsTest : public RunTest {
protected:
    // "Mail": Inbox [A, A, B], Sent Items [A, C] and Sent Items > Tasks Here (empty); A is
    // unread and B sent, so the two states a copy carries over can be seen.
    SampleStore MailStore() const {
        // a is reused for all three copies of A, so they carry the same unread flag and count as
        // one item.
        SampleItem a = Mail(QStringLiteral("A"));
        a.unread = true;
        SampleItem b = Mail(QStringLiteral("B"));
        b.sent = true;
        // Inbox gets two copies of a and B; Sent Items gets a third copy of a and C.
        return TwoFolderStore(QStringLiteral("Mail"), {a, a, b}, {a, Mail(QStringLiteral("C"))});
    }
    // Runs within one test pass their own names, so earlier files are not overwritten.
    QString WriteMailStore(const QString& name = QStringLiteral("src/mail.pst")) {
        return WriteStoreFile(name, MailStore());
    }
};

// A single-file run into a new store: only first occurrences are copied, into a tree shaped like
// the source's.
TEST_F(RunVariantsTest, NewStoreSingleCopiesFirstOccurrencesIntoTheSameTree) {
    const QString source = WriteMailStore();
    SelectSingleFile(source, QStringLiteral("Mail"),
                     {QString(), QStringLiteral("Inbox"), QStringLiteral("Sent Items")});
    const QString out = UseOutputFolder();
    // Attaching is on, so the attach line and the attached store can be checked.
    theApp.m_bAddToProfile = 1;

    RunAndWait();

    // Only first occurrences get a Saving line, numbered by their place in the folder: in Inbox
    // [1/3] and [3/3], as item 2 repeats item 1. In Sent Items A repeats Inbox's A, so only [2/2]
    // for C, and each folder counts one repeat.
    const QStringList expected = {
        QStringLiteral("Tessarine process starts:   <time>"),
        source + QStringLiteral(" is processing."),
        QStringLiteral("File Size(Bytes):  ") + theApp.m_strSinglePstSize,
        QStringLiteral("Output pst file: ") + out + QStringLiteral("mail.pst is processing."),
        QStringLiteral("Copying folder structure to destination pst file."),
        QStringLiteral("Copying folder structure to destination pst file done."),
        QStringLiteral("Total number of selected folders pst file: 3"),
        QStringLiteral("\\\\Mail folder is processing...."),
        QStringLiteral("\\\\Mail\\Inbox folder is processing...."),
        QStringLiteral("Total number of emails in folder: 3"),
        QStringLiteral("Saving email:  [1/3]"),
        QStringLiteral("Saving email:  [3/3]"),
        QStringLiteral("Number of duplicate items found: 1"),
        QStringLiteral("\\\\Mail\\Sent Items folder is processing...."),
        QStringLiteral("Total number of emails in folder: 2"),
        QStringLiteral("Saving email:  [2/2]"),
        QStringLiteral("Number of duplicate items found: 1"),
        QStringLiteral("Attach pst file in ms outlook."),
        kCompleted,
    };
    // The log receives the same lines in the same order.
    EXPECT_EQ(ReportRunLines(), expected);
    EXPECT_EQ(LogRunLines(), expected);
    EXPECT_EQ(m_prompts.Texts(), QStringList{kCompleted});
    EXPECT_TRUE(PageIsIdle());
    // Both sessions are released when the run ends.
    EXPECT_EQ(m_page->m_pSourceSession, nullptr);
    EXPECT_EQ(m_page->m_pOutputSession, nullptr);

    const SampleStore before = MailStore();
    const SampleStore output = Snapshot(out + QStringLiteral("mail.pst"));
    EXPECT_EQ(output.displayName, QStringLiteral("Mail"));
    // TreeShape compares folder names and kinds, so the output tree matches the source's although
    // items were left out.
    EXPECT_EQ(TreeShape(output.top), TreeShape(before.top));
    const SampleFolder* inbox = FindSampleFolder(output.top, {QStringLiteral("Inbox")});
    ASSERT_NE(inbox, nullptr);
    ASSERT_EQ(inbox->items.size(), 2u);
    // The copies keep their flags: the first A is still unread and B still sent; subFolders[1] of
    // the sample is its Inbox.
    EXPECT_EQ(inbox->items[0], before.top.subFolders[1].items[0]); // A, unread
    EXPECT_EQ(inbox->items[1], before.top.subFolders[1].items[2]); // B, sent
    EXPECT_EQ(SubjectsIn(output, QStringLiteral("Sent Items")), QStringList{QStringLiteral("C")});
    // The source is only read.
    EXPECT_EQ(Snapshot(source).top.subFolders[1].items.size(), 3u);
    // The new store, not the source, is attached, under the source's display name.
    EXPECT_EQ(AttachedUnder(TestFolder()),
              (QList<AttachedStore>{{out + QStringLiteral("mail.pst"), QStringLiteral("Mail")}}));
}

// Every new store has a "Deleted Items"; a source folder "Deleted items" is that folder, as
// folder names are matched without regard to letter case, and its items go into it.
TEST_F(RunVariantsTest, NewStoreTakesASourceFolderIntoItsFolderOfTheSameNameInAnyCase) {
    // A store built by hand, with no Sent Items, whose first folder is "Deleted items" in lower
    // case.
    SampleStore store;
    store.displayName = QStringLiteral("Mail");
    store.top.subFolders = {
        {QStringLiteral("Deleted items"),
         QStringLiteral("IPM.Note"),
         {Mail(QStringLiteral("A")), Mail(QStringLiteral("A")), Mail(QStringLiteral("B"))},
         {}},
        {QStringLiteral("Inbox"), QStringLiteral("IPM.Note"), {Mail(QStringLiteral("C"))}, {}},
    };
    const QString source = WriteStoreFile(QStringLiteral("src/mail.pst"), store);
    SelectSingleFile(source, QStringLiteral("Mail"),
                     {QStringLiteral("Deleted items"), QStringLiteral("Inbox")});
    const QString out = UseOutputFolder();

    RunAndWait();

    EXPECT_EQ(ReportRunLines().last(), kCompleted);
    const SampleStore output = Snapshot(out + QStringLiteral("mail.pst"));
    // Only two folders in the output: the source's "Deleted items" went into the new store's
    // "Deleted Items" instead of making a second folder.
    EXPECT_EQ(TreeShape(output.top), (QStringList{QStringLiteral("Deleted Items:IPM.Note"),
                                                  QStringLiteral("Inbox:IPM.Note")}));
    // Its repeated A is dropped there as in any other folder.
    EXPECT_EQ(SubjectsIn(output, QStringLiteral("Deleted Items")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(SubjectsIn(output, QStringLiteral("Inbox")), QStringList{QStringLiteral("C")});
}

// The same item in two folders of one file: kept in both with the same-folder scope, once
// with the across-file scope; in new files and in place alike.
TEST_F(RunVariantsTest, SearchScopeDecidesWhetherFoldersShareKeys) {
    // One row per output mode and search scope, with what Sent Items should hold after the run.
    struct Case {
        int nOutputMode;
        int nScope;
        QStringList sentItems;
    };
    // Scope 1 keeps keys per folder, so Sent Items keeps its A; scope 2 shares them over the file,
    // so that A is a repeat of Inbox's.
    const Case cases[] = {
        {1, 1, {QStringLiteral("A"), QStringLiteral("C")}},
        {1, 2, {QStringLiteral("C")}},
        {2, 1, {QStringLiteral("A"), QStringLiteral("C")}},
        {2, 2, {QStringLiteral("C")}},
    };
    int nRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "output mode " << c.nOutputMode << ", scope " << c.nScope);
        // Each row writes its own store and output folder, so rows do not meet.
        const QString name = QStringLiteral("run%1/mail.pst").arg(++nRun);
        const QString source = WriteMailStore(name);
        SelectSingleFile(source, QStringLiteral("Mail"),
                         {QStringLiteral("Inbox"), QStringLiteral("Sent Items")});
        theApp.m_nOutputMode = c.nOutputMode;
        theApp.m_nSearchScope = c.nScope;
        const QString out = UseOutputFolder(QStringLiteral("out%1").arg(nRun));
        OpenRunPage();
        RunAndWait();
        // A new-store run leaves its result in the output folder, an in-place run in the source
        // file.
        const QString result = c.nOutputMode == 1 ? out + QStringLiteral("mail.pst") : source;
        const SampleStore after = Snapshot(result);
        // Inbox loses its repeated A in every row.
        EXPECT_EQ(SubjectsIn(after, QStringLiteral("Inbox")),
                  (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        EXPECT_EQ(SubjectsIn(after, QStringLiteral("Sent Items")), c.sentItems);
    }
}

// In place on one file with action 0: repeats are deleted outright, not moved.
TEST_F(RunVariantsTest, InPlaceSingleRemovesRepeatsFromTheTickedFolders) {
    const QString source = WriteMailStore();
    SelectSingleFile(source, QStringLiteral("Mail"),
                     {QString(), QStringLiteral("Inbox"), QStringLiteral("Sent Items")});
    theApp.m_nOutputMode = 2;
    theApp.m_nAction = 0; // Delete Permanently
    theApp.m_bAddToProfile = 1;

    RunAndWait();

    // The in-place header reads "Duplicate Removing" and no Saving lines are written, as nothing
    // is copied; the folder count is 3, the number of ticked folders, where list runs below report
    // 5 for the same kind of store.
    const QStringList expected = {
        QStringLiteral("Duplicate Removing process starts:   <time>"),
        source + QStringLiteral(" is processing."),
        QStringLiteral("File Size(Bytes):  ") + theApp.m_strSinglePstSize,
        QStringLiteral("Total number of folders found in source pst file: 3"),
        QStringLiteral("\\\\Mail folder is processing...."),
        QStringLiteral("\\\\Mail\\Inbox folder is processing...."),
        QStringLiteral("Total number of emails in folder: 3"),
        QStringLiteral("Number of duplicate items found: 1"),
        QStringLiteral("\\\\Mail\\Sent Items folder is processing...."),
        QStringLiteral("Total number of emails in folder: 2"),
        QStringLiteral("Number of duplicate items found: 1"),
        QStringLiteral("Attach pst file in ms outlook."),
        kCompleted,
    };
    EXPECT_EQ(ReportRunLines(), expected);
    EXPECT_EQ(LogRunLines(), expected);
    const SampleStore after = Snapshot(source);
    EXPECT_EQ(SubjectsIn(after, QStringLiteral("Inbox")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(SubjectsIn(after, QStringLiteral("Sent Items")), QStringList{QStringLiteral("C")});
    // Deleted Items is empty: with action 0 the repeats were not moved there.
    EXPECT_TRUE(SubjectsIn(after, QStringLiteral("Deleted Items")).isEmpty());
    // The source itself is attached.
    EXPECT_EQ(AttachedUnder(TestFolder()),
              (QList<AttachedStore>{{source, QStringLiteral("Mail")}}));
    EXPECT_TRUE(PageIsIdle());
}

// Two list files both named archive.pst: the outputs are archive.pst and 1archive.pst, and an
// item that both files hold is no duplicate across them.
TEST_F(RunVariantsTest, NewStoreListNamesOutputsApartAndKeepsFilesApart) {
    // Both files are named archive.pst but lie in different folders and have different display
    // names.
    const QString first =
        WriteStoreFile(QStringLiteral("a/archive.pst"),
                       TwoFolderStore(QStringLiteral("Arch1"),
                                      {Mail(QStringLiteral("X")), Mail(QStringLiteral("X"))},
                                      {Mail(QStringLiteral("Y"))}));
    const QString second =
        WriteStoreFile(QStringLiteral("b/archive.pst"),
                       TwoFolderStore(QStringLiteral("Arch2"), {Mail(QStringLiteral("X"))}, {}));
    SelectFileList({first, second});
    const QString out = UseOutputFolder();
    theApp.m_bAddToProfile = 1;

    RunAndWait();

    // Builds one file's block of expected lines; only the Inbox and Sent Items lines differ from
    // file to file.
    auto fileLines = [](const QString& path, const QString& size, const QString& output,
                        const QString& root, int nEmails, const QStringList& inboxLines,
                        const QStringList& sentLines) {
        // Each file reports its own email total and five folders, the same five that follow as
        // processing lines.
        QStringList lines = {
            path + QStringLiteral(" is processing."),
            QStringLiteral("File Size(Bytes):  ") + size,
            QStringLiteral("Destination pst file: ") + output + QStringLiteral(" is processing."),
            QStringLiteral("Copying folder structure to destination pst file."),
            QStringLiteral("Copying folder structure to destination pst file done."),
            QStringLiteral("Total number of emails found in source pst file: %1").arg(nEmails),
            QStringLiteral("Total number of folders found in source pst file: 5"),
            root + QStringLiteral(" folder is processing...."),
            root + QStringLiteral("\\Inbox folder is processing...."),
        };
        lines += inboxLines;
        lines.append(root + QStringLiteral("\\Sent Items folder is processing...."));
        lines += sentLines;
        lines.append(root + QStringLiteral("\\Sent Items\\Tasks Here folder is processing...."));
        // The across-file scope scans Deleted Items last.
        lines.append(root + QStringLiteral("\\Deleted Items folder is processing...."));
        return lines;
    };
    // The list header reads "Duplication Removing", unlike the in-place single header.
    QStringList expected = {QStringLiteral("Duplication Removing process starts:   <time>")};
    // First file: Inbox X, X gives [1/2] and one repeat; Y in Sent Items is new; 3 emails in all.
    expected += fileLines(first, CTessarineApp::GetFileSizeText(first),
                          out + QStringLiteral("archive.pst"), QStringLiteral("\\\\Arch1"), 3,
                          {QStringLiteral("Total number of emails in folder: 2"),
                           QStringLiteral("Saving email:  [1/2]"),
                           QStringLiteral("Number of duplicate items found: 1")},
                          {QStringLiteral("Total number of emails in folder: 1"),
                           QStringLiteral("Saving email:  [1/1]"),
                           QStringLiteral("Number of duplicate items found: 0")});
    // The second file's X is saved again as [1/1] with no repeat, as keys are not shared between
    // files; its empty Sent Items writes no lines of its own.
    expected += fileLines(second, CTessarineApp::GetFileSizeText(second),
                          out + QStringLiteral("1archive.pst"), QStringLiteral("\\\\Arch2"), 1,
                          {QStringLiteral("Total number of emails in folder: 1"),
                           QStringLiteral("Saving email:  [1/1]"),
                           QStringLiteral("Number of duplicate items found: 0")},
                          {});
    // List runs write "file(s)" in the attach line, once for all files.
    expected += {QStringLiteral("Attach pst file(s) in ms outlook."), kCompleted};
    EXPECT_EQ(ReportRunLines(), expected);
    EXPECT_EQ(LogRunLines(), expected);

    const SampleStore firstOut = Snapshot(out + QStringLiteral("archive.pst"));
    // The second output took the number 1 because archive.pst already existed from the first file.
    const SampleStore secondOut = Snapshot(out + QStringLiteral("1archive.pst"));
    EXPECT_EQ(firstOut.displayName, QStringLiteral("Arch1"));
    EXPECT_EQ(secondOut.displayName, QStringLiteral("Arch2"));
    EXPECT_EQ(SubjectsIn(firstOut, QStringLiteral("Inbox")), QStringList{QStringLiteral("X")});
    EXPECT_EQ(SubjectsIn(firstOut, QStringLiteral("Sent Items")), QStringList{QStringLiteral("Y")});
    EXPECT_EQ(SubjectsIn(secondOut, QStringLiteral("Inbox")), QStringList{QStringLiteral("X")});
    // Both outputs are attached, in list order, under their own display names.
    EXPECT_EQ(
        AttachedUnder(TestFolder()),
        (QList<AttachedStore>{{out + QStringLiteral("archive.pst"), QStringLiteral("Arch1")},
                              {out + QStringLiteral("1archive.pst"), QStringLiteral("Arch2")}}));
}

// In place over a list with action 2: repeats go to each file's Deleted Items.
TEST_F(RunVariantsTest, InPlaceListTreatsEveryFolderOfEveryFile) {
    const QString first =
        WriteStoreFile(QStringLiteral("a/one.pst"),
                       TwoFolderStore(QStringLiteral("One"),
                                      {Mail(QStringLiteral("X")), Mail(QStringLiteral("X"))},
                                      {Mail(QStringLiteral("X"))}));
    const QString second =
        WriteStoreFile(QStringLiteral("b/two.pst"),
                       TwoFolderStore(QStringLiteral("Two"), {Mail(QStringLiteral("X"))}, {}));
    SelectFileList({first, second});
    theApp.m_nOutputMode = 2;
    theApp.m_nAction = 2; // Move to deleted folder
    theApp.m_bAddToProfile = 1;

    RunAndWait();

    // In file One, Inbox X, X has one repeat and Sent Items' X is a repeat of it, so both are
    // moved and Deleted Items then holds 2 items. In file Two the lone X is no repeat, as files
    // never share keys; empty folders write only their processing line.
    QStringList expected = {
        QStringLiteral("Duplication Removing process starts:   <time>"),
        first + QStringLiteral(" is processing."),
        QStringLiteral("File Size(Bytes):  ") + CTessarineApp::GetFileSizeText(first),
        QStringLiteral("Total number of emails found in source pst file: 3"),
        QStringLiteral("Total number of folders found in source pst file: 5"),
        QStringLiteral("\\\\One folder is processing...."),
        QStringLiteral("\\\\One\\Inbox folder is processing...."),
        QStringLiteral("Total number of emails in folder: 2"),
        QStringLiteral("Number of duplicate items found: 1"),
        QStringLiteral("\\\\One\\Sent Items folder is processing...."),
        QStringLiteral("Total number of emails in folder: 1"),
        QStringLiteral("Number of duplicate items found: 1"),
        QStringLiteral("\\\\One\\Sent Items\\Tasks Here folder is processing...."),
        // Deleted Items comes last; the two repeats this run moved there are not looked at
        // again.
        QStringLiteral("\\\\One\\Deleted Items folder is processing...."),
        QStringLiteral("Total number of emails in folder: 2"),
        QStringLiteral("Number of duplicate items found: 0"),
        second + QStringLiteral(" is processing."),
        QStringLiteral("File Size(Bytes):  ") + CTessarineApp::GetFileSizeText(second),
        QStringLiteral("Total number of emails found in source pst file: 1"),
        QStringLiteral("Total number of folders found in source pst file: 5"),
        QStringLiteral("\\\\Two folder is processing...."),
        QStringLiteral("\\\\Two\\Inbox folder is processing...."),
        QStringLiteral("Total number of emails in folder: 1"),
        QStringLiteral("Number of duplicate items found: 0"),
        QStringLiteral("\\\\Two\\Sent Items folder is processing...."),
        QStringLiteral("\\\\Two\\Sent Items\\Tasks Here folder is processing...."),
        QStringLiteral("\\\\Two\\Deleted Items folder is processing...."),
        QStringLiteral("Attach pst file(s) in ms outlook."),
        kCompleted,
    };
    EXPECT_EQ(ReportRunLines(), expected);
    EXPECT_EQ(LogRunLines(), expected);

    const SampleStore one = Snapshot(first);
    EXPECT_EQ(SubjectsIn(one, QStringLiteral("Inbox")), QStringList{QStringLiteral("X")});
    EXPECT_TRUE(SubjectsIn(one, QStringLiteral("Sent Items")).isEmpty());
    // The two moved X items sit in Deleted Items rather than being deleted.
    EXPECT_EQ(SubjectsIn(one, QStringLiteral("Deleted Items")),
              (QStringList{QStringLiteral("X"), QStringLiteral("X")}));
    EXPECT_EQ(SubjectsIn(Snapshot(second), QStringLiteral("Inbox")),
              QStringList{QStringLiteral("X")});
    // Each source is attached in place, under its own display name.
    EXPECT_EQ(AttachedUnder(TestFolder()), (QList<AttachedStore>{{first, QStringLiteral("One")},
                                                                 {second, QStringLiteral("Two")}}));
    EXPECT_TRUE(PageIsIdle());
}

// One-file runs report the attach line before they log on to the profile, list runs after.
TEST_F(RunVariantsTest, AttachLineComesBeforeTheLogonOnlyInOneFileRuns) {
    // Per kind of run: whether the attach line should already be shown when the profile logon
    // happens.
    struct Case {
        int nOutputMode;
        int nSourceMode;
        bool bLineBeforeLogon;
    };
    const Case cases[] = {{1, 1, true}, {1, 2, false}, {2, 1, true}, {2, 2, false}};
    // Method calls with this dispid and six arguments are counted as the profile logon.
    constexpr DISPID kOpenProfile = 4;
    const QString attachLine = QStringLiteral("Attach pst file");
    // Written on the user-interface thread as the report grows, read on the worker's thread
    // when it logs on; the worker waits for each report line to be appended.
    std::atomic<bool> bLineShown{false};
    std::atomic<int> nLogons{0};
    std::atomic<bool> bLineShownAtLogon{false};
    ScopedServiceChange service;
    // Counts logons and records at each one whether the attach line had been shown by then; it
    // always returns false and only watches the calls.
    service.RaiseOn([&](DISPID dispid, WORD flags, const DISPPARAMS& params) {
        if (dispid == kOpenProfile && (flags & DISPATCH_METHOD) != 0 && params.cArgs() == 6) {
            ++nLogons;
            bLineShownAtLogon = bLineShown.load();
        }
        return false;
    });
    // Attaching is on for every case, so each run logs on once.
    theApp.m_bAddToProfile = 1;
    int nRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modes " << c.nOutputMode << "/" << c.nSourceMode);
        const QString source = WriteMailStore(QStringLiteral("run%1/mail.pst").arg(++nRun));
        if (c.nSourceMode == 1)
            SelectSingleFile(source, QStringLiteral("Mail"), {QStringLiteral("Inbox")});
        else
            SelectFileList({source});
        theApp.m_nOutputMode = c.nOutputMode;
        UseOutputFolder(QStringLiteral("out%1").arg(nRun));
        OpenRunPage();
        // Both flags are shared by all cases, so they are reset before each run.
        bLineShown = false;
        nLogons = 0;
        // The page is the connection's context, so the handler goes with the page; it sets the
        // flag once any report line holds the attach text.
        QObject::connect(m_page->m_ctrlReport, &CReportView::textChanged, m_page.get(), [&] {
            if (ReportRunLines().filter(attachLine).size() > 0)
                bLineShown = true;
        });
        RunAndWait();
        // Exactly one attach line and one logon in every kind of run.
        EXPECT_EQ(ReportRunLines().filter(attachLine).size(), 1);
        EXPECT_EQ(nLogons.load(), 1);
        // True for one-file runs and false for list runs, as the table gives.
        EXPECT_EQ(bLineShownAtLogon.load(), c.bLineBeforeLogon);
    }
    m_page.reset(); // before the flags that its report's handler writes
}

// A folder of many items: every first occurrence gets its line, in item order, in the report
// and in the log alike, however the lines reach the page.
TEST_F(RunVariantsTest, ManyItemsKeepTheirLinesInOrder) {
    std::vector<SampleItem> inbox;
    QStringList expectedSaving;
    // 600 items with every third a repeat: 200 repeats and 400 Saving lines.
    constexpr int nItems = 600;
    for (int i = 1; i <= nItems; ++i) {
        // Every third item repeats the item before it.
        const int nOriginal = i % 3 == 0 ? i - 1 : i;
        inbox.push_back(Mail(QStringLiteral("S%1").arg(nOriginal)));
        // Only items whose subject carries their own number are expected to be saved.
        if (nOriginal == i)
            expectedSaving.append(QStringLiteral("Saving email:  [%1/%2]").arg(i).arg(nItems));
    }
    const QString source =
        WriteStoreFile(QStringLiteral("src/many.pst"),
                       TwoFolderStore(QStringLiteral("Many"), std::move(inbox), {}));
    SelectSingleFile(source, QStringLiteral("Many"), {QStringLiteral("Inbox")});
    const QString out = UseOutputFolder();

    RunAndWait();

    const QStringList lines = ReportRunLines();
    // All 400 Saving lines, in item order, and no others.
    EXPECT_EQ(lines.filter(QStringLiteral("Saving email:")), expectedSaving);
    // The count line comes straight after the last Saving line, which is [599/600], as item 600 is
    // a repeat.
    EXPECT_EQ(lines.indexOf(QStringLiteral("Number of duplicate items found: 200")),
              lines.indexOf(expectedSaving.last()) + 1);
    // The log holds exactly the report's lines.
    EXPECT_EQ(LogRunLines(), lines);
    // The output Inbox holds one item per Saving line.
    EXPECT_EQ(
        SubjectsIn(Snapshot(out + QStringLiteral("many.pst")), QStringLiteral("Inbox")).size(),
        expectedSaving.size());
}

// A second run on the same page starts from null sessions and an empty set of seen keys.
TEST_F(RunVariantsTest, SecondRunOnTheSamePageStartsAfresh) {
    // The same settings run twice on one page.
    const QString source = WriteMailStore();
    SelectSingleFile(source, QStringLiteral("Mail"), {QStringLiteral("Inbox")});
    const QString out = UseOutputFolder();
    RunAndWait();
    RunAndWait();
    // The second run's output is 1mail.pst, as mail.pst is left from the first; its Inbox still
    // holds A and B, which it would not if the first run's keys were kept, as both would then
    // count as repeats.
    EXPECT_EQ(SubjectsIn(Snapshot(out + QStringLiteral("1mail.pst")), QStringLiteral("Inbox")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The report shows both runs' start lines.
    EXPECT_EQ(ReportRunLines().filter(QStringLiteral("process starts:")).size(), 2);
    EXPECT_TRUE(PageIsIdle());
}

} // namespace
} // namespace run_test
