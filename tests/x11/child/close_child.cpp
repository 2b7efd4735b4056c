// The program in a process of its own, closed as a user closes it: once the first page is on
// screen, its Close button is pressed and the question "Do you want to close the
// application?" answered Yes; the program then ends as it ends after a confirmed Close. The
// log file and the product page are those of the program folder given.
//
//   vt_close_child <program folder>

#include "app/pages/wizard_page.h"
#include "app/tessarine_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

// Answers Yes to the close question as soon as it is open.
void AnswerYesToTheCloseQuestion() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && box->text() == kTextConfirmClose && box->isVisible()) {
        box->button(QMessageBox::Yes)->click();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        return 2;
    }
    theApp.SetProgramFolder(args.at(1));
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, &AnswerYesToTheCloseQuestion);
    answer.start();
    QTimer::singleShot(0, [] {
        if (CWizardPage* page = CWizardPage::PageOnScreen()) {
            page->GetDlgItem<QAbstractButton>(IDCANCEL)->click();
        }
    });
    theApp.InitInstance();
    return 0;
}
