#pragma once
// What the run tests share: a hidden run page on real store files in a temporary folder,
// scripted prompts, a log file of its own, the run settings reset, and ways to act while a
// run is under way (press Stop when a report line appears) or to make the store service fail.

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"
#include "engine/run_driver.h"
#include "platform/com/class_registry.h"
#include "platform/msgstore/profile_registry.h"
#include "tests/common/app_test_environment.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/scripted_prompts.h"
#include "tests/common/wait_until.h"
#include "tools/sample_store/sample_store.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace run_test {

// Every setting back at its default, then a neutral run: one file, new store output, the
// across-file scope, Subject and Sender Email as criteria, no date filter, no profile.
inline void ResetRunSettingsForRuns() {
    ResetRunSettings(theApp);
    theApp.m_bCompareSubject = 1;
    theApp.m_bCompareSenderEmail = 1;
    theApp.m_strCriteriaText = QStringLiteral("Subject,Sender Email");
    theApp.m_nSearchScope = 2;
    theApp.m_nOutputMode = 1;
    theApp.m_nSourceMode = 1;
}

inline SampleItem Mail(const QString& subject,
                       const QString& sender = QStringLiteral("a@b.example")) {
    return SampleItem::mail(subject, sender, subject + QStringLiteral(" body"));
}

// A store "displayName" with an Inbox and a Sent Items folder holding these items, and the
// Deleted Items folder every store has.
inline SampleStore TwoFolderStore(const QString& displayName, std::vector<SampleItem> inbox,
                                  std::vector<SampleItem> sent) {
    SampleStore store;
    store.displayName = displayName;
    store.top.subFolders.push_back(
        {QStringLiteral("Deleted Items"), QStringLiteral("IPM.Note"), {}, {}});
    store.top.subFolders.push_back(
        {QStringLiteral("Inbox"), QStringLiteral("IPM.Note"), std::move(inbox), {}});
    SampleFolder sentItems{
        QStringLiteral("Sent Items"), QStringLiteral("IPM.Note"), std::move(sent), {}};
    sentItems.subFolders.push_back(
        {QStringLiteral("Tasks Here"), QStringLiteral("IPM.Task"), {}, {}});
    store.top.subFolders.push_back(std::move(sentItems));
    return store;
}

inline QStringList Subjects(const SampleFolder* folder) {
    QStringList subjects;
    if (folder != nullptr)
        for (const SampleItem& item : folder->items)
            subjects.append(item.subject);
    return subjects;
}

// The folder names and item classes of a tree, pre-order, as "name:class" (the top folder's
// name is its store's display name).
inline QStringList TreeShape(const SampleFolder& folder, const QString& prefix = {}) {
    QStringList shape;
    for (const SampleFolder& sub : folder.subFolders) {
        shape.append(prefix + sub.name + QLatin1Char(':') + sub.itemClass);
        shape += TreeShape(sub, prefix + sub.name + QLatin1Char('/'));
    }
    return shape;
}

// Takes the store service's session class out of the registry, or puts in its place one
// that wraps every object of the real service and, on the calls that a predicate picks,
// raises a C++ exception (not an automation failure, which the store layer would retry and
// swallow) or fails as the service fails a change it cannot make.
class ScopedServiceChange {
public:
    using CallPredicate = std::function<bool(DISPID, WORD, const DISPPARAMS&)>;
    using ArgsRewrite = std::function<void(DISPPARAMS&)>;
    // What the wrapped service does differently.
    struct Changes;

    ScopedServiceChange();
    ~ScopedServiceChange();
    ScopedServiceChange(const ScopedServiceChange&) = delete;
    ScopedServiceChange& operator=(const ScopedServiceChange&) = delete;

    void RemoveService();
    void RaiseOn(CallPredicate raises);
    // The picked calls fail, every time, with the service's exception and this description.
    void FailOn(CallPredicate fails, const QString& strDescription);
    // The picked calls reach the service with their arguments rewritten.
    void RewriteOn(CallPredicate picks, ArgsRewrite rewrite);
    // The first `nSessions` sessions are made as usual; every later one cannot be created.
    void FailSessionsAfter(int nSessions);

private:
    void WrapService(Changes changes);

    std::optional<ComClassEntry> m_service;
};

// Serves the user-interface thread until the page's worker, started by `start`, has ended. A
// run calls into the page for every folder and waits for the answer, so the wait answers at
// once rather than in rounds.
void WaitForWorkerEnd(CWizardPage& page, const std::function<void()>& start);

// The run page and everything a run needs, in a temporary folder.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString PathIn(const QString& name) const { return m_env.folder.filePath(name); }
    QString TestFolder() const { return m_env.ProgramFolder(); }
    // Writes the store (making folders on the way) and returns its path.
    QString WriteStoreFile(const QString& name, const SampleStore& store);
    // Makes the one-file run of `path` with these ticked folders (names under the top folder;
    // an empty name ticks the top folder itself).
    void SelectSingleFile(const QString& path, const QString& displayName,
                          const QStringList& folderNames);
    // Makes the file list of a list run.
    void SelectFileList(const QStringList& paths);
    // The output folder of new-store runs, made when missing.
    QString UseOutputFolder(const QString& name = QStringLiteral("out"));

    // Opens a fresh run page (hidden), so its report holds only its summary.
    void OpenRunPage();
    // Presses Run Task and waits until the worker has ended.
    void RunAndWait();
    // Presses Stop (the scripted prompts answer `answer`) once, from the user-interface
    // thread, as soon as a report line that contains `text` has been appended.
    void StopWhenReportShows(const QString& text, PromptAnswer answer = PromptAnswer::Yes);

    // The run's lines (from the start line, or from the first line after the summary) in
    // the report and in the log file.
    QStringList ReportRunLines() const;
    QStringList LogRunLines() const;
    // The start line's time text is replaced by "<time>".
    static QStringList MaskStartTime(QStringList lines);
    bool PageIsIdle() const;
    // The run's report ends with these lines and the line that it completed with errors, the
    // log holds the same lines, and the closing box says the same.
    void ExpectEndWithErrors(const QStringList& lastLines);
    static QList<AttachedStore> AttachedUnder(const QString& folder);
    // What a store file holds, read back; and the subjects in one of its folders ("a/b").
    static SampleStore Snapshot(const QString& path);
    static QStringList SubjectsIn(const SampleStore& store, const QString& folder);

    // The temporary program folder (store files, output folders, the log) and the prompts.
    AppTestEnvironment m_env;
    ScriptedPrompts& m_prompts = *m_env.prompts;
    std::unique_ptr<CVelmoraDuplicateInformationDlg4> m_page;
    std::unique_ptr<QTreeWidget> m_fileList;
    int m_nSummaryLines = 0;
    int m_nSummaryLogLines = 0;
};

} // namespace run_test
