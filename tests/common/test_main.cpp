// Test entry point: an offscreen Qt application and the message-store service registered, as
// the program itself does at start. The real-X tests get the X server that scripts/test starts
// for them, named by VT_X11_TEST_DISPLAY; without it they skip. The profile registry lives in a
// temporary folder for the whole run, so no test touches the real configuration of the user running
// it.

#include "platform/msgstore/registration.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const QByteArray testDisplay = qgetenv("VT_X11_TEST_DISPLAY");
    if (testDisplay.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("DISPLAY", testDisplay);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    QTemporaryDir configDir;
    if (!configDir.isValid())
        return 2;
    qputenv("VELMORA_TESSARINE_CONFIG_DIR", QFile::encodeName(configDir.path()));
    RegisterMessageStoreService();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
