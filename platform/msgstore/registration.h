#pragma once
// Makes the message-store service creatable under its session ProgID. Called once by the
// program's main and by the test main.

#include "platform/com/guid.h"

#include <QLatin1StringView>

inline constexpr QLatin1StringView kMessageStoreSessionProgId("Redemption.RDOSession");
// {6C3F2A1E-8B4D-4F7A-9E21-5D0C7B3A9F14}
inline constexpr CLSID kMessageStoreSessionClsid{
    0x6C3F2A1E, 0x8B4D, 0x4F7A, {0x9E, 0x21, 0x5D, 0x0C, 0x7B, 0x3A, 0x9F, 0x14}};

void RegisterMessageStoreService();
