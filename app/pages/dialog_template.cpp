/*
 * Turns template text into a DialogTemplate and that into widgets on a page. ParseDialogTemplate
 * reads the frame line and one ControlTemplate per control line, and rejects the whole table on
 * any malformed line; LoadDialogTemplate feeds it the resource file. BuildDialogControls looks
 * each kind up in one shared factory map, which RegisterControlKind can extend. It places each
 * widget by converting dialog units with the page font and applies the common styles, while each
 * factory applies the styles only it understands.
 */
#include "app/pages/dialog_template.h"

#include "app/pages/page_art.h"
#include "app/pages/program_look.h"
#include "app/pages/report_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <map>

namespace {

// Kinds drawn beneath every other control.
bool IsBackdrop(const QString& kind) {
    return kind == u"group" || kind == u"banner" || kind == u"picture";
}

// Appends each comma-separated integer; an empty or non-numeric part (as in "1,,2" or "1, x")
// makes it return false, with the numbers read so far already appended.
bool ParseNumbers(const QString& text, QList<int>& numbers) {
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        numbers.append(part.trimmed().toInt(&ok));
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Empty parts are dropped, so a trailing comma or an empty field gives no style.
QStringList ParseStyles(const QString& text) {
    QStringList styles;
    for (const QString& style : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        styles.append(style.trimmed());
    }
    return styles;
}

// Average character width and height of a font, the way dialog units measure them.
QSize BaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // 52 letters measure twice the average over 26, and adding 1 before halving rounds to the
    // nearest pixel: an advance of 364 gives 364 / 26 = 14, then (14 + 1) / 2 = 7.
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, metrics.height()};
}

QPushButton* MakeButton(const ControlTemplate& control, QWidget* page) {
    auto* button = new QPushButton(control.strText, page);
    // None of the template's buttons becomes a dialog's default button, not even while it has
    // focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QWidget* MakeCaptionButton(const ControlTemplate& control, QWidget* page) {
    QPushButton* button = MakeButton(control, page);
    button->setFlat(true);
    // Kept out of the tab order, and drawn without a frame except for a light overlay under the
    // mouse.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; }"
                       "QPushButton:hover { background: rgba(255, 255, 255, 40); }"));
    return button;
}

void AlignText(const ControlTemplate& control, QLabel* label) {
    // "center" is checked first, so it wins when both styles are given; with neither, the label
    // keeps its default alignment.
    if (control.HasStyle(QStringLiteral("center"))) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    } else if (control.HasStyle(QStringLiteral("right"))) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

QWidget* MakeLabel(const ControlTemplate& control, QWidget* page) {
    auto* label = new QLabel(control.strText, page);
    AlignText(control, label);
    if (control.HasStyle(QStringLiteral("multiline"))) {
        label->setWordWrap(true);
        label->setAlignment(label->alignment() | Qt::AlignTop);
    }
    if (control.HasStyle(QStringLiteral("border"))) {
        label->setFrameShape(QFrame::StyledPanel);
    }
    return label;
}

QWidget* MakeEdit(const ControlTemplate& control, QWidget* page) {
    auto* edit = new QLineEdit(control.strText, page);
    edit->setReadOnly(control.HasStyle(QStringLiteral("readonly")));
    if (control.HasStyle(QStringLiteral("password"))) {
        edit->setEchoMode(QLineEdit::Password);
    }
    return edit;
}

QWidget* MakeRadio(const ControlTemplate& control, QWidget* page) {
    auto* radio = new QRadioButton(control.strText, page);
    radio->setAutoExclusive(false); // each radio starts its own group; handlers tick and untick
    return radio;
}

