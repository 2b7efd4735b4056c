/*
 * Sets the search scope and the date filter that later pages read from theApp, either one
 * predefined period or ranges typed in by hand. OnInitDialog must run first, because it binds
 * every control pointer that the handlers use without checking. In manual mode, row i of
 * m_listRanges and entry i of theApp.m_arrDateRanges describe one range; the add, remove and mode
 * handlers keep the two in step. Next writes m_bDateFilter, replaces the stored ranges with the
 * predefined period when that mode is chosen, and opens the choose-action page.
 */
#include "app/pages/velmora_search_option_dlg2.h"

#include "app/pages/predefined_periods.h"
#include "app/pages/velmora_choose_action_dlg3.h"
#include "app/tessarine_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// Control ids of this page.
constexpr int IDC_RANGE_LIST = 1002;
constexpr int IDC_ACROSS_FILE = 1019;
constexpr int IDC_SAME_FOLDER = 1022;
constexpr int IDC_DATE_RANGE = 1037;
constexpr int IDC_PERIOD_LIST = 1073;
constexpr int IDC_ADD_RANGE = 1085;
constexpr int IDC_REMOVE_RANGE = 1098;
constexpr int IDC_START_DATE = 1099;
constexpr int IDC_END_DATE = 1100;
constexpr int IDC_PREDEFINED_PERIOD = 1125;
constexpr int IDC_MANUAL_PERIOD = 1126;

// Pixel width of each of the two range columns.
constexpr int kRangeColumnWidth = 200;

const QString kTextBadRange =
    QStringLiteral("Please enter proper date time range. Start date time cannot be greater or "
                   "equal to End date time.");
const QString kTextRangePresent = QStringLiteral(
    "Selected time range is already present in the list, please select another time range.");
const QString kTextNothingToRemove = QStringLiteral("No item is present in the list to remove.");
const QString kTextSelectToRemove = QStringLiteral("Please select item in the list to remove.");
const QString kTextAddRange = QStringLiteral("Please add time range to process the application.");

// A range's date as its row shows it.
QString RowDateText(const COleDateTime& value) {
    // The row text holds the date only, so two ranges over the same days give the same texts, and
    // IsRangeUnique finds them equal.
    return value.Format(QStringLiteral("%A, %B %d, %Y"));
}

// Only the Back control is set in the options; everything else keeps the defaults.
PageOptions SearchOptionPageOptions() {
    PageOptions options;
    options.nBackControl = IDC_BACK;
    return options;
}

