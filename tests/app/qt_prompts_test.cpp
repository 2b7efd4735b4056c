// The production message boxes, shown for real and answered from inside their modal loop.

#include "app/qt_prompts.h"
#include "tests/common/qstring_printer.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct ShownBox {
    // Starts as AutoText, so if no box was found and read, the PlainText check fails.
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    // Stays empty when the label is missing or not in plain-text mode, so comparing it with the
    // text also checks how the label renders it.
    QString shownText; // what the box's text label holds
};

// Runs `show` and reads the box it opens before pressing its OK button.
ShownBox ReadTheBox(const std::function<void()>& show) {
    ShownBox seen;
    // Queued before show(), so it runs inside the box's modal loop while seen, captured by
    // reference, is still alive.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        seen.format = box->textFormat();
        seen.text = box->text();
        // The label is found by the object name QMessageBox gives its text label.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.shownText = label->textFormat() == Qt::PlainText ? label->text() : QString();
        }
        // Pressing OK closes the box, so show() returns.
        box->button(QMessageBox::Ok)->click();
    });
    show();
    return seen;
}

} // namespace

TEST(QtPromptsTest, MessageBoxesShowFileNamesAsWrittenNotAsMarkup) {
    QtPrompts prompts;
    // Rich text would turn <b>x</b> into a bold x, so the literal tags show whether the file name
    // is displayed as written.
    const QString text = QStringLiteral("/data/a<b>x</b>.pst already exist in the list.");
    const std::function<void()> boxes[] = {
        [&] {
            prompts.MessageBox(nullptr, text, kAppCaption, PromptIcon::Information,
                               PromptButtons::Ok);
        },
        [&] {
            bool dontShowAgain = false;
            prompts.MessageBoxWithDontShowAgain(nullptr, text, kAppCaption, PromptIcon::Information,
                                                dontShowAgain);
        },
    };
    // The plain message box and the one with a "don't show again" option are each opened, read and
    // checked in turn.
    for (const auto& show : boxes) {
        const ShownBox seen = ReadTheBox(show);
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.text, text);
        EXPECT_EQ(seen.shownText, text);
    }
}
