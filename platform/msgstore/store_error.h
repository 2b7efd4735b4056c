#pragma once
// The one error the store service raises inside itself. Automation calls turn it into
// DISP_E_EXCEPTION with its text as the description.

#include <QString>
#include <stdexcept>

class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
