#pragma once
// The one error the store service raises inside itself. Automation calls turn it into
// DISP_E_EXCEPTION with its text as the description.

#include <QString>
#include <stdexcept>

// The reasons a store file is refused or a change is not made, in the words the user sees.
inline constexpr QLatin1StringView kStoreDamaged("The store file is damaged.");
inline constexpr QLatin1StringView kStoreInUse("The store file is in use by another program.");
inline constexpr QLatin1StringView kStoreReadOnly("The store file is read-only.");
inline constexpr QLatin1StringView
    kStoreReplaced("The store file was replaced or removed by another program.");
// Reasons that are no damage: the file is sound, but cannot be read here or by this program.
inline constexpr QLatin1StringView
    kStoreUnfinishedChange("The store file has an unfinished change that can only be undone "
                           "where the file can be written.");
inline constexpr QLatin1StringView kStoreTooDeep(
    "The store's folders are nested more than 10,000 levels deep, deeper than this program can "
    "show.");

class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
