/*
 * Helpers for end-to-end wizard tests: a model of the duplicate scan run over a sample store,
 * builders of the log lines the program is expected to write, and a fixture that drives the wizard
 * pages. Folders are listed with backslash paths rooted at a double backslash plus the store's
 * display name, in either plain pre-order or the whole-file order. ScanModel numbers items from 1
 * and sorts them into firsts and repeats by an identity built from the chosen criteria, with one
 * seen set shared across folders. The fixture points theApp at a temporary program folder with a
 * fixed clock and a quit counter, and TearDown puts each of these back.
 */
#include "tests/e2e/e2e_wizard_fixture.h"

#include "app/pages/velmora_single_pst_file_dlg.h"
#include "engine/run_driver.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>

namespace e2e {

namespace {

// A fixed start time that SetUp hands to theApp as its clock, so the log file name is known in
// advance.
const QDateTime kProgramStart(QDate(2026, 12, 12), QTime(9, 5, 2));

// Depth-first pre-order: the folder comes before its subfolders, and each path extends its
// parent's with one backslash. A store named S with Inbox holding A gives the paths \\S, \\S\Inbox
// and \\S\Inbox\A.
void CollectFolders(const SampleFolder& folder, const QString& path, QList<FolderAt>& out) {
    out.append({path, &folder});
    for (const SampleFolder& sub : folder.subFolders) {
        CollectFolders(sub, path + QLatin1Char('\\') + sub.name, out);
    }
}

// Both ends of the range count as inside.
bool InRange(DATE value, const std::pair<COleDateTime, COleDateTime>& range) {
    const COleDateTime date(value);
    return date >= range.first && date <= range.second;
}

} // namespace

QList<FolderAt> FoldersInPreOrder(const SampleStore& store) {
    QList<FolderAt> folders;
    CollectFolders(store.top, QStringLiteral("\\\\") + store.displayName, folders);
    return folders;
}

// Pre-order as above, except that a top-level subfolder named "Deleted Items" and everything below
// it go to the end. With Inbox, Deleted Items and Sent under the top, the order is the top, the
// Inbox tree, the Sent tree and then the Deleted Items tree. A folder of that name deeper down
// keeps its place.
QList<FolderAt> FoldersInWholeFileScanOrder(const SampleStore& store) {
    const QString top = QStringLiteral("\\\\") + store.displayName;
    QList<FolderAt> folders{{top, &store.top}};
    QList<FolderAt> trash;
    for (const SampleFolder& sub : store.top.subFolders) {
        CollectFolders(sub, top + QLatin1Char('\\') + sub.name,
                       sub.name == QStringLiteral("Deleted Items") ? trash : folders);
    }
    return folders + trash;
}

// Needs the full path as FoldersInPreOrder builds it; returns the first match, or nullptr if none.
const SampleFolder* FolderByPath(const SampleStore& store, const QString& path) {
    for (const FolderAt& at : FoldersInPreOrder(store)) {
        if (at.path == path) {
            return at.folder;
        }
    }
    return nullptr;
}

// Every criterion gets one slot, empty when that criterion is off, so two items share an identity
// only when each switched-on field is equal. The sent time is formatted without a time of day, so
// two items sent on the same day are equal on it. Attachments fill their slot only when the item
// has some. An empty result means that no switched-on field held a value.
QString ItemIdentity(const SampleItem& item, const Criteria& criteria) {
    QStringList parts;
    bool bAnyValue = false;
    const auto add = [&parts, &bAnyValue](bool bOn, const QString& value) {
        parts.append(bOn ? value : QString());
        bAnyValue = bAnyValue || (bOn && !value.isEmpty());
    };
    add(criteria.text, item.body);
    add(criteria.subject, item.subject);
    add(criteria.senderEmail, item.senderEmail);
    add(criteria.senderName, item.senderName);
    add(criteria.receiverName, item.receiverNames);
    add(criteria.internetHeader, item.transportHeaders.value_or(QString()));
    add(criteria.sentTime, COleDateTime(item.sentTime).Format(QStringLiteral("%A, %B %d, %Y")));
    add(criteria.attachments && !item.attachments.empty(),
        QString::number(item.attachments.size()));
    return bAnyValue ? parts.join(QChar(0x1F)) : QString();
}

// nCount includes items outside the date range, but those items are neither firsts nor repeats.
// Because seen outlives a single call, an item that matches one in an earlier folder is a repeat.
// Traced: identities A, B, A give firsts [1, 2] and repeats [3].
FolderOutcome ScanModel(const SampleFolder& folder, const Criteria& criteria,
                        const std::optional<std::pair<COleDateTime, COleDateTime>>& range,
                        QSet<QString>& seen) {
    FolderOutcome outcome;
    outcome.nCount = static_cast<int>(folder.items.size());
    for (int i = 1; i <= outcome.nCount; ++i) {
        const SampleItem& item = folder.items[static_cast<std::size_t>(i - 1)];
        if (range && !InRange(item.receivedTime, *range)) {
            continue;
        }
        const QString identity = ItemIdentity(item, criteria);
        if (identity.isEmpty()) {
            outcome.firsts.append(i); // nothing to compare: kept, and repeats nothing
        } else if (seen.contains(identity)) {
            outcome.repeats.append(i);
        } else {
            seen.insert(identity);
            outcome.firsts.append(i);
        }
    }
    return outcome;
}

// An empty folder gives only the processing line. Otherwise there is one Saving line per first, so
// firsts [1, 2] out of 3 give [1/3] and [2/3], and repeats and out-of-range items get no line.
QStringList NewStoreFolderLines(const QString& path, const FolderOutcome& outcome) {
    QStringList lines{path + QStringLiteral(" folder is processing....")};
    if (outcome.nCount == 0) {
        return lines;
    }
    lines.append(QStringLiteral("Total number of emails in folder: %1").arg(outcome.nCount));
    for (int i : outcome.firsts) {
        lines.append(QStringLiteral("Saving email:  [%1/%2]").arg(i).arg(outcome.nCount));
    }
    lines.append(QStringLiteral("Number of duplicate items found: %1").arg(outcome.repeats.size()));
    return lines;
}

// The same as the new-store lines, but without any Saving lines.
QStringList InPlaceFolderLines(const QString& path, const FolderOutcome& outcome) {
    QStringList lines{path + QStringLiteral(" folder is processing....")};
    if (outcome.nCount == 0) {
        return lines;
    }
    lines.append(QStringLiteral("Total number of emails in folder: %1").arg(outcome.nCount));
    lines.append(QStringLiteral("Number of duplicate items found: %1").arg(outcome.repeats.size()));
    return lines;
}

std::vector<SampleItem> ItemsAt(const SampleFolder& folder, const QList<int>& indices) {
    std::vector<SampleItem> items;
    for (int i : indices) {
        // The indices count from 1, as ScanModel numbers them.
        items.push_back(folder.items[static_cast<std::size_t>(i - 1)]);
    }
    return items;
}

void ExpectSameItems(const std::vector<SampleItem>& actual, const std::vector<SampleItem>& expected,
                     const QString& where) {
    const auto subjects = [](const std::vector<SampleItem>& items) {
        QStringList list;
        for (const SampleItem& item : items) {
            list.append(item.subject);
        }
        return list;
    };
    // Comparing the subject lists first with an ASSERT stops on a different count or order, which
    // keeps the loop below from indexing past the end of expected.
    ASSERT_EQ(subjects(actual), subjects(expected)) << where.toStdString();
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(actual[i] == expected[i])
            << where.toStdString() << ": item " << i + 1 << " \""
            << expected[i].subject.toStdString() << "\" differs in a value";
    }
}

