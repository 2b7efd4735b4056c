// An in-place list run in a process of its own, for the tests that end it from outside:
// duplicates across each file, by subject and sender e-mail, moved to the sub-folder "Dups",
// over the store files named on the command line, with the log in the given program folder.
// The run page stays hidden. SIGTERM, SIGINT and SIGHUP end it as they end the program.
// With --ask-stop, Stop is pressed shortly after the run starts and its question stays open
// (no one answers it); "asking" on the standard output tells when. With --new-store, the run
// copies every item that is not a duplicate into a new store per file in the output folder
// given, and changes no source file.
//
//   vt_run_child [--ask-stop] [--new-store <output folder>] <program folder> <store file>...

#include "app/ending_signals.h"
#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/tessarine_app.h"
#include "platform/msgstore/registration.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

namespace {

void ChooseInPlaceListRun() {
    theApp.m_nSourceMode = 2;
    theApp.m_nOutputMode = 2;
    theApp.m_nSearchScope = 2;
    theApp.m_bCompareSubject = 1;
    theApp.m_bCompareSenderEmail = 1;
    theApp.m_strCriteriaText = QStringLiteral("Subject,Sender Email");
    theApp.m_nAction = 5;
    theApp.m_strActionText = QStringLiteral("Move to sub folder");
    theApp.m_strSubFolderName = QStringLiteral("Dups");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    const bool bAskStop = args.removeAll(QStringLiteral("--ask-stop")) > 0;
    QString strNewStoreFolder;
    if (const qsizetype nAt = args.indexOf(QStringLiteral("--new-store")); nAt > 0) {
        strNewStoreFolder = args.value(nAt + 1);
        args.remove(nAt, 2);
    }
    if (args.size() < 3) {
        return 2;
    }
    RegisterMessageStoreService();
    InstallEndingSignals();
    theApp.SetProgramFolder(args.at(1));
    if (!theApp.CreateLogFile(nullptr)) {
        return 3;
    }

    QTreeWidget fileList;
    fileList.setColumnCount(2);
    for (const QString& path : args.mid(2)) {
        fileList.addTopLevelItem(
            new QTreeWidgetItem(QStringList{path, CTessarineApp::GetFileSizeText(path)}));
    }
    theApp.SetFileList(&fileList);
    ChooseInPlaceListRun();
    if (!strNewStoreFolder.isEmpty()) {
        theApp.m_nOutputMode = 1;
        theApp.m_strOutputFolder = strNewStoreFolder + QLatin1Char('/');
    }

    QEventLoop loop;
    theApp.SetQuitHandler([&loop] { loop.exit(0); });
    {
        CVelmoraDuplicateInformationDlg4 page(nullptr);
        page.Create();
        page.OnClickedRunTask();
        if (bAskStop) {
            QTimer::singleShot(200, &page, [&page] {
                std::fputs("asking\n", stdout);
                std::fflush(stdout);
                page.OnClickedStop();
            });
        }
        loop.exec();
        CWizardPage::WaitForAllWorkers();
    }
    theApp.CloseLogFile();
    return 0;
}