// Both pickers start from one moment: the same date in both.
QDateTime CurrentTimeToTheSecond() {
    // Milliseconds are dropped so that both pickers get exactly the same value.
    const QDateTime now = QDateTime::currentDateTime();
    return QDateTime(now.date(),
                     QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

} // namespace

// Template 176; the clock starts as the current local time, and SetClock can replace it before
// Next reads it.
CVelmoraSearchOptionDlg2::CVelmoraSearchOptionDlg2(CWizardPage* pParent)
    : CWizardPage(176, pParent, SearchOptionPageOptions()), m_clock(&COleDateTime::GetCurrentTime) {
}

CVelmoraSearchOptionDlg2::~CVelmoraSearchOptionDlg2() = default;

BOOL CVelmoraSearchOptionDlg2::OnInitDialog() {
    BindControls();
    ConnectHandlers();

    m_radSameFolder->setChecked(true);
    m_radAcrossFile->setChecked(false);
    // Scope 1 is the same-folder choice, as OnClickedSameFolder sets it.
    theApp.m_nSearchScope = 1;

    m_chkDateRange->setChecked(false);
    // With the box unticked, this disables both period radios, the period list and the manual
    // controls.
    OnClickedDateRange();

    m_radPredefinedPeriod->setChecked(true);
    // Clears any rows and any ranges theApp still holds, so an earlier run's ranges do not leak
    // into this one.
    OnClickedPredefinedPeriod();

    FillPeriodList();
    SetUpRangeList();
    // One moment is read and handed to both pickers, so start and end begin equal.
    const QDateTime created = CurrentTimeToTheSecond();
    SetUpDatePicker(m_dtpStart, created);
    SetUpDatePicker(m_dtpEnd, created);
    return TRUE;
}

// Each pointer is found by its control id; this has to run before any handler or setup step
// touches a control.
void CVelmoraSearchOptionDlg2::BindControls() {
    m_btnClose = GetDlgItem<QPushButton>(IDCANCEL);
    m_btnHelp = GetDlgItem<QPushButton>(IDC_HELP_BUTTON);
    m_btnNext = GetDlgItem<QPushButton>(IDC_NEXT);
    m_listRanges = GetDlgItem<QTreeWidget>(IDC_RANGE_LIST);
    m_btnAddRange = GetDlgItem<QPushButton>(IDC_ADD_RANGE);
    m_btnRemoveRange = GetDlgItem<QPushButton>(IDC_REMOVE_RANGE);
    m_chkDateRange = GetDlgItem<QCheckBox>(IDC_DATE_RANGE);
    m_dtpStart = GetDlgItem<QDateTimeEdit>(IDC_START_DATE);
    m_dtpEnd = GetDlgItem<QDateTimeEdit>(IDC_END_DATE);
    m_radSameFolder = GetDlgItem<QRadioButton>(IDC_SAME_FOLDER);
    m_radAcrossFile = GetDlgItem<QRadioButton>(IDC_ACROSS_FILE);
    m_btnBack = GetDlgItem<QPushButton>(IDC_BACK);
    m_cmbPeriod = GetDlgItem<QComboBox>(IDC_PERIOD_LIST);
    m_radManualPeriod = GetDlgItem<QRadioButton>(IDC_MANUAL_PERIOD);
    m_radPredefinedPeriod = GetDlgItem<QRadioButton>(IDC_PREDEFINED_PERIOD);
    m_btnCaptionClose = GetDlgItem<QPushButton>(IDC_CAPTION_CLOSE);
    m_btnMinimize = GetDlgItem<QPushButton>(IDC_MINIMIZE);
}

// Routes each button's click to its handler on this page.
void CVelmoraSearchOptionDlg2::ConnectHandlers() {
    ConnectClicked(IDC_NEXT, &CVelmoraSearchOptionDlg2::OnClickedNext);
    ConnectClicked(IDC_ADD_RANGE, &CVelmoraSearchOptionDlg2::OnClickedAddRange);
    ConnectClicked(IDC_REMOVE_RANGE, &CVelmoraSearchOptionDlg2::OnClickedRemoveRange);
    ConnectClicked(IDC_DATE_RANGE, &CVelmoraSearchOptionDlg2::OnClickedDateRange);
    ConnectClicked(IDC_SAME_FOLDER, &CVelmoraSearchOptionDlg2::OnClickedSameFolder);
    ConnectClicked(IDC_ACROSS_FILE, &CVelmoraSearchOptionDlg2::OnClickedAcrossFile);
    ConnectClicked(IDC_PREDEFINED_PERIOD, &CVelmoraSearchOptionDlg2::OnClickedPredefinedPeriod);
    ConnectClicked(IDC_MANUAL_PERIOD, &CVelmoraSearchOptionDlg2::OnClickedManualPeriod);
}

// The periods stay in their fixed order: the list never sorts.
void CVelmoraSearchOptionDlg2::FillPeriodList() {
    // Cleared first, so that a second call does not list each period twice.
    m_cmbPeriod->clear();
    m_cmbPeriod->addItems(PredefinedPeriodTexts());
    m_cmbPeriod->setCurrentIndex(PeriodAllTime);
}

void CVelmoraSearchOptionDlg2::SetUpRangeList() {
    m_listRanges->setColumnCount(2);
    m_listRanges->setHeaderLabels(
        {QStringLiteral("Start Date Time"), QStringLiteral("End Date Time")});
    m_listRanges->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listRanges->setColumnWidth(0, kRangeColumnWidth);
    m_listRanges->setColumnWidth(1, kRangeColumnWidth);
    m_listRanges->setRootIsDecorated(false);
    // Sorting stays off: row order must match the order of theApp.m_arrDateRanges, which Remove
    // indexes by row.
    m_listRanges->setSortingEnabled(false);
    m_listRanges->setAllColumnsShowFocus(true);
    // Several rows can be selected, but Remove deletes only the one that SelectionMark picks.
    m_listRanges->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listRanges->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Grid lines between the rows and columns; selected rows keep the usual highlight.
    m_listRanges->setStyleSheet(
        QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid); "
                       "border-bottom: 1px solid palette(mid); }"
                       "QTreeView::item:selected { background: palette(highlight); "
                       "color: palette(highlighted-text); }"));
}

