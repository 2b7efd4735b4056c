/*
 * Carries out the engine test fixture. SetUp clears the run settings held on theApp and creates a
 * hidden run page, and TearDown undoes the busy state and destroys the page. Helpers write and
 * read sample stores in the temporary folder. RunAsWorker runs work on a thread of its own with
 * the object model initialised, while the test thread waits for it. WithFolders and WithTopFolder
 * open a store session on that worker and hand folders to a callback.
 */
#include "tests/engine/engine_test_support.h"

#include "platform/com/apartment.h"
#include "tests/common/wait_until.h"

#include <atomic>
#include <thread>

void EngineTest::SetUp() {
    // If the temporary folder cannot be made, SetUp stops here, before any setting is changed.
    ASSERT_TRUE(m_dir.isValid());
    theApp.m_arrDateRanges.clear();
    for (int* flag : {&theApp.m_bCompareText, &theApp.m_bCompareSubject,
                      &theApp.m_bCompareSenderEmail, &theApp.m_bCompareSenderName,
                      &theApp.m_bCompareReceiverName, &theApp.m_bCompareInternetHeader,
                      &theApp.m_bCompareSentTime, &theApp.m_bCompareAttachments})
        *flag = 0;
    theApp.m_nAction = 0;
    theApp.m_strSubFolderName.clear();
    theApp.m_nSearchScope = 1;
    // Paired with SetBusy(0) in TearDown.
    theApp.SetBusy(1);
    m_page = std::make_unique<CVelmoraDuplicateInformationDlg4>(nullptr);
    m_page->Create();
    m_page->m_ctrlReport->clear(); // the selection summary is not the scans' business
}

void EngineTest::TearDown() {
    theApp.SetBusy(0);
    m_page.reset();
}

QString EngineTest::WriteFixture(const QString& fileName, const SampleStore& store) {
    const QString path = m_dir.filePath(fileName);
    QString error;
    EXPECT_TRUE(WriteStore(path, store, &error)) << error.toStdString();
    return path;
}

// A store that cannot be read records a failure and yields an empty store, so the test can go on.
SampleStore EngineTest::ReadBack(const QString& path) {
    QString error;
    const std::optional<SampleStore> store = ReadStoreSnapshot(path, &error);
    EXPECT_TRUE(store.has_value()) << error.toStdString();
    return store.value_or(SampleStore{});
}

// The work runs inside an inner scope, so the object model is uninitialised before done is set.
// The thread is joined even after a timeout, so the locals it captures by reference stay alive
// until it has ended.
void EngineTest::RunAsWorker(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        {
            ScopedCoInitialize com;
            work();
        }
        done = true;
    });
    const bool ended = WaitUntil([&] { return done.load(); }, 120000);
    worker.join();
    EXPECT_TRUE(ended) << "the worker did not end in time";
}

// Failures are only recorded, so a caller may get a null top folder.
std::unique_ptr<CStoreSession> EngineTest::OpenStoreSession(const QString& storePath,
                                                            CStoreFolder& top) {
    std::unique_ptr<CStoreSession> session;
    EXPECT_TRUE(CreateStoreSession(session));
    const CMessageStore store(session->OpenPstStore(
        storePath, VARIANT::missing(), VARIANT::missing(), VARIANT::missing(), VARIANT::missing()));
    top = CStoreFolder(store.GetTopFolder());
    EXPECT_NE(top.m_lpDispatch, nullptr) << storePath.toStdString();
    return session;
}

void EngineTest::WithFolders(const QString& storePath, const QStringList& folderPaths,
                             const std::function<void(CStoreFolder& folder)>& work) {
    RunAsWorker([&] {
        CStoreFolder top;
        const auto session = OpenStoreSession(storePath, top);
        // Only the session is needed to find folders, so the top folder is released at once.
        top.ReleaseDispatch();
        for (const QString& folderPath : folderPaths) {
            CStoreFolder folder(session->FindFolderByPath(folderPath));
            // The work is still called with a folder that was not found, so that the failure is
            // seen at the place that uses it.
            EXPECT_NE(folder.m_lpDispatch, nullptr) << folderPath.toStdString();
            work(folder);
        }
        session->EndSession();
    });
}

void EngineTest::WithTopFolder(const QString& storePath,
                               const std::function<void(CStoreFolder& top)>& work) {
    RunAsWorker([&] {
        CStoreFolder top;
        const auto session = OpenStoreSession(storePath, top);
        work(top);
        // The top folder is released before the session ends.
        top.ReleaseDispatch();
        session->EndSession();
    });
}

QStringList EngineTest::ReportLines() const {
    // For example, "a\r\nb\r\n" splits into "a", "b" and an empty piece, and the empty piece is
    // dropped.
    QStringList lines = m_page->GetReportText().split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString FolderPath(const QString& displayName, const QStringList& names) {
    // The literal is two backslashes, so the name "Shapes" with the sub-folders A and B gives
    // \\Shapes\A\B.
    QString path = QStringLiteral("\\\\") + displayName;
    for (const QString& name : names)
        path += QLatin1Char('\\') + name;
    return path;
}