QStringList ReadLogLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no log file at " << path.toStdString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    // The log must start with the FF FE byte-order mark and have an even length. Only then is it
    // read as UTF-16 and split on CRLF.
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE' || bytes.size() % 2 != 0) {
        ADD_FAILURE() << "the log file is not UTF-16LE with a byte-order mark";
        return {};
    }
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    const QStringList header{QString(149, QLatin1Char('*')), QString()};
    // It must open with the row of asterisks and an empty line, and end with CRLF, which makes the
    // last split piece empty. That piece and the two header lines are dropped from the result.
    if (lines.mid(0, 2) != header || lines.isEmpty() || !lines.last().isEmpty()) {
        ADD_FAILURE() << "the log file lacks its header or its last line end";
        return {};
    }
    lines.removeLast();
    return lines.mid(2);
}

void WizardTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(PathIn(QStringLiteral("program"))));
    // Run settings are reset before the program folder, clock and quit handler are pointed at this
    // test. TearDown undoes each of these, and the pause scale of 0 is set back to 1 there.
    ResetRunSettings(theApp);
    theApp.SetProgramFolder(PathIn(QStringLiteral("program")));
    theApp.SetClock([] { return kProgramStart; });
    theApp.SetQuitHandler([this] { ++m_nQuitRequests; });
    SetRunPauseScale(0.0);
}

void WizardTest::TearDown() {
    m_first.reset(); // every later page goes with it, each after its worker has ended
    theApp.CloseLogFile();
    theApp.SetProgramFolder({});
    theApp.SetClock({});
    theApp.SetQuitHandler({});
    SetRunPauseScale(1.0);
    ResetRunSettings(theApp);
}

