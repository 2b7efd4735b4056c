#include "platform/msgstore/registration.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterMessageStoreService();
    QLabel placeholder(QStringLiteral("Velmora Tessarine"));
    placeholder.show();
    return app.exec();
}
