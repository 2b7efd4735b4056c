// Test entry point: an offscreen Qt application and the message-store service registered, as
// the program itself does at start.

#include "platform/msgstore/registration.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterMessageStoreService();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
