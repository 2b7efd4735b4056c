#include "engine/scan_failures.h"

#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "engine/store/store_failures.h"

CScanFailures::CScanFailures() {
    ResetStoreFailures();
}

void CScanFailures::StartItem() {
    m_nFailuresAtItemStart = StoreFailureCount();
    m_bItemCounted = false;
}

bool CScanFailures::CountItemIfFailed() {
    if (StoreFailureCount() == m_nFailuresAtItemStart)
        return false;
    if (!m_bItemCounted)
        CountItems(1);
    m_bItemCounted = true;
    return true;
}

void CScanFailures::CountItems(int nItems) {
    m_nItems += nItems;
}

void CScanFailures::CountRaisedItem(const std::exception_ptr& failure) {
    RecordStoreFailure(DescribeFailure(failure));
    if (!m_bItemCounted)
        CountItems(1);
    m_bItemCounted = true;
}

QString CScanFailures::Line() const {
    return QStringLiteral("Items that could not be processed in this folder: ") +
           QString::number(m_nItems) + QStringLiteral(" (") + FirstStoreFailure() +
           QLatin1Char(')');
}

void CVelmoraDuplicateInformationDlg4::ReportScanFailures(const CScanFailures& failures) {
    if (failures.Items() == 0)
        return;
    m_bItemsFailed = true;
    ReportAndLog(failures.Line());
}
