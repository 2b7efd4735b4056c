/*
 * Reads the session's profile name by one retried property get.
 */
#include "engine/store/profile_info.h"

namespace {
constexpr DISPID kProfileName = 0x60020004;
}

QString CProfileInfo::GetProfileName() const {
    return InvokeWithRetry<QString>(kProfileName, DISPATCH_PROPERTYGET, VT_BSTR);
}