QWidget* MakeReport(const ControlTemplate&, QWidget* page) {
    auto* report = new CReportView(page);
    report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    report->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The report's lines are black, on a light paper; its scroll bars keep the program's
    // colours.
    QPalette palette = report->palette();
    palette.setColor(QPalette::Base, QColor(0xF7, 0xF7, 0xF5));
    palette.setColor(QPalette::Text, Qt::black);
    report->setPalette(palette);
    for (QWidget* bar : {static_cast<QWidget*>(report->verticalScrollBar()),
                         static_cast<QWidget*>(report->horizontalScrollBar())}) {
        bar->setPalette(ProgramPalette());
    }
    return report;
}

QWidget* MakeProgress(const ControlTemplate&, QWidget* page) {
    auto* bar = new QProgressBar(page);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

QWidget* MakeList(const ControlTemplate& control, QWidget* page) {
    auto* list = new QTreeWidget(page);
    // A flat, unsorted list that selects whole rows, several at a time with Shift or Ctrl;
    // "noheader" hides its column header.
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderHidden(control.HasStyle(QStringLiteral("noheader")));
    return list;
}

QWidget* MakeTree(const ControlTemplate&, QWidget* page) {
    auto* tree = new QTreeWidget(page);
    tree->setHeaderHidden(true);
    tree->setSortingEnabled(false);
    return tree;
}

QWidget* MakeDate(const ControlTemplate&, QWidget* page) {
    auto* date = new QDateTimeEdit(page);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    return date;
}

QWidget* MakeLink(const ControlTemplate& control, QWidget* page) {
    auto* link = new QLabel(page);
    link->setTextFormat(Qt::RichText);
    // Clicks only emit linkActivated; opening the address is left to the page's handler.
    link->setOpenExternalLinks(false);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The escaped text serves as both the link's target and its visible text.
    link->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(control.strText.toHtmlEscaped()));
    AlignText(control, link);
    return link;
}

QWidget* MakeLine(const ControlTemplate&, QWidget* page) {
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QWidget* MakePicture(const ControlTemplate& control, QWidget* page) {
    auto* picture = new QLabel(page);
    picture->setAlignment(Qt::AlignCenter);
    // The text is the image number; text that is not a number gives PageImage(0). Shown at 32 x 32
    // pixels.
    picture->setPixmap(PageImage(control.strText.toInt()).pixmap(32, 32));
    return picture;
}

std::map<QString, ControlFactory>& Factories() {
    // Built on first use and kept for the program's life, so kinds registered before a page builds
    // are seen by BuildDialogControls; keys match exactly, case included.
    static std::map<QString, ControlFactory> factories = {
        {QStringLiteral("button"), MakeButton},
        {QStringLiteral("caption"), MakeCaptionButton},
        {QStringLiteral("radio"), MakeRadio},
        {QStringLiteral("check"),
         [](const ControlTemplate& c, QWidget* page) { return new QCheckBox(c.strText, page); }},
        {QStringLiteral("edit"), MakeEdit},
        {QStringLiteral("label"), MakeLabel},
        {QStringLiteral("group"),
         [](const ControlTemplate& c, QWidget* page) { return new QGroupBox(c.strText, page); }},
        {QStringLiteral("banner"),
         [](const ControlTemplate& c, QWidget* page) {
             return new CBannerWidget(c.strText.toInt(), page);
         }},
        {QStringLiteral("picture"), MakePicture},
        {QStringLiteral("report"), MakeReport},
        {QStringLiteral("progress"), MakeProgress},
        {QStringLiteral("list"), MakeList},
        {QStringLiteral("tree"), MakeTree},
        {QStringLiteral("combo"),
         [](const ControlTemplate&, QWidget* page) { return new QComboBox(page); }},
        {QStringLiteral("date"), MakeDate},
        {QStringLiteral("link"), MakeLink},
        {QStringLiteral("line"), MakeLine},
    };
    return factories;
}

} // namespace

