#pragma once
// Per-thread initialisation of the object model. A thread must initialise before it creates
// objects; each successful CoInitialize is balanced by one CoUninitialize.

#include "platform/com/com_types.h"

// S_OK for the first initialisation of the thread, S_FALSE for a nested one.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// How many initialisations the calling thread holds.
int CoApartmentDepth();

// Initialises the calling thread for the lifetime of the guard.
class ScopedCoInitialize {
public:
    ScopedCoInitialize() : m_hr(CoInitialize(nullptr)) {}
    ~ScopedCoInitialize() {
        if (SUCCEEDED(m_hr))
            CoUninitialize();
    }
    ScopedCoInitialize(const ScopedCoInitialize&) = delete;
    ScopedCoInitialize& operator=(const ScopedCoInitialize&) = delete;

private:
    HRESULT m_hr;
};
