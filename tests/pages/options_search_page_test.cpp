// The search-options page driven by clicks: scope, the date controls' states, the manual
// ranges and what Next leaves in the run settings.

#include "app/pages/predefined_periods.h"
#include "app/pages/velmora_choose_action_dlg3.h"
#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/pages/velmora_search_option_dlg2.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/scripted_prompts.h"
#include "tests/pages/options_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <memory>

namespace {

// Drives the search-options page with real mouse clicks and checks both its widgets and what it
// writes into the shared theApp settings: the search scope, the date-filter flag and the date
// ranges. Each test builds a fresh page after resetting the settings, with its clock fixed to
// kWednesday so predefined periods come out the same on every run. ScopedScriptedPrompts records
// the page's prompts, so tests compare their texts. Next hides the page and shows the page in
// m_pChooseActionDlg, whose OnClickedBack brings this one back, letting a test walk several
// choices.
const COleDateTime kWednesday(2026, 12, 9, 14, 0, 0);

QString Text(const COleDateTime& value) {
    return value.Format(QStringLiteral("%Y-%m-%d %H:%M:%S"));
}

class SearchOptionPageTest : public ::testing::Test {
protected:
    // The settings are reset and then given a stale range, so the empty list checked after
    // creation shows that the page clears what an earlier page left. The clock is set before
    // Create and before any click.
    void SetUp() override {
        ResetRunSettings(theApp);
        theApp.m_arrDateRanges.append(DateRange{}); // left by an earlier page
        m_page = std::make_unique<CVelmoraSearchOptionDlg2>(nullptr);
        m_page->SetClock([] { return kWednesday; });
        m_page->Create();
        m_page->show();
    }

    // Ticks the date-range box and chooses the manual period.
    void ChooseManualPeriod() {
        // The box comes first because the period radios stay disabled while it is unticked, and
        // Click asserts that its button is enabled.
        Click(m_page->m_chkDateRange);
        Click(m_page->m_radManualPeriod);
    }

    // Only the dates change and each picker keeps its time of day, so equal start and end dates
    // give equal moments, which the page refuses.
    void AddRange(QDate start, QDate end) {
        m_page->m_dtpStart->setDate(start);
        m_page->m_dtpEnd->setDate(end);
        Click(m_page->m_btnAddRange);
    }

    // A missing row gives an empty list, so a comparison fails instead of dereferencing null.
    QStringList Row(int nRow) const {
        const QTreeWidgetItem* item = m_page->m_listRanges->topLevelItem(nRow);
        return item == nullptr ? QStringList{} : QStringList{item->text(0), item->text(1)};
    }

    // One "start/end" string per stored range, in stored order, with the time of day left out.
    QStringList StoredRangeDays() const {
        QStringList days;
        for (const DateRange& range : theApp.m_arrDateRanges) {
            days.append(range.dtStart.Format(QStringLiteral("%Y-%m-%d")) + QLatin1Char('/') +
                        range.dtEnd.Format(QStringLiteral("%Y-%m-%d")));
        }
        return days;
    }

