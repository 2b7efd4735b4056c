#pragma once
// The common shape of every store wrapper: an automation client on one store object.
//
// Ownership: a wrapper is empty or holds one object with one counted reference of its own.
// The constructor from an IDispatch pointer takes over the reference that came with it (no
// AddRef); copy construction and copy assignment add a reference of their own. Object results
// of the operations (IDispatch* / IUnknown*) carry one reference for the caller, who puts it
// into a wrapper of the matching role class with the taking-over constructor:
//
//     CStoreFolder top(store.GetTopFolder());
//
// Every operation follows InvokeWithRetry: a failed call is repeated once at once, and a second
// failure yields the zero value of the result (empty text, null, 0, FALSE, date 0.0). An empty
// wrapper makes no call and yields the zero value. The one exception is CStoreFolder::Commit.
// A call that failed twice is also noted in the calling thread's failure record
// (store_failures.h), so that a caller can tell a change the store did not make from one it did.

#include "platform/com/dispatch_driver.h"

#include <QString>
#include <type_traits>
#include <vector>

class CStoreObject : public COleDispatchDriver {
public:
    CStoreObject() = default;
    // Takes over the reference that comes with `dispatch`; null gives an empty wrapper.
    explicit CStoreObject(IDispatch* dispatch) : COleDispatchDriver(dispatch, TRUE) {}
    CStoreObject(const CStoreObject& other) = default;
    CStoreObject& operator=(const CStoreObject& other) = default;
    ~CStoreObject() = default;

    // One call with the retry-once rule: a call that fails in any way (failure status, an
    // exception raised by the object, a result that cannot be converted) is made once more at
    // once with the same arguments; when that fails too the result is the zero value of
    // `Result` (empty text, null, 0, FALSE, date 0.0) and the failure is noted in the thread's
    // failure record. Never throws an automation error.
    // `resultType` is the automation type of the result (VT_EMPTY with Result = void).
    template <typename Result = void>
    Result InvokeWithRetry(DISPID dispid, WORD flags, VARTYPE resultType,
                           const std::vector<VARIANT>& args = {}) const {
        if constexpr (std::is_void_v<Result>) {
            if (!TryInvoke(dispid, flags, VT_EMPTY, nullptr, args, FirstAttempt))
                TryInvoke(dispid, flags, VT_EMPTY, nullptr, args, LastAttempt);
        } else {
            Result result{};
            if (!TryInvoke(dispid, flags, resultType, &result, args, FirstAttempt) &&
                !TryInvoke(dispid, flags, resultType, &result, args, LastAttempt))
                result = Result{};
            return result;
        }
    }

protected:
    // The argument list of one call. The values are passed as views that add no reference to
    // an object they hold (the arguments outlive the call), so a lent pointer stays lent and
    // a caller's VARIANT is neither copied nor consumed. An initializer list would copy them.
    template <typename... Values> static std::vector<VARIANT> CallArgs(const Values&... values) {
        std::vector<VARIANT> args;
        args.reserve(sizeof...(values));
        (args.push_back(values.lent()), ...);
        return args;
    }

private:
    enum Attempt { FirstAttempt, LastAttempt };
    // One call; false when it failed in any way. A failed last attempt is noted in the
    // thread's failure record.
    bool TryInvoke(DISPID dispid, WORD flags, VARTYPE resultType, void* result,
                   const std::vector<VARIANT>& args, Attempt attempt) const;
};
