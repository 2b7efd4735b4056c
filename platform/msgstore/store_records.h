#pragma once
// Plain values of a store file's rows, as the service and the store builders exchange them.

#include "platform/com/com_types.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct FolderRecord {
    qint64 id = 0;
    qint64 parentId = 0; // 0 for the top folder
    QString name;
    QString itemClass;
};

struct AttachmentRecord {
    QString name;
    QByteArray data;
    friend bool operator==(const AttachmentRecord&, const AttachmentRecord&) = default;
};

// Every value of one item. Dates are automation dates; "no transport headers" is an empty
// optional, which differs from an empty header text.
struct ItemRecord {
    QString messageClass;
    QString subject;
    QString senderEmail;
    QString senderName;
    QString receiverNames;
    DATE sentTime = 0.0;
    DATE receivedTime = 0.0;
    DATE expiryTime = 0.0;
    LONG flagState = 0;
    bool unread = false;
    bool sent = false;
    QString body;
    std::optional<QString> transportHeaders;
    friend bool operator==(const ItemRecord&, const ItemRecord&) = default;
};
