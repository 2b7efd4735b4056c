/*
 * Keeps, per thread, a count of store calls that failed twice and the first one's text, and turns
 * a caught exception into such text.
 */
#include "engine/store/store_failures.h"

#include "platform/com/ole_exception.h"

namespace {

// thread_local: each thread keeps its own record, untouched by another's reset.
thread_local int t_nFailures = 0;
thread_local QString t_strFirstFailure;

// Pads to eight lowercase hex digits: status 31 reads 0x0000001f.
QString DescribeStatus(SCODE status) {
    return QStringLiteral("The store call failed with status 0x%1.")
        .arg(static_cast<quint32>(status), 8, 16, QLatin1Char('0'));
}

} // namespace

int StoreFailureCount() {
    return t_nFailures;
}

QString FirstStoreFailure() {
    return t_strFirstFailure;
}

void ResetStoreFailures() {
    t_nFailures = 0;
    t_strFirstFailure.clear();
}

void RecordStoreFailure(const QString& strDescription) {
    // Post-increment makes only the first failure since a reset set the text; later ones just
    // count.
    if (t_nFailures++ == 0)
        t_strFirstFailure = strDescription;
}

QString DescribeFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const COleDispatchException& error) {
        return error.m_strDescription.isEmpty() ? DescribeStatus(error.m_scError)
                                                : error.m_strDescription;
    } catch (const COleException& error) {
        return DescribeStatus(error.m_sc);
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
    }
    return QStringLiteral("The store call failed.");
}
