/*
 * Each Queue call appends to a per-kind first-in-first-out queue under one mutex, and each Prompts
 * call records what was asked, then takes the front of its queue, with a fixed answer when the
 * queue is empty. Records, opened URLs and shown items add up until ClearRecords. Desktop opens go
 * to a real QtPrompts after OpenForReal. Otherwise their failure handlers wait until
 * FailStartedOpens runs them. The message hook, the forwarded opens and the failure handlers are
 * all called with the mutex released, because std::mutex is not recursive and a callback that
 * calls back into this object would otherwise deadlock.
 */
#include "tests/common/scripted_prompts.h"

#include "app/qt_prompts.h"

namespace {

// On an empty queue, value is left as the caller set it, and each caller relies on that default:
// an empty path, an unticked box, or the fallback answer.
template <class T> bool TakeFront(std::deque<T>& queue, T& value) {
    if (queue.empty()) {
        return false;
    }
    value = std::move(queue.front());
    queue.pop_front();
    return true;
}

} // namespace

void ScriptedPrompts::QueueAnswer(PromptAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

void ScriptedPrompts::QueueDontShowAgain(bool bTicked) {
    std::lock_guard lock(m_mutex);
    m_dontShowAgain.push_back(bTicked);
}

void ScriptedPrompts::QueueOpenFileName(const QString& path) {
    std::lock_guard lock(m_mutex);
    m_fileNames.push_back(path);
}

void ScriptedPrompts::QueueOpenFileNames(const QStringList& paths) {
    std::lock_guard lock(m_mutex);
    m_fileNameLists.push_back(paths);
}

void ScriptedPrompts::QueueFolder(const QString& path) {
    std::lock_guard lock(m_mutex);
    m_folders.push_back(path);
}

void ScriptedPrompts::SetDefaultYesNoAnswer(PromptAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_defaultYesNo = answer;
}

void ScriptedPrompts::OpenForReal() {
    std::lock_guard lock(m_mutex);
    m_pRealDesktop = std::make_unique<QtPrompts>();
}

void ScriptedPrompts::SetOnMessage(std::function<void(const PromptRecord&)> hook) {
    std::lock_guard lock(m_mutex);
    m_onMessage = std::move(hook);
}

// Returns a copy, so the caller can use the list without holding the lock while other threads keep
// recording.
QList<PromptRecord> ScriptedPrompts::Records() const {
    std::lock_guard lock(m_mutex);
    return m_records;
}

// Only the two message-box kinds count here. File dialogs and folder browsers are left out even
// though their records carry a text.
QStringList ScriptedPrompts::Texts() const {
    std::lock_guard lock(m_mutex);
    QStringList texts;
    for (const PromptRecord& entry : m_records) {
        if (entry.kind == PromptRecord::Kind::MessageBox ||
            entry.kind == PromptRecord::Kind::DontShowAgainBox) {
            texts.append(entry.text);
        }
    }
    return texts;
}

QList<QUrl> ScriptedPrompts::OpenedUrls() const {
    std::lock_guard lock(m_mutex);
    return m_openedUrls;
}

QStringList ScriptedPrompts::ShownItems() const {
    std::lock_guard lock(m_mutex);
    return m_shownItems;
}

// The handlers are swapped out under the lock and run after it is released. A handler that starts
// another open adds to the emptied list and is not run in this pass.
void ScriptedPrompts::FailStartedOpens(OpenFailure failure) {
    QList<OpenFailed> handlers;
    {
        std::lock_guard lock(m_mutex);
        handlers.swap(m_startedOpens);
    }
    for (const OpenFailed& handler : handlers) {
        handler(failure);
    }
}

// Only what was recorded is cleared. Queued answers, pending failure handlers, the hook and the
// real desktop are kept.
void ScriptedPrompts::ClearRecords() {
    std::lock_guard lock(m_mutex);
    m_records.clear();
    m_openedUrls.clear();
    m_shownItems.clear();
}

// The entry is appended before the hook runs, so a hook that calls Records() already sees it. The
// hook is copied under the lock and called after the lock is released.
void ScriptedPrompts::record(const PromptRecord& entry) {
    std::function<void(const PromptRecord&)> hook;
    {
        std::lock_guard lock(m_mutex);
        m_records.append(entry);
        hook = m_onMessage;
    }
    if (hook) {
        hook(entry);
    }
}

PromptAnswer ScriptedPrompts::MessageBox(QWidget* owner, const QString& text,
                                         const QString& caption, PromptIcon icon,
                                         PromptButtons buttons) {
    // record takes the mutex itself, so it must run before the lock below.
    record({PromptRecord::Kind::MessageBox, text, caption, icon, buttons, owner, {}});
    std::lock_guard lock(m_mutex);
    PromptAnswer answer{};
    if (TakeFront(m_answers, answer)) {
        return answer;
    }
    // A queued answer wins whatever the buttons are. With an empty queue, a Yes/No box gets
    // m_defaultYesNo and any other set of buttons gets Ok.
    return buttons == PromptButtons::YesNo ? m_defaultYesNo : PromptAnswer::Ok;
}

PromptAnswer ScriptedPrompts::MessageBoxWithDontShowAgain(QWidget* owner, const QString& text,
                                                          const QString& caption, PromptIcon icon,
                                                          bool& dontShowAgain) {
    record(
        {PromptRecord::Kind::DontShowAgainBox, text, caption, icon, PromptButtons::Ok, owner, {}});
    std::lock_guard lock(m_mutex);
    bool ticked = false;
    // The box counts as ticked only when a queued value existed and was true; an empty queue gives
    // false. This queue is drawn on separately from m_answers.
    dontShowAgain = TakeFront(m_dontShowAgain, ticked) && ticked;
    PromptAnswer answer{};
    return TakeFront(m_answers, answer) ? answer : PromptAnswer::Ok;
}

QString ScriptedPrompts::GetOpenFileName(QWidget* owner, const QString& caption, const QString& dir,
                                         const QString&) {
    record({PromptRecord::Kind::OpenFileName, caption, caption, PromptIcon::None, PromptButtons::Ok,
            owner, dir});
    std::lock_guard lock(m_mutex);
    QString path;
    // With nothing queued the empty path is returned, which is how a cancelled dialog answers.
    TakeFront(m_fileNames, path);
    return path;
}

QStringList ScriptedPrompts::GetOpenFileNames(QWidget* owner, const QString& caption,
                                              const QString& dir, const QString&) {
    record({PromptRecord::Kind::OpenFileNames, caption, caption, PromptIcon::None,
            PromptButtons::Ok, owner, dir});
    std::lock_guard lock(m_mutex);
    QStringList paths;
    TakeFront(m_fileNameLists, paths);
    return paths;
}

QString ScriptedPrompts::BrowseForFolder(QWidget* owner, const QString& caption,
                                         const QString& startDir) {
    record({PromptRecord::Kind::BrowseFolder, caption, caption, PromptIcon::None, PromptButtons::Ok,
            owner, startDir});
    std::lock_guard lock(m_mutex);
    QString path;
    TakeFront(m_folders, path);
    return path;
}

void ScriptedPrompts::OpenUrl(const QUrl& url, OpenFailed onFailed) {
    // A unique_lock is used because handOpenOn may release it before forwarding. The URL is
    // recorded even when it is then opened for real.
    std::unique_lock lock(m_mutex);
    m_openedUrls.append(url);
    // The lambda holds url by reference, which is sound because handOpenOn calls it before this
    // function returns.
    handOpenOn(lock, std::move(onFailed), [&url](Prompts& desktop, OpenFailed failed) {
        desktop.OpenUrl(url, std::move(failed));
    });
}

void ScriptedPrompts::ShowItemInFileManager(const QString& path, OpenFailed onFailed) {
    std::unique_lock lock(m_mutex);
    m_shownItems.append(path);
    handOpenOn(lock, std::move(onFailed), [&path](Prompts& desktop, OpenFailed failed) {
        desktop.ShowItemInFileManager(path, std::move(failed));
    });
}

// The real desktop is called after unlocking. Without one, a non-null handler is kept for
// FailStartedOpens and a null handler is dropped.
void ScriptedPrompts::handOpenOn(std::unique_lock<std::mutex>& lock, OpenFailed onFailed,
                                 const std::function<void(Prompts&, OpenFailed)>& open) {
    if (m_pRealDesktop) {
        lock.unlock();
        open(*m_pRealDesktop, std::move(onFailed));
    } else if (onFailed) {
        m_startedOpens.append(std::move(onFailed));
    }
}