DialogTemplate ParseDialogTemplate(int nId, const QString& text) {
    DialogTemplate dialog;
    dialog.nId = nId;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('|'));
        QList<int> numbers;
        // A frame line needs exactly two sizes; a later frame line replaces an earlier one, and
        // its third field, when present, gives the frame styles.
        if (fields.size() >= 2 && fields[0].trimmed() == u"frame") {
            if (!ParseNumbers(fields[1], numbers) || numbers.size() != 2) {
                return {};
            }
            dialog.sizeUnits = QSize(numbers[0], numbers[1]);
            dialog.frameStyles = ParseStyles(fields.value(2));
            continue;
        }
        // A control line with fewer than three fields, or with other than four numbers, discards
        // the whole table and returns an invalid template.
        if (fields.size() < 3 || !ParseNumbers(fields[2], numbers) || numbers.size() != 4) {
            return {};
        }
        ControlTemplate control;
        control.nId = fields[0].trimmed().toInt(); // "-" gives 0
        control.strKind = fields[1].trimmed();
        control.rcUnits = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
        control.strText = fields.value(3).trimmed();
        control.styles = ParseStyles(fields.value(4));
        dialog.controls.append(control);
    }
    // Without a frame line, or with a zero size, the template is rejected even when every control
    // line parsed.
    if (!dialog.IsValid()) {
        return {};
    }
    return dialog;
}

DialogTemplate LoadDialogTemplate(int nId) {
    // Read from the Qt resource system; a missing file gives an invalid template, as does text
    // that fails to parse.
    QFile file(QStringLiteral(":/dialogs/%1.tpl").arg(nId));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return ParseDialogTemplate(nId, QString::fromUtf8(file.readAll()));
}

QRect DialogUnitsToPixels(const QRect& units, const QFont& font) {
    const QSize base = BaseUnits(font);
    // Each coordinate is truncated on its own: with base units 7 x 16, the rectangle (10, 5, 57,
    // 16) becomes (17, 10, 99, 32).
    return {units.x() * base.width() / 4, units.y() * base.height() / 8,
            units.width() * base.width() / 4, units.height() * base.height() / 8};
}

QSize DialogUnitsToPixels(const QSize& units, const QFont& font) {
    return DialogUnitsToPixels(QRect(QPoint(0, 0), units), font).size();
}

void RegisterControlKind(const QString& strKind, ControlFactory factory) {
    // Replaces any factory already stored for the kind, built-in ones included.
    Factories()[strKind] = std::move(factory);
}

QList<QWidget*> BuildDialogControls(const DialogTemplate& dialog, QWidget* pPage) {
    QList<QWidget*> controls;
    QList<QWidget*> backdrops;
    for (const ControlTemplate& control : dialog.controls) {
        const auto factory = Factories().find(control.strKind);
        // Unknown kinds are skipped with a warning, so the returned list can be shorter than
        // dialog.controls and its indexes need not match the table's.
        if (factory == Factories().end()) {
            qWarning("Dialog %d: unknown control kind %s", dialog.nId, qPrintable(control.strKind));
            continue;
        }
        QWidget* widget = factory->second(control, pPage);
        // Id 0 leaves the object name empty; other controls are named by their decimal id for
        // lookup by name.
        if (control.nId != 0) {
            widget->setObjectName(QString::number(control.nId));
        }
        // Geometry comes from the page font as it is now; a font changed afterwards does not move
        // the controls.
        widget->setGeometry(DialogUnitsToPixels(control.rcUnits, pPage->font()));
        widget->setEnabled(!control.HasStyle(QStringLiteral("disabled")));
        widget->setVisible(!control.HasStyle(QStringLiteral("hidden")));
        if (IsBackdrop(control.strKind)) {
            backdrops.append(widget);
        }
        controls.append(widget);
    }
    // Lowering from last to first leaves the first backdrop lowest: for a group then a banner, the
    // banner goes to the bottom, then the group beneath it, so backdrops keep table order among
    // themselves under every other control.
    for (auto it = backdrops.rbegin(); it != backdrops.rend(); ++it) {
        (*it)->lower();
    }
    return controls;
}