    // Declared before m_page, so the page is destroyed first, while its prompts are still
    // recorded.
    ScopedScriptedPrompts m_prompts;
    std::unique_ptr<CVelmoraSearchOptionDlg2> m_page;
};

TEST_F(SearchOptionPageTest, StartsWithSameFolderScopeAndNoDateFilter) {
    // Scope 1 goes with the same-folder radio and 2 with the across-file one. The period combo
    // starts enabled even though both period radios are disabled.
    EXPECT_EQ(theApp.m_nSearchScope, 1);
    EXPECT_TRUE(theApp.m_arrDateRanges.isEmpty());
    EXPECT_TRUE(m_page->m_radSameFolder->isChecked());
    EXPECT_FALSE(m_page->m_radAcrossFile->isChecked());
    EXPECT_FALSE(m_page->m_chkDateRange->isChecked());
    EXPECT_TRUE(m_page->m_radPredefinedPeriod->isChecked());
    EXPECT_FALSE(m_page->m_radPredefinedPeriod->isEnabled());
    EXPECT_FALSE(m_page->m_radManualPeriod->isEnabled());
    EXPECT_TRUE(m_page->m_cmbPeriod->isEnabled());
    EXPECT_FALSE(m_page->m_dtpStart->isEnabled());
    EXPECT_FALSE(m_page->m_listRanges->isEnabled());
    EXPECT_FALSE(m_page->m_btnAddRange->isEnabled());
    EXPECT_FALSE(m_page->m_btnRemoveRange->isEnabled());

    // The combo holds the period texts in list order, so its index is the period; item 10 carries
    // the three-year text.
    ASSERT_EQ(m_page->m_cmbPeriod->count(), PeriodCount);
    EXPECT_EQ(m_page->m_cmbPeriod->currentText(), QStringLiteral("All Time"));
    EXPECT_EQ(m_page->m_cmbPeriod->itemText(10), QStringLiteral("Last 3 Year Items"));
    EXPECT_EQ(m_page->m_listRanges->headerItem()->text(0), QStringLiteral("Start Date Time"));
    EXPECT_EQ(m_page->m_listRanges->headerItem()->text(1), QStringLiteral("End Date Time"));
    EXPECT_EQ(m_page->windowTitle(), QStringLiteral("Velmora Tessarine"));
}

TEST_F(SearchOptionPageTest, ScopeFollowsTheClickedRadio) {
    Click(m_page->m_radAcrossFile);
    EXPECT_EQ(theApp.m_nSearchScope, 2);
    EXPECT_FALSE(m_page->m_radSameFolder->isChecked());
    Click(m_page->m_radAcrossFile); // a second click keeps it ticked
    EXPECT_TRUE(m_page->m_radAcrossFile->isChecked());
    EXPECT_EQ(theApp.m_nSearchScope, 2);
    Click(m_page->m_radSameFolder);
    EXPECT_EQ(theApp.m_nSearchScope, 1);
    EXPECT_TRUE(m_page->m_radSameFolder->isChecked());
    EXPECT_FALSE(m_page->m_radAcrossFile->isChecked());
}

TEST_F(SearchOptionPageTest, DateControlsFollowTheBoxAndThePeriodChoice) {
    Click(m_page->m_radAcrossFile); // the period radios never untick a scope radio
    Click(m_page->m_chkDateRange);
    EXPECT_TRUE(m_page->m_radPredefinedPeriod->isEnabled());
    EXPECT_TRUE(m_page->m_radManualPeriod->isEnabled());
    EXPECT_TRUE(m_page->m_cmbPeriod->isEnabled());
    EXPECT_FALSE(m_page->m_btnAddRange->isEnabled());

    // The manual choice disables the combo and enables both pickers, the list and both buttons,
    // each checked with its object name in the failure message.
    Click(m_page->m_radManualPeriod);
    EXPECT_FALSE(m_page->m_radPredefinedPeriod->isChecked());
    EXPECT_FALSE(m_page->m_cmbPeriod->isEnabled());
    for (QWidget* control :
         {static_cast<QWidget*>(m_page->m_dtpStart), static_cast<QWidget*>(m_page->m_dtpEnd),
          static_cast<QWidget*>(m_page->m_listRanges), static_cast<QWidget*>(m_page->m_btnAddRange),
          static_cast<QWidget*>(m_page->m_btnRemoveRange)}) {
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }

    Click(m_page->m_chkDateRange); // untick
    // Unticking puts the predefined radio back and disables the period controls, but leaves the
    // scope radio and m_nSearchScope as they were.
    EXPECT_TRUE(m_page->m_radPredefinedPeriod->isChecked());
    EXPECT_FALSE(m_page->m_radManualPeriod->isChecked());
    EXPECT_FALSE(m_page->m_radPredefinedPeriod->isEnabled());
    EXPECT_FALSE(m_page->m_cmbPeriod->isEnabled());
    EXPECT_FALSE(m_page->m_btnAddRange->isEnabled());
    EXPECT_TRUE(m_page->m_radAcrossFile->isChecked());
    EXPECT_EQ(theApp.m_nSearchScope, 2);
}

// What Next leaves in the settings for each choice; "now" is a Wednesday at 14:00.
TEST_F(SearchOptionPageTest, NextStoresTheFilterOfTheChoice) {
    // With the box unticked, Next stores m_bDateFilter 0 and no ranges, shows the choose-action
    // page and hides this one.
    Click(m_page->m_btnNext); // box unticked
    EXPECT_EQ(theApp.m_bDateFilter, 0);
    EXPECT_TRUE(theApp.m_arrDateRanges.isEmpty());
    ASSERT_NE(m_page->m_pChooseActionDlg, nullptr);
    EXPECT_TRUE(m_page->m_pChooseActionDlg->isVisible());
    EXPECT_FALSE(m_page->isVisible());

    m_page->m_pChooseActionDlg->OnClickedBack();
    ASSERT_TRUE(m_page->isVisible());
    Click(m_page->m_chkDateRange);
    Click(m_page->m_btnNext); // "All Time"
    // With the box ticked and "All Time" chosen, the filter is on, yet no range is stored.
    EXPECT_EQ(theApp.m_bDateFilter, 1);
    EXPECT_TRUE(theApp.m_arrDateRanges.isEmpty());

    m_page->m_pChooseActionDlg->OnClickedBack();
    // From the Wednesday at 14:00, two whole weeks back give Monday 23 November 00:00:00 to Sunday
    // 6 December 23:59:59.
    m_page->m_cmbPeriod->setCurrentIndex(PeriodLastTwoWeeks);
    Click(m_page->m_btnNext);
    EXPECT_EQ(theApp.m_bDateFilter, 1);
    ASSERT_EQ(theApp.m_arrDateRanges.size(), 1);
    EXPECT_EQ(Text(theApp.m_arrDateRanges[0].dtStart), QStringLiteral("2026-11-23 00:00:00"));
    EXPECT_EQ(Text(theApp.m_arrDateRanges[0].dtEnd), QStringLiteral("2026-12-06 23:59:59"));

    // Choosing the manual period drops the range computed for the period.
    m_page->m_pChooseActionDlg->OnClickedBack();
    Click(m_page->m_radManualPeriod);
    // The stored range is cleared by the radio click itself, before any Next, and no prompt
    // appears.
    EXPECT_TRUE(theApp.m_arrDateRanges.isEmpty());
    EXPECT_TRUE(m_prompts->Texts().isEmpty());
}

TEST_F(SearchOptionPageTest, ManualPeriodWithoutRowsStopsWithTheFilterOn) {
    ChooseManualPeriod();
    // Next prompts once and stops: the choose-action page is not created and this page stays
    // visible, yet m_bDateFilter is already 1.
    Click(m_page->m_btnNext);
    EXPECT_EQ(m_prompts->Texts(),
              QStringList{QStringLiteral("Please add time range to process the application.")});
    EXPECT_EQ(m_prompts->Records().value(0).caption, QStringLiteral("Velmora Tessarine"));
    EXPECT_EQ(m_prompts->Records().value(0).icon, PromptIcon::Information);
    EXPECT_EQ(theApp.m_bDateFilter, 1);
    EXPECT_TRUE(theApp.m_arrDateRanges.isEmpty());
    EXPECT_EQ(m_page->m_pChooseActionDlg, nullptr);
    EXPECT_TRUE(m_page->isVisible());
}

TEST_F(SearchOptionPageTest, AddRefusesEmptyOrReversedAndRepeatedRanges) {
    ChooseManualPeriod();
    const QDate day(2025, 3, 4);
    AddRange(day, day); // same date, same time of day: start equals end
    AddRange(day, day.addDays(-1));
    AddRange(day, day.addDays(2));
    // The same dates at another time of day are the same range to the list.
    m_page->m_dtpEnd->setDateTime(QDateTime(day.addDays(2), QTime(1, 2, 3)));
    Click(m_page->m_btnAddRange);

    const QString bad = QStringLiteral("Please enter proper date time range. Start date time "
                                       "cannot be greater or equal to End date time.");
    const QString present = QStringLiteral("Selected time range is already present in the list, "
                                           "please select another time range.");
    // The first two adds are refused because start is not before end. The third is taken, and the
    // fourth repeats the third's dates and is refused as present, leaving one row and one stored
    // range.
    EXPECT_EQ(m_prompts->Texts(), (QStringList{bad, bad, present}));
    ASSERT_EQ(m_page->m_listRanges->topLevelItemCount(), 1);
    EXPECT_EQ(Row(0), (QStringList{QStringLiteral("Tuesday, March 04, 2025"),
                                   QStringLiteral("Thursday, March 06, 2025")}));
    EXPECT_EQ(StoredRangeDays(), QStringList{QStringLiteral("2025-03-04/2025-03-06")});
    // IsRangeUnique compares the row texts without regard to case, and a range with a different
    // end day counts as new.
    EXPECT_FALSE(m_page->IsRangeUnique(QStringLiteral("TUESDAY, MARCH 04, 2025"),
                                       QStringLiteral("thursday, march 06, 2025")));
    EXPECT_TRUE(m_page->IsRangeUnique(QStringLiteral("Tuesday, March 04, 2025"),
                                      QStringLiteral("Friday, March 07, 2025")));
}

TEST_F(SearchOptionPageTest, ManualRangeCoversWholeDaysWhateverThePickersTimeOfDay) {
    ChooseManualPeriod();
    m_page->m_dtpStart->setDateTime(QDateTime(QDate(2025, 1, 10), QTime(15, 30, 0)));
    m_page->m_dtpEnd->setDateTime(QDateTime(QDate(2025, 1, 20), QTime(9, 0, 0)));
    Click(m_page->m_btnAddRange);
    ASSERT_EQ(theApp.m_arrDateRanges.size(), 1);
    // Whatever the pickers' times, the stored range runs from 00:00:00 on the start day to
    // 23:59:59 on the end day, and the rows show long dates without a time.
    EXPECT_EQ(Text(theApp.m_arrDateRanges[0].dtStart), QStringLiteral("2025-01-10 00:00:00"));
    EXPECT_EQ(Text(theApp.m_arrDateRanges[0].dtEnd), QStringLiteral("2025-01-20 23:59:59"));
    EXPECT_EQ(Row(0), (QStringList{QStringLiteral("Friday, January 10, 2025"),
                                   QStringLiteral("Monday, January 20, 2025")}));
}

// What Next stores lets an item of any time on the first and the last day through the run's
// filter, and nothing from the days around.
TEST_F(SearchOptionPageTest, ItemsOfTheFirstAndLastDayPassTheFilter) {
    // Each row names the first and last day its choice must let through. For the predefined rows
    // these follow from kWednesday: the previous Monday-to-Sunday week, November and the year
    // 2025.
    const struct {
        const char* what;
        int period; // PeriodAllTime: the manual range 10 to 20 January 2025
        QDate first, last;
    } rows[] = {
        {"manual range", PeriodAllTime, QDate(2025, 1, 10), QDate(2025, 1, 20)},
        {"Last 1 week Items", PeriodLastWeek, QDate(2026, 11, 30), QDate(2026, 12, 6)},
        {"Last 1 month Items", PeriodLastMonth, QDate(2026, 11, 1), QDate(2026, 11, 30)},
        {"Last 1 Year Items", PeriodLastYear, QDate(2025, 1, 1), QDate(2025, 12, 31)},
    };
    // A separate run page judges each moment with IsDateInRanges against what Next stored.
    CVelmoraDuplicateInformationDlg4 runPage(nullptr);
    const auto passes = [&runPage](QDate day, QTime time) {
        return runPage.IsDateInRanges(COleDateTime(day.year(), day.month(), day.day(), time.hour(),
                                                   time.minute(), time.second()));
    };
    // The box is ticked once. Each pass picks its period, presses Next and goes Back, and the size
    // check shows that each pass stores only its own single range.
    Click(m_page->m_chkDateRange);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.period == PeriodAllTime) {
            Click(m_page->m_radManualPeriod);
            AddRange(row.first, row.last);
        } else {
            Click(m_page->m_radPredefinedPeriod);
            m_page->m_cmbPeriod->setCurrentIndex(row.period);
        }
        Click(m_page->m_btnNext);
        ASSERT_EQ(theApp.m_arrDateRanges.size(), 1);
        EXPECT_TRUE(passes(row.last, QTime(10, 0, 0)));
        EXPECT_TRUE(passes(row.last, QTime(23, 59, 59)));
        EXPECT_TRUE(passes(row.first, QTime(0, 0, 0)));
        EXPECT_TRUE(passes(row.first, QTime(14, 0, 0)));
        // One second before the first day and the first second after the last day are refused, so
        // both ends are inclusive to the second.
        EXPECT_FALSE(passes(row.first.addDays(-1), QTime(23, 59, 59)));
        EXPECT_FALSE(passes(row.last.addDays(1), QTime(0, 0, 0)));
        m_page->m_pChooseActionDlg->OnClickedBack();
    }
}

