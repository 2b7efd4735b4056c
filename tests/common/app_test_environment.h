#pragma once
// A clean application object for one test: every run setting back to its default, the log
// and help looked for in a temporary program folder, scripted prompts installed, and the
// program's exit recorded instead of carried out. Everything is put back at the end.
//
//   AppTestEnvironment env;
//   env.prompts->QueueAnswer(PromptAnswer::Yes);
//   ...
//   EXPECT_EQ(env.quitRequests, 1);

#include "app/pages/wizard_page.h"
#include "app/tessarine_app.h"
#include "tests/common/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline void ResetRunSettings(CTessarineApp& app) {
    app.SetBusy(0);
    app.m_arrDateRanges.clear();
    app.m_strOutputFolder.clear();
    app.m_bCompareText = app.m_bCompareSubject = app.m_bCompareSenderEmail = 0;
    app.m_bCompareSenderName = app.m_bCompareReceiverName = app.m_bCompareInternetHeader = 0;
    app.m_bCompareSentTime = app.m_bCompareAttachments = 0;
    app.m_nAction = 0;
    app.m_strCriteriaText.clear();
    app.m_strActionText.clear();
    app.m_strSubFolderName.clear();
    app.m_nSearchScope = 0;
    app.m_bDateFilter = 0;
    app.SetFileList(nullptr);
    app.m_nOutputMode = 0;
    app.m_bAddToProfile = 0;
    app.m_strSinglePstPath.clear();
    app.m_strSinglePstSize.clear();
    app.m_nSourceMode = 0;
    app.m_arrFolders.clear();
    app.m_nFoldersNotListed = 0;
    app.m_arrSelectedFolders.clear();
}

class AppTestEnvironment {
public:
    AppTestEnvironment() {
        ResetRunSettings(theApp);
        theApp.CloseLogFile();
        theApp.SetProgramFolder(folder.path());
        theApp.SetQuitHandler([this] { ++quitRequests; });
    }
    ~AppTestEnvironment() {
        CWizardPage::WaitForAllWorkers();
        theApp.CloseLogFile();
        theApp.SetQuitHandler({});
        theApp.SetClock({});
        theApp.SetProgramFolder({});
        ResetRunSettings(theApp);
    }
    AppTestEnvironment(const AppTestEnvironment&) = delete;
    AppTestEnvironment& operator=(const AppTestEnvironment&) = delete;

    QString ProgramFolder() const { return folder.path(); }

    // The whole log of this program run after its byte-order mark (flushed and closed first);
    // empty unless the program folder holds exactly one log.
    QString LogText() const {
        theApp.CloseLogFile();
        const QStringList logs = QDir(ProgramFolder()).entryList({"log_*.txt"});
        if (logs.size() != 1) {
            return {};
        }
        QFile file(ProgramFolder() + "/" + logs.first());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray bytes = file.readAll().mid(2);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                  bytes.size() / 2);
    }

    QTemporaryDir folder;
    ScopedScriptedPrompts prompts;
    int quitRequests = 0;
};
