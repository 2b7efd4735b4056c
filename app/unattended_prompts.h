#pragma once
// The prompts of a program that is ending with no one to answer: every box is answered at
// once as if closed (OK, or No to a question), every dialog as if cancelled, and nothing is
// opened.

#include "app/prompts.h"

class UnattendedPrompts final : public Prompts {
public:
    PromptAnswer MessageBox(QWidget*, const QString&, const QString&, PromptIcon,
                            PromptButtons buttons) override {
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Ok;
    }
    PromptAnswer MessageBoxWithDontShowAgain(QWidget*, const QString&, const QString&, PromptIcon,
                                             bool& dontShowAgain) override {
        dontShowAgain = false;
        return PromptAnswer::Ok;
    }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QStringList GetOpenFileNames(QWidget*, const QString&, const QString&,
                                 const QString&) override {
        return {};
    }
    QString BrowseForFolder(QWidget*, const QString&, const QString&) override { return {}; }
    bool OpenUrl(const QUrl&) override { return false; }
    bool ShowItemInFileManager(const QString&) override { return false; }
};
