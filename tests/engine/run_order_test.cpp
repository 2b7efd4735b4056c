// The order in which a run scans the folders of a store file, and the items that a run itself
// put into a folder: what is kept, what is acted on and what is reported.

#include "engine/scan_in_place.h"
#include "tests/engine/run_fixture.h"

namespace run_test {
namespace {

const QString kFolderIsProcessing = QStringLiteral(" folder is processing....");

SampleItem MailWithBody(const QString& subject, const QString& body) {
    return SampleItem::mail(subject, QStringLiteral("a@b.example"), body);
}

SampleFolder MailFolder(const QString& name, std::vector<SampleItem> items,
                        std::vector<SampleFolder> subFolders = {}) {
    return {name, QStringLiteral("IPM.Note"), std::move(items), std::move(subFolders)};
}

// The folders a run scanned, in its order, by full path.
QStringList ScannedFolders(const QStringList& lines) {
    QStringList folders;
    for (const QString& line : lines)
        if (line.endsWith(kFolderIsProcessing))
            folders.append(line.chopped(kFolderIsProcessing.size()));
    return folders;
}

// A folder's line and the lines of its scan.
QStringList FolderLines(const QString& path, int nTotal, int nDuplicates) {
    return {path + kFolderIsProcessing,
            QStringLiteral("Total number of emails in folder: %1").arg(nTotal),
            QStringLiteral("Number of duplicate items found: %1").arg(nDuplicates)};
}

class RunOrderTest : public RunTest {
protected:
    // A store as a new one lists it, Deleted Items first: the trash holds an old copy of the
    // Inbox's A and, in a sub-folder, of its B; Sent Items repeats C.
    static SampleStore TrashFirstStore() {
        SampleStore store;
        store.displayName = QStringLiteral("Mail");
        store.top.subFolders = {
            MailFolder(QStringLiteral("Deleted Items"),
                       {MailWithBody(QStringLiteral("A"), QStringLiteral("trashed A"))},
                       {MailFolder(QStringLiteral("Old"),
                                   {MailWithBody(QStringLiteral("B"), QStringLiteral("old B"))})}),
            MailFolder(
                QStringLiteral("Inbox"),
                {Mail(QStringLiteral("A")), Mail(QStringLiteral("B")), Mail(QStringLiteral("C"))}),
            MailFolder(QStringLiteral("Sent Items"), {Mail(QStringLiteral("C"))}),
        };
        return store;
    }
};

// With the whole-file scope, the live copies are kept and the ones in Deleted Items (and
// below it) are the repeats, in every kind of run; the other folders keep their order. With
// the same-folder scope the ticked order stays.
TEST_F(RunOrderTest, WholeFileRunsScanDeletedItemsAndItsSubFoldersLast) {
    const QString root = QStringLiteral("\\\\Mail");
    const QString inbox = root + QStringLiteral("\\Inbox");
    const QString sent = root + QStringLiteral("\\Sent Items");
    const QString deleted = root + QStringLiteral("\\Deleted Items");
    const QString old = deleted + QStringLiteral("\\Old");
    const QStringList abc = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    struct Case {
        int nOutputMode;
        int nSourceMode;
        int nScope;
        QStringList order;
        QStringList inDeletedItems, inOld, inSent;
    };
    const Case cases[] = {
        {2, 1, 2, {inbox, sent, deleted, old}, {}, {}, {}},
        {2, 2, 2, {root, inbox, sent, deleted, old}, {}, {}, {}},
        {1, 1, 2, {inbox, sent, deleted, old}, {}, {}, {}},
        {1, 2, 2, {root, inbox, sent, deleted, old}, {}, {}, {}},
        {2,
         1,
         1,
         {deleted, old, inbox, sent},
         {QStringLiteral("A")},
         {QStringLiteral("B")},
         {QStringLiteral("C")}},
        {1,
         2,
         1,
         {root, deleted, old, inbox, sent},
         {QStringLiteral("A")},
         {QStringLiteral("B")},
         {QStringLiteral("C")}},
    };
    int nRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "output mode " << c.nOutputMode << ", source mode "
                                        << c.nSourceMode << ", scope " << c.nScope);
        const QString source =
            WriteStoreFile(QStringLiteral("run%1/mail.pst").arg(++nRun), TrashFirstStore());
        if (c.nSourceMode == 1)
            SelectSingleFile(source, QStringLiteral("Mail"),
                             {QStringLiteral("Deleted Items"), QStringLiteral("Deleted Items\\Old"),
                              QStringLiteral("Inbox"), QStringLiteral("Sent Items")});
        else
            SelectFileList({source});
        theApp.m_nOutputMode = c.nOutputMode;
        theApp.m_nSearchScope = c.nScope;
        theApp.m_nAction = ActionDeletePermanently;
        const QString out = UseOutputFolder(QStringLiteral("out%1").arg(nRun));
        OpenRunPage();
        RunAndWait();

