#include "app/pages/desktop_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DesktopFolder() {
    // The desktop's location is reported whether or not the folder was ever made.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) {
        return desktop;
    }
    return QDir::homePath();
}
