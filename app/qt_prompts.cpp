#include "app/qt_prompts.h"

#include "app/pages/window_placement.h"
#include "app/pages/wizard_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QShowEvent>

namespace {

// A message box that opens centred over its owner page; without an owner on screen, over the
// page on screen, and over the screen when there is none.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // gives the box its final size
        if (!event->spontaneous()) {
            const QWidget* owner = parentWidget();
            PlaceCentredOver(*this, owner != nullptr && owner->window()->isVisible()
                                        ? owner->window()
                                        : CWizardPage::PageOnScreen());
        }
    }
};

QMessageBox::Icon ToQtIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

PromptAnswer ToAnswer(int button) {
    switch (button) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    default:
        return PromptAnswer::Cancel;
    }
}

// A box's text often carries a file or folder name: it is shown as written, never read as
// markup.
void ShowTextAsWritten(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
}

} // namespace

PromptAnswer QtPrompts::MessageBox(QWidget* owner, const QString& text, const QString& caption,
                                   PromptIcon icon, PromptButtons buttons) {
    CentredMessageBox box(ToQtIcon(icon), caption, text,
                          buttons == PromptButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                          : QMessageBox::Ok,
                          owner);
    ShowTextAsWritten(box);
    return ToAnswer(box.exec());
}

PromptAnswer QtPrompts::MessageBoxWithDontShowAgain(QWidget* owner, const QString& text,
                                                    const QString& caption, PromptIcon icon,
                                                    bool& dontShowAgain) {
    CentredMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::Ok, owner);
    ShowTextAsWritten(box);
    auto* check = new QCheckBox(QStringLiteral("Do not show again"));
    box.setCheckBox(check); // the box owns it
    const PromptAnswer answer = ToAnswer(box.exec());
    dontShowAgain = check->isChecked();
    return answer;
}

void QtPrompts::CloseBoxes(QWidget* owner, const QStringList& texts) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box == nullptr || !box->isVisible() || box->parentWidget() != owner ||
            !texts.contains(box->text())) {
            continue;
        }
        QAbstractButton* answer = box->button(QMessageBox::No);
        if (answer == nullptr) {
            answer = box->button(QMessageBox::Ok);
        }
        if (answer != nullptr) {
            answer->click(); // the box's modal loop returns that answer
        }
    }
}

QString QtPrompts::GetOpenFileName(QWidget* owner, const QString& caption, const QString& dir,
                                   const QString& filter) {
    return QFileDialog::getOpenFileName(owner, caption, dir, filter);
}

QStringList QtPrompts::GetOpenFileNames(QWidget* owner, const QString& caption, const QString& dir,
                                        const QString& filter) {
    return QFileDialog::getOpenFileNames(owner, caption, dir, filter);
}

QString QtPrompts::BrowseForFolder(QWidget* owner, const QString& caption,
                                   const QString& startDir) {
    return QFileDialog::getExistingDirectory(owner, caption, startDir);
}

void QtPrompts::OpenUrl(const QUrl& url, OpenFailed onFailed) {
    OpenWithDesktop(url, std::move(onFailed));
}

void QtPrompts::ShowItemInFileManager(const QString& path, OpenFailed onFailed) {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        OpenWithDesktop(folder, std::move(onFailed));
        return;
    }
    // The freedesktop file-manager interface selects the item; the path travels as one
    // argument of the call, never through a shell. The page does not wait for the answer:
    // without a file manager on the bus, the desktop's opener shows the folder.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto* reply = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000), qApp);
    QObject::connect(reply, &QDBusPendingCallWatcher::finished, reply,
                     [folder, onFailed = std::move(onFailed)](QDBusPendingCallWatcher* answer) {
                         if (answer->isError()) {
                             OpenWithDesktop(folder, onFailed);
                         }
                         answer->deleteLater();
                     });
}
