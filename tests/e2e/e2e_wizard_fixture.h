#pragma once
// The whole wizard on real store files: the first page opened as the program opens it, pages
// reached by clicks, scripted prompts, a log file in a temporary program folder, and an
// independent model of what a run must leave in the store files and the log.

#include "app/pages/velmora_choose_action_dlg3.h"
#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/pages/velmora_search_option_dlg2.h"
#include "app/pages/velmora_select_file_dlg1.h"
#include "platform/com/ole_date_time.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/scripted_prompts.h"
#include "tests/common/wait_until.h"
#include "tests/pages/options_test_support.h"
#include "tools/sample_store/sample_store.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace e2e {

// One folder of a store with its full path as the store service gives it.
struct FolderAt {
    QString path;
    const SampleFolder* folder = nullptr;
};
// Every folder of a store, pre-order, top first.
QList<FolderAt> FoldersInPreOrder(const SampleStore& store);
// The order in which a run across the file scans them: pre-order, with the top folder's
// "Deleted Items" and every folder below it last, so that the live copy of an item is kept.
QList<FolderAt> FoldersInWholeFileScanOrder(const SampleStore& store);
const SampleFolder* FolderByPath(const SampleStore& store, const QString& path);

// The identity of an item under the chosen criteria, as the user means them: the values of
// the ticked fields, the sending date by its day, the attachment count when there are any.
// Empty when every ticked field is empty: such an item has nothing to compare.
struct Criteria {
    bool text = false, subject = false, senderEmail = false, senderName = false,
         receiverName = false, internetHeader = false, sentTime = false, attachments = false;
};
QString ItemIdentity(const SampleItem& item, const Criteria& criteria);

// What a scan of one folder must do: the first occurrences (by index, 1-based) and the
// repeats, with the seen identities carried from earlier folders of the same scope.
struct FolderOutcome {
    int nCount = 0;     // items in the folder
    QList<int> firsts;  // 1-based indices of first occurrences and items without an
                        // identity, in order
    QList<int> repeats; // 1-based indices of repeats, in order
};
FolderOutcome ScanModel(const SampleFolder& folder, const Criteria& criteria,
                        const std::optional<std::pair<COleDateTime, COleDateTime>>& range,
                        QSet<QString>& seen);

// The lines a run writes for one folder: the new-store scan and the in-place scan.
QStringList NewStoreFolderLines(const QString& path, const FolderOutcome& outcome);
QStringList InPlaceFolderLines(const QString& path, const FolderOutcome& outcome);

// The items of `folder` at these 1-based indices.
std::vector<SampleItem> ItemsAt(const SampleFolder& folder, const QList<int>& indices);

// Fails the test unless the two item lists are equal value for value, in order.
void ExpectSameItems(const std::vector<SampleItem>& actual, const std::vector<SampleItem>& expected,
                     const QString& where);

// The log file's lines after its header; fails the test when the header is not there.
QStringList ReadLogLines(const QString& path);

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString PathIn(const QString& name) const { return m_dir.filePath(name); }
    QString WriteSample(const QString& relativePath, const SampleStoreOptions& options);
    std::optional<SampleStore> Snapshot(const QString& path);

    // Opens the first page as the program does (it creates the log file).
    void OpenFirstPage();
    // First page -> single-PST page, waiting for its loader.
    CWizardPage* ChooseSingleFile(const QString& path);
    // First page -> file-list page.
    CWizardPage* ChooseFileList();
    // Opens the first page and goes through every page with its defaults to the run page of
    // a run of the store at `source` into a new store in `outFolder` (typed in); null, with a
    // failure, when a page is not reached.
    CVelmoraDuplicateInformationDlg4* OpenNewStoreRunPage(const QString& source,
                                                          const QString& outFolder);
    // Waits until the page's worker has ended and the busy flag is down.
    void WaitForWorkerOf(CWizardPage* page, int timeoutMs = 60000);
    // Presses Run Task and waits for the end of the run.
    void RunAndWait(CVelmoraDuplicateInformationDlg4* page);

    // Saves a picture of the page for a look, when VT_E2E_PICTURES names a folder.
    void SavePicture(QWidget* page, const QString& name);

    QString LogPath() const;
    QStringList LogLines();
    static QStringList MaskStartTime(QStringList lines);
    static QStringList ReportLines(const CVelmoraDuplicateInformationDlg4* page);

    QTemporaryDir m_dir;
    ScopedScriptedPrompts m_prompts;
    std::unique_ptr<CVelmoraSelectFileDlg1> m_first;
    int m_nQuitRequests = 0;
};

} // namespace e2e
