/*
 * Message boxes here open centred over their owner page and show their text as plain text, not
 * markup; boxes and file dialogs run modally, while the two desktop opens return at once.
 */
#pragma once
// The production prompts: QMessageBox, QFileDialog, the desktop's opener and the desktop file
// manager over D-Bus.

#include "app/prompts.h"

class QtPrompts final : public Prompts {
public:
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
    // Asks the file manager on the session bus to select the item; with no bus, or when that call
    // fails or passes three seconds, the item's folder is opened instead.
    void ShowItemInFileManager(const QString& path, OpenFailed onFailed) override;
    // Clicks No, or else OK, on each visible box whose parent is exactly `owner` and whose whole
    // text is in `texts`.
    void CloseBoxes(QWidget* owner, const QStringList& texts) override;
};
