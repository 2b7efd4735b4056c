#include "engine/store/store_object.h"

bool CStoreObject::TryInvoke(DISPID dispid, WORD flags, VARTYPE resultType, void* result,
                             const std::vector<VARIANT>& args) const {
    try {
        InvokeHelper(dispid, flags, resultType, result, args);
        return true;
    } catch (const CException&) {
        // The store service may fail a call that succeeds when it is made again; the caller
        // decides whether to retry.
        return false;
    }
}
