#pragma once
// A scripted stand-in for the prompts: records every box, dialog and desktop open, and
// answers from queues that a test fills. Thread-safe, so a worker's boxes are recorded too.
//
//   ScopedScriptedPrompts prompts;                 // installed into theApp for this scope
//   prompts->QueueAnswer(PromptAnswer::Yes);       // the next box answers Yes
//   ...press a button...
//   EXPECT_EQ(prompts->Texts(), QStringList{"Do you want to close the application?"});
//
// With an empty queue an OK box answers Ok and a Yes/No box answers the default answer (No
// unless SetDefaultYesNoAnswer changed it); file dialogs and the folder browser answer
// Cancel (empty).

#include "app/prompts.h"
#include "app/tessarine_app.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

struct PromptRecord {
    enum class Kind { MessageBox, DontShowAgainBox, OpenFileName, OpenFileNames, BrowseFolder };
    Kind kind = Kind::MessageBox;
    QString text; // the message, or the dialog's caption for dialogs
    QString caption;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    const QWidget* owner = nullptr;
    QString dir; // the folder a file dialog or folder browser starts in
};

class ScriptedPrompts final : public Prompts {
public:
    // ---- Script ----
    void QueueAnswer(PromptAnswer answer);
    // The state of the "Do not show again" box for the next such box.
    void QueueDontShowAgain(bool bTicked);
    void QueueOpenFileName(const QString& path);
    void QueueOpenFileNames(const QStringList& paths);
    void QueueFolder(const QString& path);
    void SetDefaultYesNoAnswer(PromptAnswer answer);
    // What the desktop is asked to open (OpenUrl, ShowItemInFileManager) is recorded and then
    // handed to the desktop for real (QtPrompts), instead of only recorded.
    void OpenForReal();
    // Called (on the asking thread, without the lock) after a box was recorded and before it
    // answers; lets a test act "while the box is open".
    void SetOnMessage(std::function<void(const PromptRecord&)> hook);

    // ---- Record ----
    QList<PromptRecord> Records() const;
    // The texts of the message boxes, in order.
    QStringList Texts() const;
    QList<QUrl> OpenedUrls() const;
    QStringList ShownItems() const;
    // The desktop's later word on every open that was started: nothing could open it, for
    // `failure`. Runs (and forgets) the failure handlers the callers gave.
    void FailStartedOpens(OpenFailure failure);
    void ClearRecords();

    // ---- Prompts ----
    PromptAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption,
                            PromptIcon icon, PromptButtons buttons) override;
    PromptAnswer MessageBoxWithDontShowAgain(QWidget* owner, const QString& text,
                                             const QString& caption, PromptIcon icon,
                                             bool& dontShowAgain) override;
    QString GetOpenFileName(QWidget* owner, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QStringList GetOpenFileNames(QWidget* owner, const QString& caption, const QString& dir,
                                 const QString& filter) override;
    QString BrowseForFolder(QWidget* owner, const QString& caption,
                            const QString& startDir) override;
    void OpenUrl(const QUrl& url, OpenFailed onFailed) override;
    void ShowItemInFileManager(const QString& path, OpenFailed onFailed) override;

private:
    void record(const PromptRecord& entry);
    // A recorded open: to the desktop for real (outside the lock), or kept for
    // FailStartedOpens.
    void handOpenOn(std::unique_lock<std::mutex>& lock, OpenFailed onFailed,
                    const std::function<void(Prompts&, OpenFailed)>& open);

    mutable std::mutex m_mutex;
    std::deque<PromptAnswer> m_answers;
    std::deque<bool> m_dontShowAgain;
    std::deque<QString> m_fileNames;
    std::deque<QStringList> m_fileNameLists;
    std::deque<QString> m_folders;
    PromptAnswer m_defaultYesNo = PromptAnswer::No;
    std::unique_ptr<Prompts> m_pRealDesktop; // set by OpenForReal
    std::function<void(const PromptRecord&)> m_onMessage;
    QList<PromptRecord> m_records;
    QList<QUrl> m_openedUrls;
    QStringList m_shownItems;
    QList<OpenFailed> m_startedOpens;
};

// Installs a ScriptedPrompts into theApp for the lifetime of the object and puts the previous
// prompts back afterwards.
class ScopedScriptedPrompts {
public:
    ScopedScriptedPrompts() {
        auto prompts = std::make_unique<ScriptedPrompts>();
        m_pPrompts = prompts.get();
        m_previous = theApp.ReplacePrompts(std::move(prompts));
    }
    ~ScopedScriptedPrompts() { theApp.ReplacePrompts(std::move(m_previous)); }
    ScopedScriptedPrompts(const ScopedScriptedPrompts&) = delete;
    ScopedScriptedPrompts& operator=(const ScopedScriptedPrompts&) = delete;

    ScriptedPrompts* operator->() const { return m_pPrompts; }
    ScriptedPrompts& operator*() const { return *m_pPrompts; }

private:
    ScriptedPrompts* m_pPrompts = nullptr;
    std::unique_ptr<Prompts> m_previous;
};
