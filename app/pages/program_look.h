#pragma once
// The program's one look: a dark palette shared by every window of the program (pages, the
// About box, message boxes, menus, drop-down lists, file dialogs, tooltips), the Fusion style
// under it, and tick boxes and radio buttons drawn from named palette roles so that their
// marks stand out in every state. Every text colour of the palette keeps 4.5:1 against the
// background it is drawn on, every mark 3:1, enabled and disabled alike.

#include <QPalette>
#include <QProxyStyle>

// The palette of the whole program.
QPalette ProgramPalette();
// The plain dialog look that one page keeps: a light face with dark texts, under the same
// style, every text keeping 4.5:1 and every mark 3:1 on what it is drawn on.
QPalette PlainPagePalette();

// The roles a tick box or radio button indicator is drawn with: the box is filled with
// kIndicatorFill and rimmed with kIndicatorRim, and the tick, dot or partial bar inside it
// is kIndicatorMark.
inline constexpr QPalette::ColorRole kIndicatorFill = QPalette::Base;
inline constexpr QPalette::ColorRole kIndicatorRim = QPalette::Text;
inline constexpr QPalette::ColorRole kIndicatorMark = QPalette::Text;

// Fusion, with the indicators of tick boxes, radio buttons and checkable list rows drawn
// from the roles above, disabled pictures in the disabled text colour, and box buttons with
// their text alone (the stock pictures are made for light faces).
class CProgramStyle : public QProxyStyle {
public:
    CProgramStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

// The picture's shapes in the disabled text colour of `palette`: dimmer, and still readable.
QPixmap DisabledPicture(const QPixmap& pixmap, const QPalette& palette);

// Gives the application the program's style and palette; later calls do nothing.
void ApplyProgramLook();
