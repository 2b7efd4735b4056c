#pragma once
// The search-options page: the search scope (within each folder or across the whole store
// file) and the date filter, either one predefined period counted back from Next or any
// number of ranges entered by hand. Its Next opens the criteria-and-action page.

#include "app/pages/wizard_page.h"
#include "platform/com/ole_date_time.h"

#include <QDateTime>
#include <QString>
#include <functional>

class CVelmoraChooseActionDlg3;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class CVelmoraSearchOptionDlg2 : public CWizardPage {
    Q_OBJECT
public:
    explicit CVelmoraSearchOptionDlg2(CWizardPage* pParent);
    ~CVelmoraSearchOptionDlg2() override;

    // ---- Handlers (public so that tests and the pages before can press them) ---------------
    void OnClickedNext();
    void OnClickedAddRange();
    void OnClickedRemoveRange();
    void OnClickedDateRange();
    void OnClickedSameFolder();
    void OnClickedAcrossFile();
    void OnClickedPredefinedPeriod();
    void OnClickedManualPeriod();

    // FALSE when a row of the manual list holds both date texts (case ignored).
    BOOL IsRangeUnique(QString strStart, QString strEnd) const;

    // The clock that Next reads once for the predefined periods; the local time unless a
    // test sets another.
    void SetClock(std::function<COleDateTime()> clock) { m_clock = std::move(clock); }

protected:
    BOOL OnInitDialog() override;

private:
    void BindControls();
    void ConnectHandlers();
    void FillPeriodList();
    void SetUpRangeList();
    void SetUpDatePicker(QDateTimeEdit* pPicker, const QDateTime& created);
    void EnableManualControls(bool bEnable);
    void StorePredefinedRange();
    int SelectionMark() const;

public:
    // ---- Members, in declaration order ------------------------------------------------------
    QPushButton* m_btnClose = nullptr;                      // 2
    QPushButton* m_btnHelp = nullptr;                       // 1008
    QPushButton* m_btnNext = nullptr;                       // 1016
    QTreeWidget* m_listRanges = nullptr;                    // 1002 the manual ranges
    QPushButton* m_btnAddRange = nullptr;                   // 1085 "Add"
    QPushButton* m_btnRemoveRange = nullptr;                // 1098 "Remove"
    QCheckBox* m_chkDateRange = nullptr;                    // 1037 "Select Date Range:"
    QDateTimeEdit* m_dtpStart = nullptr;                    // 1099
    QDateTimeEdit* m_dtpEnd = nullptr;                      // 1100
    QRadioButton* m_radSameFolder = nullptr;                // 1022
    QRadioButton* m_radAcrossFile = nullptr;                // 1019
    CVelmoraChooseActionDlg3* m_pChooseActionDlg = nullptr; // the next page, owned as child
    QPushButton* m_btnBack = nullptr;                       // 1030
    QComboBox* m_cmbPeriod = nullptr;                       // 1073 the predefined periods
    QRadioButton* m_radManualPeriod = nullptr;              // 1126 "Define time period manually"
    QRadioButton* m_radPredefinedPeriod = nullptr;          // 1125 "Predefined time period"
    QPushButton* m_btnCaptionClose = nullptr;               // 1021
    QPushButton* m_btnMinimize = nullptr;                   // 1018

private:
    std::function<COleDateTime()> m_clock;
};
