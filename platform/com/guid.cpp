/*
 * Converts GUIDs to and from the braced 8-4-4-4-12 hex text form.
 */
#include "platform/com/guid.h"

#include <QRegularExpression>

QString GUID::toString() const {
    QString text = QStringLiteral("{%1-%2-%3-")
                       .arg(Data1, 8, 16, QLatin1Char('0'))
                       .arg(Data2, 4, 16, QLatin1Char('0'))
                       .arg(Data3, 4, 16, QLatin1Char('0'));
    for (std::size_t i = 0; i < Data4.size(); ++i) {
        // The first two bytes of Data4 form the fourth group and the last six form the fifth, so a
        // dash goes before byte 2.
        if (i == 2)
            text += QLatin1Char('-');
        text += QStringLiteral("%1").arg(Data4[i], 2, 16, QLatin1Char('0'));
    }
    text += QLatin1Char('}');
    return text.toUpper();
}

std::optional<GUID> GUID::fromString(const QString& text) {
    // The static pattern is compiled once. It accepts hex digits in either case but requires the
    // braces and the exact group lengths.
    static const QRegularExpression pattern(
        QStringLiteral("^\\{([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-(["
                       "0-9A-Fa-f]{12})\\}$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    GUID guid;
    guid.Data1 = match.captured(1).toUInt(nullptr, 16);
    guid.Data2 = static_cast<std::uint16_t>(match.captured(2).toUInt(nullptr, 16));
    guid.Data3 = static_cast<std::uint16_t>(match.captured(3).toUInt(nullptr, 16));
    // Groups four and five together give the 16 hex digits of Data4, which are read two digits per
    // byte.
    const QString tail = match.captured(4) + match.captured(5);
    for (int i = 0; i < 8; ++i)
        guid.Data4[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(tail.mid(i * 2, 2).toUInt(nullptr, 16));
    return guid;
}
