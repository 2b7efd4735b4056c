/*
 * Defines the program's dark palette and a light palette for plain pages, both built by PaletteOf.
 * It also defines a proxy style over Fusion that draws its own check and radio indicators, tints
 * disabled icons with the disabled button-text colour and drops icons from dialog button boxes.
 * ApplyProgramLook installs the style and the dark palette on the application once, and does
 * nothing while no application object exists. DisabledPicture is also called by page_art.cpp for
 * pictures drawn on another face.
 */
#include "app/pages/program_look.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

const QColor kInk(0xE8, 0xEC, 0xF2);
const QColor kDisabledInk(0xA4, 0xAA, 0xB4);
const QColor kWindow(0x24, 0x27, 0x2D);
const QColor kBase(0x2C, 0x30, 0x37);
const QColor kFace(0x33, 0x37, 0x3F);
const QColor kSelection(0x5A, 0xA9, 0xF0);
const QColor kOnSelection(0x10, 0x14, 0x18);

// Disabled wins over everything else; an enabled widget is Active only while its window is active,
// and Inactive otherwise.
QPalette::ColorGroup GroupOf(QStyle::State state) {
    if (!(state & QStyle::State_Enabled)) {
        return QPalette::Disabled;
    }
    return (state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

} // namespace

namespace {

using RoleColours = std::initializer_list<std::pair<QPalette::ColorRole, QColor>>;

// A palette with each role's colour in every colour group; disabled texts take their own
// colour, dimmer than enabled ones and still readable, and a selection keeps its colours.
QPalette PaletteOf(RoleColours roles, const QColor& disabledInk) {
    QPalette palette;
    for (const auto& [role, color] : roles) {
        // setColor without a group sets the colour in every group, so the disabled text overrides
        // below must come after this loop or they would be overwritten.
        palette.setColor(role, color);
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledInk);
    }
    return palette;
}

} // namespace

QPalette ProgramPalette() {
    return PaletteOf({{QPalette::Window, kWindow},
                      {QPalette::WindowText, kInk},
                      {QPalette::Base, kBase},
                      {QPalette::AlternateBase, kWindow},
                      {QPalette::ToolTipBase, kFace},
                      {QPalette::ToolTipText, kInk},
                      {QPalette::PlaceholderText, kDisabledInk},
                      {QPalette::Text, kInk},
                      {QPalette::Button, kFace},
                      {QPalette::ButtonText, kInk},
                      {QPalette::BrightText, QColor(0xF0, 0x7A, 0x72)},
                      {QPalette::Link, QColor(0x6C, 0xB4, 0xF5)},
                      {QPalette::LinkVisited, QColor(0xB4, 0x9C, 0xF5)},
                      {QPalette::Highlight, kSelection},
                      {QPalette::HighlightedText, kOnSelection},
                      {QPalette::Light, QColor(0x4A, 0x4F, 0x58)},
                      {QPalette::Midlight, QColor(0x3C, 0x41, 0x49)},
                      {QPalette::Mid, QColor(0x2A, 0x2D, 0x33)},
                      {QPalette::Dark, QColor(0x15, 0x17, 0x1A)},
                      {QPalette::Shadow, Qt::black}},
                     kDisabledInk);
}

QPalette PlainPagePalette() {
    const QColor ink(0x10, 0x10, 0x10);
    const QColor disabledInk(0x5F, 0x5F, 0x5F);
    return PaletteOf({{QPalette::Window, QColor(0xF0, 0xF0, 0xF0)},
                      {QPalette::WindowText, ink},
                      {QPalette::Base, Qt::white},
                      {QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5)},
                      {QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1)},
                      {QPalette::ToolTipText, ink},
                      {QPalette::PlaceholderText, disabledInk},
                      {QPalette::Text, ink},
                      {QPalette::Button, QColor(0xE6, 0xE6, 0xE6)},
                      {QPalette::ButtonText, ink},
                      {QPalette::BrightText, QColor(0xB4, 0x23, 0x18)},
                      {QPalette::Link, QColor(6, 32, 153)},
                      {QPalette::LinkVisited, QColor(0x5A, 0x1E, 0x96)},
                      {QPalette::Highlight, QColor(0x0A, 0x4F, 0xA8)},
                      {QPalette::HighlightedText, Qt::white},
                      {QPalette::Light, Qt::white},
                      {QPalette::Midlight, QColor(0xE3, 0xE3, 0xE3)},
                      {QPalette::Mid, QColor(0xA0, 0xA0, 0xA0)},
                      {QPalette::Dark, QColor(0xA0, 0xA0, 0xA0)},
                      {QPalette::Shadow, QColor(0x69, 0x69, 0x69)}},
                     disabledInk);
}

