/*
 * Counts CoInitialize calls per thread; CoUninitialize never takes the count below zero.
 */
#include "platform/com/apartment.h"

namespace {
thread_local int t_depth = 0;
}

HRESULT CoInitialize(void* /*reserved*/) {
    ++t_depth;
    return t_depth == 1 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_depth > 0)
        --t_depth;
}

int CoApartmentDepth() {
    return t_depth;
}
