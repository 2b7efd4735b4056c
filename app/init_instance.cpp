// Program start: the application's names, the single-instance refusal and the first page.

#include "app/pages/program_look.h"
#include "app/pages/velmora_about_dlg.h"
#include "app/pages/velmora_select_file_dlg1.h"
#include "app/single_instance_guard.h"
#include "app/tessarine_app.h"

#include <QApplication>
#include <QEventLoop>

BOOL CTessarineApp::InitInstance() {
    // The registry key's stand-in; the application keeps the executable's name.
    QCoreApplication::setOrganizationName(QStringLiteral("VelmoraTessarineV1.0"));
    // Every window of the program in one look, the refusal box below included.
    ApplyProgramLook();
    if (g_instanceGuard.IsAlreadyRunning()) {
        GetPrompts().Inform(nullptr,
                            QStringLiteral("Another instance of application is already running"));
        return FALSE;
    }
    // The first page serves every page of the wizard; hiding it (Next) must not end the
    // program, only a confirmed Close does (RequestQuit ends this loop).
    QApplication::setQuitOnLastWindowClosed(false);
    CVelmoraSelectFileDlg1 firstPage;
    firstPage.Create();
    firstPage.show();
    QEventLoop loop;
    m_pMainLoop = &loop;
    if (!IsEnding()) { // a signal may have come before the loop could run
        loop.exec();
    }
    m_pMainLoop = nullptr;
    // A worker may still be ending (after Stop): its page stays until it has.
    CWizardPage::WaitForAllWorkers();
    return FALSE;
}

void CTessarineApp::ShowAboutBox() {
    CVelmoraAboutDlg about;
    about.Create();
    about.exec();
}
