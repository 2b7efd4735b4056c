// Saves a picture of each of the shell's pages when VT_SCREENSHOT_DIR names a folder, for a
// look by eye; without it the test only checks that every page renders at its size.

#include "app/pages/placeholder_page.h"
#include "app/pages/velmora_about_dlg.h"
#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/pages/velmora_select_file_dlg1.h"
#include "tests/common/app_test_environment.h"

#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Save grabs the widget's current rendering and checks that the picture has the widget's own size.
// It writes `<folder>/<name>.png` only when the variable is set to something non-empty.
void Save(QWidget& page, const char* name) {
    const QPixmap picture = page.grab();
    EXPECT_EQ(picture.size(), page.size());
    // qgetenv returns an empty array when the variable is unset, so an unset and an empty
    // VT_SCREENSHOT_DIR both skip the file write.
    const QByteArray folder = qgetenv("VT_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(folder) + "/" + name + ".png"));
    }
}

} // namespace

TEST(Screenshots, ShellPages) {
    AppTestEnvironment env;
    CVelmoraSelectFileDlg1 first;
    first.Create();
    // A long path is filled in so that the picture shows how the edit field copes with real-length
    // text.
    first.m_editPstPath->setText("/home/user/Documents/Outlook Files/archive.pst");
    first.show();
    Save(first, "select_file");

    CVelmoraAboutDlg about;
    about.Create();
    about.show();
    Save(about, "about");

    // These theApp settings are all assigned before the run page is created and shown, so anything
    // the page reads from theApp while building itself sees them.
    theApp.m_nSourceMode = 1;
    theApp.m_strSinglePstPath = "/home/user/Documents/Outlook Files/archive.pst";
    theApp.m_nSearchScope = 2;
    theApp.m_bDateFilter = 1;
    theApp.m_strCriteriaText = "Text,Subject,Sender Email";
    theApp.m_nOutputMode = 2;
    theApp.m_strActionText = "Move to sub folder";
    theApp.m_strSubFolderName = "Duplicates";
    theApp.m_bAddToProfile = 1;
    auto* run = new CVelmoraDuplicateInformationDlg4(&first);
    run->Create();
    run->show();
    // The stop button, the running animation and a progress position of 420 are set before the
    // grab, so the picture shows a run in progress rather than an idle page.
    run->ShowStopButton(true);
    run->StartProgressAnimation();
    run->SetProgressPos(420);
    Save(*run, "run");

    // The placeholder page is built with a null argument and has no other set-up before it is
    // shown.
    CPlaceholderPage placeholder(nullptr);
    placeholder.Create();
    placeholder.show();
    Save(placeholder, "placeholder");
}
