// The run page's report on a real X server with a window manager (scripts/test starts them;
// elsewhere the test skips): a drag with the mouse selects the report's text, Ctrl+C puts it
// on the clipboard, and the page stays where it was.

#include "tests/e2e/e2e_wizard_fixture.h"
#include "tests/x11/x_desktop.h"

#include <QClipboard>
#include <QGuiApplication>

namespace e2e {
namespace {

using x_desktop::Numbers;
using x_desktop::ServerGeometry;
using x_desktop::XdoTool;

class ReportOnDesktop : public WizardTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != u"xcb") {
            GTEST_SKIP() << "needs the X server with a window manager that scripts/test starts";
        }
        WizardTest::SetUp();
    }
};

TEST_F(ReportOnDesktop, ADragAcrossTheReportSelectsItsTextAndLeavesThePageInPlace) {
    SampleStoreOptions options;
    options.seed = 5;
    options.items = 40;
    const QString source = WriteSample(QStringLiteral("mail.pst"), options);
    const QString outFolder = PathIn(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(outFolder));
    CVelmoraDuplicateInformationDlg4* page = OpenNewStoreRunPage(source, outFolder);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(x_desktop::WaitUntilExposed(page));
    const std::optional<QRect> before = ServerGeometry(page);
    ASSERT_TRUE(before);
    CReportView* report = page->m_ctrlReport;
    QGuiApplication::clipboard()->clear();

    // From the start of the first line's text to the middle of the second line, in steps with
    // the button held, as a hand drags.
    const int nLineHeight = report->fontMetrics().lineSpacing();
    const QPoint start =
        report->viewport()->mapToGlobal(report->PointOf({0, 1}) + QPoint(0, nLineHeight / 2));
    const QPoint step(12, nLineHeight / 8 + 1);
    const int nSteps = 8;
    ASSERT_TRUE(XdoTool(QStringList{QStringLiteral("mousemove")} + Numbers(start)));
    ASSERT_TRUE(XdoTool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int i = 0; i < nSteps; ++i) {
        ASSERT_TRUE(
            XdoTool(QStringList{QStringLiteral("mousemove_relative"), QStringLiteral("--")} +
                    Numbers(step)));
    }
    ASSERT_TRUE(XdoTool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(WaitUntil([report] { return report->SelectedText().contains(u'\n'); }))
        << "selected: \"" << report->SelectedText().toStdString() << "\"";

    ASSERT_TRUE(XdoTool({QStringLiteral("key"), QStringLiteral("ctrl+c")}));
    const QString firstLine = QStringLiteral("Selection summary to continue the process:\n");
    EXPECT_TRUE(WaitUntil([&firstLine] {
        return QGuiApplication::clipboard()->text().startsWith(firstLine);
    })) << "clipboard: \""
        << QGuiApplication::clipboard()->text().toStdString() << "\"";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), report->SelectedText());

    // The page did not move, neither during the drag nor after it.
    EXPECT_FALSE(WaitUntil(
        [page, &before] {
            const std::optional<QRect> shown = ServerGeometry(page);
            return shown && shown->topLeft() != before->topLeft();
        },
        1000))
        << "the page moved";
    EXPECT_EQ(ServerGeometry(page).value_or(QRect()).topLeft(), before->topLeft());
}

} // namespace
} // namespace e2e