QString WizardTest::WriteSample(const QString& relativePath, const SampleStoreOptions& options) {
    const QString path = PathIn(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    // A failed write is reported, but the path is still returned so the test can go on.
    EXPECT_TRUE(WriteSampleStore(path, options, &error)) << error.toStdString();
    return path;
}

std::optional<SampleStore> WizardTest::Snapshot(const QString& path) {
    QString error;
    std::optional<SampleStore> store = ReadStoreSnapshot(path, &error);
    // A failure is reported and nullopt returned when the file cannot be read.
    EXPECT_TRUE(store.has_value()) << path.toStdString() << ": " << error.toStdString();
    return store;
}

void WizardTest::OpenFirstPage() {
    m_first = std::make_unique<CVelmoraSelectFileDlg1>();
    ASSERT_TRUE(m_first->Create());
    m_first->show();
}

CWizardPage* WizardTest::ChooseSingleFile(const QString& path) {
    // Types the path and presses Next on the first page, then waits for the new page's worker
    // before handing the page back. Returns nullptr, with a failure reported, when no page opened.
    m_first->m_editPstPath->setText(path);
    Click(m_first->m_btnNext);
    CWizardPage* page = m_first->m_pSinglePstDlg;
    EXPECT_NE(page, nullptr);
    if (page != nullptr) {
        WaitForWorkerOf(page);
    }
    return page;
}

CWizardPage* WizardTest::ChooseFileList() {
    Click(m_first->m_radioMultiplePst);
    Click(m_first->m_btnNext);
    EXPECT_NE(m_first->m_pListDlg, nullptr);
    return m_first->m_pListDlg;
}

CVelmoraDuplicateInformationDlg4* WizardTest::OpenNewStoreRunPage(const QString& source,
                                                                  const QString& outFolder) {
    // Presses Next on each page without changing anything except typing outFolder on the action
    // page. Returns nullptr at the first page that did not open.
    OpenFirstPage();
    auto* single = qobject_cast<CVelmoraSinglePSTFileDlg*>(ChooseSingleFile(source));
    EXPECT_NE(single, nullptr);
    if (single == nullptr) {
        return nullptr;
    }
    Click(single->m_btnNext);
    CVelmoraSearchOptionDlg2* search = single->m_pSearchOptionDlg;
    EXPECT_NE(search, nullptr);
    if (search == nullptr) {
        return nullptr;
    }
    Click(search->m_btnNext);
    CVelmoraChooseActionDlg3* action = search->m_pChooseActionDlg;
    EXPECT_NE(action, nullptr);
    if (action == nullptr) {
        return nullptr;
    }
    QTest::keyClicks(action->m_edtOutputFolder, outFolder);
    Click(action->m_btnNext);
    EXPECT_NE(action->m_pDuplicateInfoDlg, nullptr);
    return action->m_pDuplicateInfoDlg;
}

void WizardTest::WaitForWorkerOf(CWizardPage* page, int timeoutMs) {
    // Waits until both the page's worker has ended and theApp is no longer busy.
    ASSERT_TRUE(
        WaitUntil([page] { return !page->IsWorkerAlive() && theApp.IsBusy() == 0; }, timeoutMs))
        << "the page's worker did not end";
}

void WizardTest::RunAndWait(CVelmoraDuplicateInformationDlg4* page) {
    Click(page->m_btnRunTask);
    // Just after the click, either Stop is showing or the worker has already finished. The run
    // then gets up to 120000 ms.
    EXPECT_TRUE(page->m_btnStop->isVisible() || !page->IsWorkerAlive());
    WaitForWorkerOf(page, 120000);
}

void WizardTest::SavePicture(QWidget* page, const QString& name) {
    const QString folder = qEnvironmentVariable("VT_E2E_PICTURES");
    // Pictures are saved only when VT_E2E_PICTURES names a folder, with ".png" added to the name.
    if (folder.isEmpty() || page == nullptr) {
        return;
    }
    QDir().mkpath(folder);
    EXPECT_TRUE(page->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

QString WizardTest::LogPath() const {
    // The name carries the same fields as kProgramStart, so it is the log of a run started under
    // the clock that SetUp installs.
    return PathIn(QStringLiteral("program/log_12-12-2026-9-5-2.txt"));
}

QStringList WizardTest::LogLines() {
    theApp.CloseLogFile();
    return ReadLogLines(LogPath());
}

QStringList WizardTest::MaskStartTime(QStringList lines) {
    // The capture keeps the "starts:" prefix, and the timestamp with its closing parenthesis at
    // the end of the line becomes <time>. A line whose timestamp has another shape stays as it is.
    static const QRegularExpression startTime(
        QStringLiteral("(starts:   )[A-Z][a-z]{2}-\\d{2}-\\d{4}_\\d{2}-\\d{2}-\\d{2}-[AP]M\\)$"));
    for (QString& line : lines) {
        line.replace(startTime, QStringLiteral("\\1<time>"));
    }
    return lines;
}

QStringList WizardTest::ReportLines(const CVelmoraDuplicateInformationDlg4* page) {
    QStringList lines = page->GetReportText().split(QStringLiteral("\r\n"));
    // Report text ending in CRLF leaves an empty last piece after the split, and that piece is
    // dropped.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace e2e
