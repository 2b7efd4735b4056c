#pragma once
// The prompts of a program that is ending with no one to answer: every box is answered at
// once as if closed (OK, or No to a question), every dialog as if cancelled, and nothing is
// opened.

#include "app/prompts.h"

class UnattendedPrompts final : public PromptsWithoutDialogs {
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
    void OpenUrl(const QUrl&, OpenFailed) override {}
    void ShowItemInFileManager(const QString&, OpenFailed) override {}
};
