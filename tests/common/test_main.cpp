// Test entry point: an offscreen Qt application and the message-store service registered, as
// the program itself does at start. The profile registry lives in a temporary folder for the
// whole run, so no test touches the real configuration of the user running it.

#include "platform/msgstore/registration.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir configDir;
    if (!configDir.isValid())
        return 2;
    qputenv("VELMORA_TESSARINE_CONFIG_DIR", QFile::encodeName(configDir.path()));
    RegisterMessageStoreService();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