        EXPECT_EQ(ScannedFolders(ReportRunLines()), c.order);
        EXPECT_EQ(ScannedFolders(LogRunLines()), c.order);
        EXPECT_EQ(ReportRunLines().last(),
                  QStringLiteral("Tessarine process completed successfully."));
        const SampleStore after =
            Snapshot(c.nOutputMode == 1 ? out + QStringLiteral("mail.pst") : source);
        EXPECT_EQ(SubjectsIn(after, QStringLiteral("Inbox")), abc);
        EXPECT_EQ(SubjectsIn(after, QStringLiteral("Sent Items")), c.inSent);
        EXPECT_EQ(SubjectsIn(after, QStringLiteral("Deleted Items")), c.inDeletedItems);
        EXPECT_EQ(SubjectsIn(after, QStringLiteral("Deleted Items/Old")), c.inOld);
    }
}

// A repeat that the run moved or copied into a folder that it scans later is not looked at
// again there: it is neither counted a second time nor moved onto itself or further down.
// An item that was there before is still compared (the old A in Deleted Items is a repeat).
TEST_F(RunOrderTest, AnItemThisRunPutIntoAFolderIsNotLookedAtAgain) {
    const QString inbox = QStringLiteral("\\\\Mail\\Inbox");
    const QString dups = inbox + QStringLiteral("\\Dups");
    const QString deleted = QStringLiteral("\\\\Mail\\Deleted Items");
    struct Case {
        const char* name;
        int nAction;
        int nScope;
        QString target;
        int nTargetTotal, nTargetDuplicates;
        int nInboxLeft;
    };
    const Case cases[] = {
        {"moveToDeletedItems", ActionMoveToDeletedFolder, 2, deleted, 3, 1, 1},
        {"moveToSubFolderSameFolderScope", ActionMoveToSubFolder, 1, dups, 2, 0, 1},
        {"moveToSubFolder", ActionMoveToSubFolder, 2, dups, 2, 0, 1},
        {"copyToSubFolder", ActionCopyToSubFolder, 2, dups, 2, 0, 3},
    };
    int nRun = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleStore store;
        store.displayName = QStringLiteral("Mail");
        store.top.subFolders = {
            MailFolder(QStringLiteral("Deleted Items"),
                       {MailWithBody(QStringLiteral("A"), QStringLiteral("trashed A"))}),
            MailFolder(
                QStringLiteral("Inbox"),
                {Mail(QStringLiteral("A")), Mail(QStringLiteral("A")), Mail(QStringLiteral("A"))},
                {MailFolder(QStringLiteral("Dups"), {})}),
        };
        const QString source = WriteStoreFile(QStringLiteral("run%1/mail.pst").arg(++nRun), store);
        SelectSingleFile(source, QStringLiteral("Mail"),
                         {QStringLiteral("Inbox"), QStringLiteral("Inbox\\Dups"),
                          QStringLiteral("Deleted Items")});
        theApp.m_nOutputMode = 2;
        theApp.m_nSearchScope = c.nScope;
        theApp.m_nAction = c.nAction;
        theApp.m_strSubFolderName = QStringLiteral("Dups");
        OpenRunPage();
        RunAndWait();

        const QStringList lines = ReportRunLines();
        const qsizetype nAt = lines.indexOf(c.target + kFolderIsProcessing);
        ASSERT_GE(nAt, 0);
        EXPECT_EQ(lines.mid(nAt, 3), FolderLines(c.target, c.nTargetTotal, c.nTargetDuplicates));
        EXPECT_EQ(lines.mid(lines.indexOf(inbox + kFolderIsProcessing), 3),
                  FolderLines(inbox, 3, 2));
        EXPECT_EQ(lines.last(), QStringLiteral("Tessarine process completed successfully."));
        const SampleStore after = Snapshot(source);
        EXPECT_EQ(SubjectsIn(after, QStringLiteral("Inbox")).size(), c.nInboxLeft);
        const SampleFolder* target = FindSampleFolder(
            after.top, c.target == dups
                           ? QStringList{QStringLiteral("Inbox"), QStringLiteral("Dups")}
                           : QStringList{QStringLiteral("Deleted Items")});
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->items.size(), static_cast<std::size_t>(c.nTargetTotal));
        EXPECT_TRUE(target->subFolders.empty()) << "nothing went further down";
    }
}

} // namespace
} // namespace run_test
