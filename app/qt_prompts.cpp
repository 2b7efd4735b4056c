#include "app/qt_prompts.h"

#include "app/pages/window_placement.h"
#include "app/pages/wizard_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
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

void QtPrompts::CloseQuestion(QWidget* owner) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        QAbstractButton* no = box != nullptr ? box->button(QMessageBox::No) : nullptr;
        if (no != nullptr && box->isVisible() && box->parentWidget() == owner) {
            no->click(); // the box's modal loop returns No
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

bool QtPrompts::OpenUrl(const QUrl& url, OpenFailed onFailed) {
    return OpenWithDesktop(url, std::move(onFailed));
}

bool QtPrompts::ShowItemInFileManager(const QString& path, OpenFailed onFailed) {
    // The freedesktop file-manager interface selects the item; the path travels as one
    // argument of the call, never through a shell.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return true;
    }
    return OpenWithDesktop(QUrl::fromLocalFile(QFileInfo(path).absolutePath()),
                           std::move(onFailed));
}