TEST_F(SearchOptionPageTest, RemoveTakesTheMarkedRowAndItsRange) {
    ChooseManualPeriod();
    // Remove before any row exists prompts that the list is empty, and with rows but none selected
    // it asks for a selection.
    Click(m_page->m_btnRemoveRange);
    AddRange(QDate(2025, 1, 1), QDate(2025, 1, 2));
    AddRange(QDate(2025, 2, 1), QDate(2025, 2, 2));
    AddRange(QDate(2025, 3, 1), QDate(2025, 3, 2));
    Click(m_page->m_btnRemoveRange); // nothing selected yet
    EXPECT_EQ(m_prompts->Texts(),
              (QStringList{QStringLiteral("No item is present in the list to remove."),
                           QStringLiteral("Please select item in the list to remove.")}));

    ClickRow(m_page->m_listRanges, 1);
    // Removing the middle row also removes its stored range, and the later row moves up with the
    // order kept.
    Click(m_page->m_btnRemoveRange);
    EXPECT_EQ(m_page->m_listRanges->topLevelItemCount(), 2);
    EXPECT_EQ(StoredRangeDays(), (QStringList{QStringLiteral("2025-01-01/2025-01-02"),
                                              QStringLiteral("2025-03-01/2025-03-02")}));
    EXPECT_EQ(Row(1).value(0), QStringLiteral("Saturday, March 01, 2025"));

    // Next keeps the manual ranges exactly as they are in the list.
    Click(m_page->m_btnNext);
    EXPECT_EQ(theApp.m_bDateFilter, 1);
    EXPECT_EQ(StoredRangeDays(), (QStringList{QStringLiteral("2025-01-01/2025-01-02"),
                                              QStringLiteral("2025-03-01/2025-03-02")}));
}

