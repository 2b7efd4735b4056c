#pragma once
// Dialog templates: the tables under res/dialogs/<id>.tpl, one control a line, turned into
// widgets by one builder. The format:
//
//   # comment
//   frame | 413, 302 | frameless
//   1034 | button | 295, 282, 57, 16 | Run Task | tabstop
//   -    | banner | 0, 0, 413, 50   | 182 |
//
// The "frame" line gives the size in dialog units. Control lines: id ("-" for none), kind,
// rectangle x, y, width, height in dialog units, text, styles (comma separated). Dialog units
// become pixels from the page font: x * average character width / 4, y * height / 8.
//
// Kinds: button, radio (its own group: not auto-exclusive), check, edit, label, group,
// banner (text = bitmap id), picture, report, progress, list (report-mode list), tree,
// combo, date, link, line, caption (borderless caption button). Styles: hidden, disabled,
// readonly, password, center, right, border, multiline. Pages can add kinds of their own
// with RegisterControlKind before their Create().
//
// Every control is a direct child of the page, named by its id, created in table order
// (later lines lie above earlier ones; group boxes, the banner and pictures are put below
// every other control). Tab visits the controls in table order, as the original dialogs did.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QFont;
class QWidget;

struct ControlTemplate {
    int nId = 0; // 0 for "-"
    QString strKind;
    QRect rcUnits;
    QString strText;
    QStringList styles;
    bool HasStyle(const QString& style) const { return styles.contains(style); }
};

struct DialogTemplate {
    int nId = 0;
    QSize sizeUnits;
    QStringList frameStyles;
    QList<ControlTemplate> controls;
    bool IsValid() const { return sizeUnits.isValid() && !sizeUnits.isEmpty(); }
};

// Parses a table; an invalid template (no frame line) when the text does not parse.
DialogTemplate ParseDialogTemplate(int nId, const QString& text);
// Loads res/dialogs/<id>.tpl from the program's resources.
DialogTemplate LoadDialogTemplate(int nId);

// Dialog units to pixels for a font (the page font).
QRect DialogUnitsToPixels(const QRect& units, const QFont& font);
QSize DialogUnitsToPixels(const QSize& units, const QFont& font);

using ControlFactory = std::function<QWidget*(const ControlTemplate&, QWidget* pPage)>;
void RegisterControlKind(const QString& strKind, ControlFactory factory);

// Creates the controls of `dialog` on `pPage` and returns them in table order.
QList<QWidget*> BuildDialogControls(const DialogTemplate& dialog, QWidget* pPage);
