// The program: the message-store service registered, then the application object runs the
// wizard.

#include "app/tessarine_app.h"
#include "platform/msgstore/registration.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterMessageStoreService();
    theApp.InitInstance();
    return 0;
}