TEST_F(SearchOptionPageTest, RetickingTheBoxEmptiesTheManualList) {
    ChooseManualPeriod();
    AddRange(QDate(2025, 1, 1), QDate(2025, 1, 2));
    AddRange(QDate(2025, 2, 1), QDate(2025, 2, 2));
    Click(m_page->m_radManualPeriod); // already ticked: it stays, with its rows and ranges
    EXPECT_TRUE(m_page->m_radManualPeriod->isChecked());
    EXPECT_TRUE(m_page->m_btnAddRange->isEnabled());
    EXPECT_EQ(m_page->m_listRanges->topLevelItemCount(), 2);
    EXPECT_EQ(theApp.m_arrDateRanges.size(), 2);
    Click(m_page->m_chkDateRange); // untick: rows and ranges stay
    EXPECT_EQ(m_page->m_listRanges->topLevelItemCount(), 2);
    EXPECT_EQ(theApp.m_arrDateRanges.size(), 2);
    Click(m_page->m_chkDateRange); // tick again
    // Ticking again resets to the predefined period and empties both the rows and the stored
    // ranges.
    EXPECT_TRUE(m_page->m_radPredefinedPeriod->isChecked());
    EXPECT_EQ(m_page->m_listRanges->topLevelItemCount(), 0);
    EXPECT_TRUE(theApp.m_arrDateRanges.isEmpty());
}

TEST_F(SearchOptionPageTest, BackAndNextAgainStoresTheSameManualRanges) {
    ChooseManualPeriod();
    AddRange(QDate(2025, 1, 1), QDate(2025, 1, 2));
    AddRange(QDate(2025, 2, 1), QDate(2025, 2, 2));
    Click(m_page->m_btnNext);
    const QList<DateRange> first = theApp.m_arrDateRanges;
    ASSERT_EQ(first.size(), 2);

    m_page->m_pChooseActionDlg->OnClickedBack();
    // After Back the manual radio is still ticked, and a second Next stores the same two ranges
    // again instead of appending copies.
    EXPECT_TRUE(m_page->m_radManualPeriod->isChecked());
    Click(m_page->m_btnNext);
    ASSERT_EQ(theApp.m_arrDateRanges.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(theApp.m_arrDateRanges[i].dtStart, first[i].dtStart);
        EXPECT_EQ(theApp.m_arrDateRanges[i].dtEnd, first[i].dtEnd);
    }
    ASSERT_NE(m_page->m_pChooseActionDlg, nullptr);
    EXPECT_TRUE(m_page->m_pChooseActionDlg->isVisible());
}

} // namespace
