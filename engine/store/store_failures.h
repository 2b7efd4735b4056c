#pragma once
// What the store layer lets a caller learn about the calls that failed on its thread.
//
// The retry-once rule still hands a caller the zero value of a call that failed twice, so a
// chain of calls runs on as before. Besides that, each such call is noted in a record of the
// calling thread: how many failed since the record was last reset, and what the store said
// about the first of them. A caller that needs to know whether a step was carried out resets
// the record (or notes its count) before the step and looks again after it; taking the count
// costs one read of a thread-local number.

#include <QString>
#include <exception>

// Calls that failed twice on this thread since the last reset.
int StoreFailureCount();
// What the store said about the first of them; empty when none failed.
QString FirstStoreFailure();
// Starts the record afresh.
void ResetStoreFailures();
// Notes one failure; a caller also notes here a failure it found itself.
void RecordStoreFailure(const QString& strDescription);
// A text for a failure that was raised: the store's own text where it gave one.
QString DescribeFailure(const std::exception_ptr& failure);
