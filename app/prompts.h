#pragma once
// Every message box, file dialog, folder browser and desktop open of the program goes through
// this one interface, held by the application object (CTessarineApp::GetPrompts). Production
// code shows real Qt dialogs (QtPrompts); tests install a scripted double that records each
// text and answers as told (tests/common/scripted_prompts.h).
//
// Call these on the user-interface thread only. A worker asks through its page
// (CWizardPage::ShowMessage), which carries the call over to the user-interface thread and
// waits for the answer.

#include "app/desktop_opener.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// The caption of every box of the program.
inline const QString kAppCaption = QStringLiteral("Velmora Tessarine");

enum class PromptIcon { None, Information, Question, Warning, Error };
enum class PromptButtons { Ok, YesNo };
enum class PromptAnswer { Ok, Yes, No, Cancel };

class Prompts {
public:
    virtual ~Prompts() = default;

    // A modal message box. `owner` may be null (a box with no owner window).
    virtual PromptAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption,
                                    PromptIcon icon, PromptButtons buttons) = 0;
    // An OK box with a "Do not show again" check box that starts unticked; `dontShowAgain`
    // receives the state of the box when it closes.
    virtual PromptAnswer MessageBoxWithDontShowAgain(QWidget* owner, const QString& text,
                                                     const QString& caption, PromptIcon icon,
                                                     bool& dontShowAgain) = 0;
    // File-open dialogs; an empty result means Cancel. `filter` is a Qt name filter such as
    // ".PST Files (*pst)".
    virtual QString GetOpenFileName(QWidget* owner, const QString& caption, const QString& dir,
                                    const QString& filter) = 0;
    virtual QStringList GetOpenFileNames(QWidget* owner, const QString& caption, const QString& dir,
                                         const QString& filter) = 0;
    // A folder browser; an empty result means Cancel.
    virtual QString BrowseForFolder(QWidget* owner, const QString& caption,
                                    const QString& startDir) = 0;
    // Opens a web address, a mail address or a local file with the desktop's program, and
    // returns at once (see desktop_opener.h). `onFailed` (when set) runs later, on the
    // user-interface thread, only when nothing could open it.
    virtual void OpenUrl(const QUrl& url, OpenFailed onFailed = {}) = 0;
    // Shows the desktop file manager with the item selected (or its folder opened); returns
    // at once, and `onFailed` as above.
    virtual void ShowItemInFileManager(const QString& path, OpenFailed onFailed = {}) = 0;
    // Closes the boxes open over `owner` whose text is one of `texts`, as if dismissed: a
    // question answers No, any other box OK. Every other box stays open for the user.
    // Prompts whose boxes answer at once have none open.
    virtual void CloseBoxes(QWidget* owner, const QStringList& texts) {
        (void)owner;
        (void)texts;
    }

    // The program's usual boxes: caption "Velmora Tessarine".
    void Inform(QWidget* owner, const QString& text) {
        MessageBox(owner, text, kAppCaption, PromptIcon::Information, PromptButtons::Ok);
    }
    bool AskYesNo(QWidget* owner, const QString& text, PromptIcon icon) {
        return MessageBox(owner, text, kAppCaption, icon, PromptButtons::YesNo) ==
               PromptAnswer::Yes;
    }
};

// Prompts with no one to choose a file or folder: every file dialog and the folder browser
// answer Cancel.
class PromptsWithoutDialogs : public Prompts {
public:
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QStringList GetOpenFileNames(QWidget*, const QString&, const QString&,
                                 const QString&) override {
        return {};
    }
    QString BrowseForFolder(QWidget*, const QString&, const QString&) override { return {}; }
};