// The picker shows the date only; its value keeps the clock time at which it was made, which
// a range leaves aside.
void CVelmoraSearchOptionDlg2::SetUpDatePicker(QDateTimeEdit* pPicker, const QDateTime& created) {
    // Short date format of the current locale: the time part is never shown or edited.
    pPicker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    pPicker->setCalendarPopup(true);
    pPicker->setDateTime(created);
}

// The pickers, the list and both buttons are always enabled or disabled together.
void CVelmoraSearchOptionDlg2::EnableManualControls(bool bEnable) {
    m_dtpStart->setEnabled(bEnable);
    m_dtpEnd->setEnabled(bEnable);
    m_listRanges->setEnabled(bEnable);
    m_btnAddRange->setEnabled(bEnable);
    m_btnRemoveRange->setEnabled(bEnable);
}

void CVelmoraSearchOptionDlg2::OnClickedSameFolder() {
    m_radSameFolder->setChecked(true);
    m_radAcrossFile->setChecked(false);
    theApp.m_nSearchScope = 1;
}

// Scope 2 is the across-file choice.
void CVelmoraSearchOptionDlg2::OnClickedAcrossFile() {
    m_radSameFolder->setChecked(false);
    m_radAcrossFile->setChecked(true);
    theApp.m_nSearchScope = 2;
}

void CVelmoraSearchOptionDlg2::OnClickedDateRange() {
    // Ticking the box re-enables the radios and resets to the predefined mode, which also empties
    // the list and the stored ranges.
    if (m_chkDateRange->isChecked()) {
        m_radPredefinedPeriod->setEnabled(true);
        m_radManualPeriod->setEnabled(true);
        m_radPredefinedPeriod->setChecked(true);
        OnClickedPredefinedPeriod();
        return;
    }
    // The rows and stored ranges stay; a later tick starts afresh from the predefined period.
    m_radPredefinedPeriod->setChecked(true);
    m_radManualPeriod->setChecked(false);
    m_radPredefinedPeriod->setEnabled(false);
    m_radManualPeriod->setEnabled(false);
    m_cmbPeriod->setEnabled(false);
    EnableManualControls(false);
}

void CVelmoraSearchOptionDlg2::OnClickedPredefinedPeriod() {
    // List and stored ranges are cleared together, so the index pairing starts empty.
    m_listRanges->clear();
    theApp.m_arrDateRanges.clear();
    m_radPredefinedPeriod->setChecked(true);
    m_cmbPeriod->setEnabled(true);
    m_radManualPeriod->setChecked(false);
    EnableManualControls(false);
}

// The period list is disabled while the manual controls are enabled.
void CVelmoraSearchOptionDlg2::OnClickedManualPeriod() {
    m_radPredefinedPeriod->setChecked(false);
    m_cmbPeriod->setEnabled(false);
    m_radManualPeriod->setChecked(true);
    EnableManualControls(true);
    // Row i and range i are one range: a range that an earlier Next computed for a period
    // has no row and goes.
    const qsizetype nRows = m_listRanges->topLevelItemCount();
    // Example: after Next stored one predefined range, the list has 0 rows, so the array is cut
    // back to 0 entries.
    if (theApp.m_arrDateRanges.size() > nRows) {
        theApp.m_arrDateRanges.resize(nRows);
    }
}

