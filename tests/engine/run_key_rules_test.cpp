// What makes two items duplicates, seen through whole runs in both output modes: values that
// split differently between the criteria are different items, and an item whose ticked
// criteria are all empty is compared with nothing.

#include "tests/engine/run_fixture.h"

namespace run_test {
namespace {

// The lines that the folder scans write: totals, copies and duplicate counts.
QStringList ScanLines(const QStringList& runLines) {
    QStringList lines;
    for (const QString& line : runLines)
        if (line.startsWith(QStringLiteral("Total number of emails in folder: ")) ||
            line.startsWith(QStringLiteral("Saving email: ")) ||
            line.startsWith(QStringLiteral("Number of duplicate items found: ")))
            lines.append(line);
    return lines;
}

SampleItem WithHeader(SampleItem item, const QString& header) {
    item.transportHeaders = header;
    return item;
}

class RunKeyRulesTest : public RunTest {
protected:
    // Runs on the Inbox and Sent Items of the store, Delete Permanently in place; returns the
    // file whose folders hold the result.
    QString RunOn(const QString& name, const SampleStore& store, int nOutputMode) {
        const QString source = WriteStoreFile(name + QStringLiteral("/mail.pst"), store);
        SelectSingleFile(source, store.displayName,
                         {QStringLiteral("Inbox"), QStringLiteral("Sent Items")});
        theApp.m_nOutputMode = nOutputMode;
        theApp.m_nAction = 0;
        const QString out = UseOutputFolder(name + QStringLiteral("-out"));
        OpenRunPage();
        RunAndWait();
        EXPECT_EQ(ReportRunLines().last(),
                  QStringLiteral("Tessarine process completed successfully."));
        EXPECT_EQ(ScanLines(LogRunLines()), ScanLines(ReportRunLines()));
        return nOutputMode == 1 ? out + QStringLiteral("mail.pst") : source;
    }
};

} // namespace

// Subject and Sender Email ticked: a digit that moves from the end of the subject to the
// start of the address makes another item; the same two values again make a duplicate.
TEST_F(RunKeyRulesTest, ValuesThatSplitDifferentlyAreDifferentItems) {
    const SampleItem first =
        Mail(QStringLiteral("Invoice 2024-03"), QStringLiteral("1billing@shop.example"));
    const SampleItem shifted =
        Mail(QStringLiteral("Invoice 2024-031"), QStringLiteral("billing@shop.example"));
    const SampleStore store = TwoFolderStore(QStringLiteral("Mail"), {first, shifted, first}, {});
    for (const int nOutputMode : {1, 2}) {
        SCOPED_TRACE(nOutputMode);
        const QString name = QStringLiteral("mode%1").arg(nOutputMode);
        const SampleStore after = Snapshot(RunOn(name, store, nOutputMode));
        EXPECT_EQ(SubjectsIn(after, QStringLiteral("Inbox")),
                  (QStringList{first.subject, shifted.subject}));
        const SampleFolder* inbox = FindSampleFolder(after.top, {QStringLiteral("Inbox")});
        ASSERT_NE(inbox, nullptr);
        ASSERT_EQ(inbox->items.size(), 2u);
        EXPECT_EQ(inbox->items[1].senderEmail, shifted.senderEmail);
        const QStringList scanned =
            nOutputMode == 1
                ? QStringList{"Total number of emails in folder: 3", "Saving email:  [1/3]",
                              "Saving email:  [2/3]", "Number of duplicate items found: 1"}
                : QStringList{"Total number of emails in folder: 3",
                              "Number of duplicate items found: 1"};
        EXPECT_EQ(ScanLines(ReportRunLines()), scanned);
    }
}

// Only "Internet header" ticked, across the file: mail that never travelled (a draft, sent
// mail) has no transport headers and so nothing to compare. It is left in place and copied
// to a new file, counted in its folder's total and never as a duplicate; mail with equal
// headers still repeats.
TEST_F(RunKeyRulesTest, AnItemWithNothingToCompareIsNobodysDuplicate) {
    theApp.m_bCompareSubject = 0;
    theApp.m_bCompareSenderEmail = 0;
    theApp.m_bCompareInternetHeader = 1;
    theApp.m_strCriteriaText = QStringLiteral("Internet header");
    const QString header = QStringLiteral("Received: from mx.example\r\n");
    SampleItem contact = Mail(QStringLiteral("Ann"));
    contact.messageClass = QStringLiteral("IPM.Contact");
    const SampleStore store = TwoFolderStore(
        QStringLiteral("Mail"),
        {Mail(QStringLiteral("draft")), WithHeader(Mail(QStringLiteral("in 1")), header),
         WithHeader(Mail(QStringLiteral("in 2")), header), contact},
        {Mail(QStringLiteral("sent 1")), Mail(QStringLiteral("sent 2"))});

    const struct {
        int nOutputMode;
        QStringList scanned;
    } cases[] = {
        {1,
         {"Total number of emails in folder: 4", "Saving email:  [1/4]", "Saving email:  [2/4]",
          "Saving email:  [4/4]", "Number of duplicate items found: 1",
          "Total number of emails in folder: 2", "Saving email:  [1/2]", "Saving email:  [2/2]",
          "Number of duplicate items found: 0"}},
        {2,
         {"Total number of emails in folder: 4", "Number of duplicate items found: 1",
          "Total number of emails in folder: 2", "Number of duplicate items found: 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nOutputMode);
        const QString name = QStringLiteral("mode%1").arg(c.nOutputMode);
        const SampleStore after = Snapshot(RunOn(name, store, c.nOutputMode));
        EXPECT_EQ(SubjectsIn(after, QStringLiteral("Inbox")),
                  (QStringList{"draft", "in 1", "Ann"}));
        EXPECT_EQ(SubjectsIn(after, QStringLiteral("Sent Items")),
                  (QStringList{"sent 1", "sent 2"}));
        EXPECT_EQ(ScanLines(ReportRunLines()), c.scanned);
        EXPECT_EQ(m_page->m_mapSeenKeys.size(), 1u) << "only the header was a key";
    }
}

} // namespace run_test
