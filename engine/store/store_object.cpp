#include "engine/store/store_object.h"

#include "engine/store/store_failures.h"

bool CStoreObject::TryInvoke(DISPID dispid, WORD flags, VARTYPE resultType, void* result,
                             const std::vector<VARIANT>& args, Attempt attempt) const {
    try {
        InvokeHelper(dispid, flags, resultType, result, args);
        return true;
    } catch (const CException&) {
        // The store service may fail a call that succeeds when it is made again; the caller
        // decides whether to retry. Only the failure that stays is noted.
        if (attempt == LastAttempt)
            RecordStoreFailure(DescribeFailure(std::current_exception()));
        return false;
    }
}