// QProxyStyle takes ownership of the Fusion style it wraps.
CProgramStyle::CProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void CProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    const bool bRadio = element == PE_IndicatorRadioButton;
    // Everything other than check boxes and radio buttons goes to Fusion unchanged.
    if (element != PE_IndicatorCheckBox && !bRadio) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette::ColorGroup group = GroupOf(option->state);
    const bool bKeyboardFocus =
        (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
    // The rim takes the highlight colour only when focus arrived by keyboard and the control is
    // enabled; otherwise it takes the kIndicatorRim role of the same group.
    const QColor rim = option->palette.color(
        group, bKeyboardFocus && group != QPalette::Disabled ? QPalette::Highlight : kIndicatorRim);
    const QColor mark = option->palette.color(group, kIndicatorMark);

    // The box is a square one unit smaller than the shorter side of the option rect, one unit in
    // from the left and centred vertically. Example: a 16x20 rect gives a side of 14.
    const qreal side = qMin(option->rect.width(), option->rect.height()) - 2.0;
    const QRectF box(QPointF(option->rect.x() + 1.0, option->rect.center().y() - side / 2 + 0.5),
                     QSizeF(side, side));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The rim is a twelfth of the side wide, but at least 1; check-box corners are rounded by a
    // seventh of the side.
    painter->setPen(QPen(rim, qMax(1.0, side / 12)));
    painter->setBrush(option->palette.color(group, kIndicatorFill));
    if (bRadio) {
        painter->drawEllipse(box);
    } else {
        painter->drawRoundedRect(box, side / 7, side / 7);
    }

    painter->setPen(Qt::NoPen);
    painter->setBrush(mark);
    // When checked, a radio gets a dot of radius 0.26 side and a check box a tick; the
    // partly-checked state gets a centred bar half the side wide; unchecked draws only the box.
    if (option->state & State_On) {
        if (bRadio) {
            const qreal radius = side * 0.26;
            painter->drawEllipse(box.center(), radius, radius);
        } else {
            QPainterPath tick;
            tick.moveTo(box.left() + side * 0.22, box.top() + side * 0.52);
            tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.72);
            tick.lineTo(box.left() + side * 0.78, box.top() + side * 0.28);
            // The tick is stroked rather than filled, so the brush is cleared and a round pen at
            // least 1.6 wide is used.
            painter->setBrush(Qt::NoBrush);
            painter->setPen(
                QPen(mark, qMax(1.6, side * 0.15), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPath(tick);
        }
    } else if (option->state & State_NoChange) {
        const qreal height = qMax(2.0, side * 0.18);
        painter->drawRect(
            QRectF(box.left() + side * 0.25, box.center().y() - height / 2, side * 0.5, height));
    }
    // Restoring undoes the pen, brush and render hint set above, leaving the caller's painter as
    // it was.
    painter->restore();
}

QPixmap CProgramStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                           const QStyleOption* option) const {
    if (mode != QIcon::Disabled) {
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    }
    // Only the disabled mode is replaced; without an option, the program palette supplies the
    // tint.
    return DisabledPicture(pixmap, option != nullptr ? option->palette : ProgramPalette());
}

QPixmap DisabledPicture(const QPixmap& pixmap, const QPalette& palette) {
    QPixmap tinted = pixmap;
    QPainter painter(&tinted);
    // SourceIn keeps each pixel's alpha and replaces its colour, so the shape stays and every
    // visible pixel takes the disabled button-text colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), palette.color(QPalette::Disabled, QPalette::ButtonText));
    painter.end();
    return tinted;
}

int CProgramStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
    // Returning 0 for this hint makes dialog button boxes show no icons; every other hint comes
    // from the base style.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ApplyProgramLook() {
    static bool applied = false;
    // The flag is set only after an application object exists, so a call made too early does
    // nothing and a later call still applies the look.
    if (applied || qApp == nullptr) {
        return;
    }
    applied = true;
    QApplication::setStyle(new CProgramStyle); // the application takes ownership
    QApplication::setPalette(ProgramPalette());
}
