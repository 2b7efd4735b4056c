#pragma once
// Makes the message-store service creatable under its session ProgID. Called once by the
// program's main and by the test main.

void RegisterMessageStoreService();