// Compares both columns of each row, case ignored; one scan over all rows per call.
BOOL CVelmoraSearchOptionDlg2::IsRangeUnique(QString strStart, QString strEnd) const {
    for (int i = 0; i < m_listRanges->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_listRanges->topLevelItem(i);
        if (row->text(0).compare(strStart, Qt::CaseInsensitive) == 0 &&
            row->text(1).compare(strEnd, Qt::CaseInsensitive) == 0) {
            return FALSE;
        }
    }
    return TRUE;
}

// The pickers show and set dates only, and a range covers its days whole: the time of day
// that a picker holds plays no part.
void CVelmoraSearchOptionDlg2::OnClickedAddRange() {
    const QDate startDate = m_dtpStart->date();
    const QDate endDate = m_dtpEnd->date();
    // Strictly earlier is required: a start equal to the end, such as the same day in both
    // pickers, is refused.
    if (!(startDate < endDate)) {
        ShowMessage(kTextBadRange);
        return;
    }
    const DateRange range = DateRange::WholeDays(startDate, endDate);
    const QString strStart = RowDateText(range.dtStart);
    const QString strEnd = RowDateText(range.dtEnd);
    // Checked on the row texts, so a range that is already listed is refused and nothing is added.
    if (!IsRangeUnique(strStart, strEnd)) {
        ShowMessage(kTextRangePresent);
        return;
    }
    // The row and the range are appended together, keeping row i paired with range i.
    m_listRanges->addTopLevelItem(new QTreeWidgetItem(QStringList{strStart, strEnd}));
    theApp.m_arrDateRanges.append(range);
}

// The row that was selected last: the current row while it is selected, else the last of
// the selected rows; -1 when no row is selected.
int CVelmoraSearchOptionDlg2::SelectionMark() const {
    QTreeWidgetItem* current = m_listRanges->currentItem();
    // The current item counts only while it is still selected; otherwise the last selected row is
    // used.
    if (current != nullptr && current->isSelected()) {
        return m_listRanges->indexOfTopLevelItem(current);
    }
    const QList<QTreeWidgetItem*> selected = m_listRanges->selectedItems();
    return selected.isEmpty() ? -1 : m_listRanges->indexOfTopLevelItem(selected.last());
}

void CVelmoraSearchOptionDlg2::OnClickedRemoveRange() {
    // An empty list gets its own message before the selection is checked.
    if (m_listRanges->topLevelItemCount() == 0) {
        ShowMessage(kTextNothingToRemove);
        return;
    }
    const int nRow = SelectionMark();
    if (nRow < 0) {
        ShowMessage(kTextSelectToRemove);
        return;
    }
    // Guarded: a row without a stored range at its index is still removed from the list.
    if (nRow < theApp.m_arrDateRanges.size()) {
        theApp.m_arrDateRanges.removeAt(nRow);
    }
    // takeTopLevelItem detaches the row from the list, and delete then frees it.
    delete m_listRanges->takeTopLevelItem(nRow);
}

void CVelmoraSearchOptionDlg2::StorePredefinedRange() {
    // The clock is read once here; the period's range is worked out from that moment.
    const std::optional<DateRange> range =
        PredefinedPeriodRange(m_cmbPeriod->currentIndex(), m_clock());
    // When no range is returned, nothing is appended and the list stays empty.
    if (range) {
        theApp.m_arrDateRanges.append(*range);
    }
}

void CVelmoraSearchOptionDlg2::OnClickedNext() {
    // With the box ticked, m_bDateFilter is already 1 when the no-rows refusal below returns.
    if (m_chkDateRange->isChecked()) {
        theApp.m_bDateFilter = 1;
        if (m_radPredefinedPeriod->isChecked()) {
            // Any earlier manual or predefined range is dropped, so exactly the one computed
            // range, or none, goes forward.
            theApp.m_arrDateRanges.clear();
            StorePredefinedRange();
        }
        if (m_radManualPeriod->isChecked() && m_listRanges->topLevelItemCount() == 0) {
            ShowMessage(kTextAddRange);
            return;
        }
    } else {
        // With no filter, no range is kept for the later pages.
        theApp.m_bDateFilter = 0;
        theApp.m_arrDateRanges.clear();
    }
    // Opens the choose-action page held in m_pChooseActionDlg.
    OpenNextPage(m_pChooseActionDlg);
}
