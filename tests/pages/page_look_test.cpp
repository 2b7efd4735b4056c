// One readable look on every page: the contrast of every text and every mark, computed from
// the palette roles each widget is drawn with, enabled and disabled; and the tab order of
// every page, which follows its template.
//
// Set VT_LOOK_FIGURES=1 to print each page's worst text and mark contrast, and
// VT_SCREENSHOT_DIR to a folder for pictures of every page, menu, list and box (taken from
// the screen when the test runs with -platform xcb on a real X server).

#include "app/pages/dialog_template.h"
#include "app/pages/label.h"
#include "app/pages/page_art.h"
#include "app/pages/program_look.h"
#include "app/pages/report_view.h"
#include "app/pages/tessarine_dlg.h"
#include "app/pages/velmora_about_dlg.h"
#include "app/pages/velmora_choose_action_dlg3.h"
#include "app/pages/velmora_duplicate_information_dlg4.h"
#include "app/pages/velmora_search_option_dlg2.h"
#include "app/pages/velmora_single_pst_file_dlg.h"
#include "app/qt_prompts.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/wait_until.h"
#include "tests/pages/source_pages_support.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <iostream>
#include <memory>

namespace {

constexpr double kTextMinimum = 4.5;
constexpr double kMarkMinimum = 3.0;

double Channel(double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// Relative luminance of a colour as the contrast guidelines define it.
double Luminance(const QColor& color) {
    return 0.2126 * Channel(color.redF()) + 0.7152 * Channel(color.greenF()) +
           0.0722 * Channel(color.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One colour drawn on another: what it is, and the least contrast it needs.
struct ColourPair {
    QString what;
    QColor fore;
    QColor back;
    double minimum = kTextMinimum;
    double Ratio() const { return Contrast(fore, back); }
};

const QList<QPalette::ColorGroup> kGroups{QPalette::Active, QPalette::Inactive, QPalette::Disabled};

QString GroupName(QPalette::ColorGroup group) {
    return group == QPalette::Disabled ? QStringLiteral("disabled") : QStringLiteral("enabled");
}

QString Name(const QWidget* widget) {
    const QString id = widget->objectName().isEmpty() ? QStringLiteral("-") : widget->objectName();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()), id);
}

// The colours a picture is drawn with where it is fully opaque: its lines and fills, not
// their soft edges. `centre` keeps only those within that share of the side around the
// middle (the "?" inside the Help ring).
QList<QColor> PictureInk(const QIcon& icon, QIcon::Mode mode, double centre = 1.0) {
    const QImage image = icon.pixmap(64, 64, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    QList<QColor> colours;
    const QPointF middle(image.width() / 2.0, image.height() / 2.0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double distance = std::hypot(x + 0.5 - middle.x(), y + 0.5 - middle.y());
            if (pixel.alpha() == 255 && distance <= centre * image.width() / 2.0 &&
                !colours.contains(pixel)) {
                colours.append(pixel);
            }
        }
    }
    return colours;
}

// The colours of the header picture under a caption button, the darkest and the lightest.
QList<QColor> BannerUnder(const QWidget* button) {
    // The banner has no meta-object of its own: look for it by its C++ type.
    CBannerWidget* banner = nullptr;
    for (QObject* sibling : button->parentWidget()->children()) {
        auto* candidate = dynamic_cast<CBannerWidget*>(sibling);
        if (candidate != nullptr && candidate->geometry().contains(button->geometry())) {
            banner = candidate;
        }
    }
    if (banner == nullptr) {
        return {button->palette().color(QPalette::Window)};
    }
    const QImage image =
        banner->grab(QRect(banner->mapFromParent(button->pos()), button->size())).toImage();
    QColor darkest = Qt::white;
    QColor lightest = Qt::black;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            darkest = Luminance(pixel) < Luminance(darkest) ? pixel : darkest;
            lightest = Luminance(pixel) > Luminance(lightest) ? pixel : lightest;
        }
    }
    return {darkest, lightest};
}

void AddIconPairs(QList<ColourPair>& pairs, const QAbstractButton* button,
                  const QList<QColor>& backs, QPalette::ColorGroup group) {
    const QIcon::Mode mode = group == QPalette::Disabled ? QIcon::Disabled : QIcon::Normal;
    for (const QColor& ink : PictureInk(button->icon(), mode)) {
        for (const QColor& back : backs) {
            pairs.append({Name(button) + " picture " + GroupName(group), ink, back, kMarkMinimum});
        }
    }
}

// The indicator of a tick box, radio button or checkable row on `back`: its mark inside the
// box, and the box's rim against what surrounds it.
void AddIndicatorPairs(QList<ColourPair>& pairs, const QString& what, const QPalette& palette,
                       QPalette::ColorGroup group, const QColor& around) {
    pairs.append({what + " mark " + GroupName(group), palette.color(group, kIndicatorMark),
                  palette.color(group, kIndicatorFill), kMarkMinimum});
    pairs.append({what + " rim " + GroupName(group), palette.color(group, kIndicatorRim), around,
                  kMarkMinimum});
}

void AddListPairs(QList<ColourPair>& pairs, const QString& what, const QPalette& palette,
                  QPalette::ColorGroup group) {
    const auto colour = [&](QPalette::ColorRole role) { return palette.color(group, role); };
    pairs.append(
        {what + " text " + GroupName(group), colour(QPalette::Text), colour(QPalette::Base)});
    pairs.append({what + " selected text " + GroupName(group), colour(QPalette::HighlightedText),
                  colour(QPalette::Highlight)});
}

// The colour pairs that the style draws `widget` with, in one colour group.
void AddWidgetPairs(QList<ColourPair>& pairs, QWidget* widget, QPalette::ColorGroup group) {
    const QPalette& palette = widget->palette();
    const auto colour = [&](QPalette::ColorRole role) { return palette.color(group, role); };
    const QString what = Name(widget);
    const QString state = GroupName(group);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // A flat caption button lies on the header picture; every other one on its face.
        const QList<QColor> backs =
            button->isFlat() ? BannerUnder(button) : QList<QColor>{colour(QPalette::Button)};
        if (!button->text().isEmpty()) {
            pairs.append({what + " text " + state, colour(QPalette::ButtonText), backs.first()});
        }
        AddIconPairs(pairs, button, backs, group);
    } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
        pairs.append(
            {what + " text " + state, colour(QPalette::WindowText), colour(QPalette::Window)});
        AddIndicatorPairs(pairs, what, palette, group, colour(QPalette::Window));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty()) {
            return;
        }
        const bool bLink = label->text().contains(QStringLiteral("<a "));
        pairs.append({what + " text " + state,
                      bLink ? colour(QPalette::Link) : colour(label->foregroundRole()),
                      colour(QPalette::Window)});
    } else if (auto* group_box = qobject_cast<QGroupBox*>(widget)) {
        if (!group_box->title().isEmpty()) {
            for (const auto role : {QPalette::Text, QPalette::WindowText}) {
                pairs.append({what + " title " + state, colour(role), colour(QPalette::Window)});
            }
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        pairs.append(
            {what + " text " + state, colour(QPalette::ButtonText), colour(QPalette::Button)});
        AddListPairs(pairs, what + " list", combo->view()->palette(), group);
    } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
        AddListPairs(pairs, what, menu->palette(), group);
    } else if (qobject_cast<QHeaderView*>(widget)) {
        pairs.append(
            {what + " text " + state, colour(QPalette::ButtonText), colour(QPalette::Button)});
    } else if (qobject_cast<QAbstractItemView*>(widget)) {
        AddListPairs(pairs, what, palette, group);
        AddIndicatorPairs(pairs, what + " row", palette, group, colour(QPalette::Base));
    } else if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
               qobject_cast<CReportView*>(widget)) {
        pairs.append({what + " text " + state, colour(QPalette::Text), colour(QPalette::Base)});
        if (qobject_cast<QLineEdit*>(widget)) {
            pairs.append({what + " placeholder " + state, colour(QPalette::PlaceholderText),
                          colour(QPalette::Base)});
        }
        // Their text can be selected.
        pairs.append({what + " selected text " + state, colour(QPalette::HighlightedText),
                      colour(QPalette::Highlight)});
    } else if (qobject_cast<QProgressBar*>(widget)) {
        pairs.append({what + " bar " + state, colour(QPalette::Highlight), colour(QPalette::Base),
                      kMarkMinimum});
    }
}

// Every pair of a window: its own widgets, its Help menu and its tooltips.
QList<ColourPair> WindowPairs(QWidget* window) {
    QList<ColourPair> pairs;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        // Later pages are windows of their own; the Help menu is the page's own.
        if (widget->window() != window && !qobject_cast<QMenu*>(widget)) {
            continue;
        }
        for (const QPalette::ColorGroup group : kGroups) {
            AddWidgetPairs(pairs, widget, group);
        }
    }
    const QPalette& palette = window->palette();
    pairs.append({QStringLiteral("tooltip"), palette.color(QPalette::ToolTipText),
                  palette.color(QPalette::ToolTipBase)});
    return pairs;
}

// The pair with the least contrast among those that need `minimum`, enabled or disabled.
ColourPair Worst(const QList<ColourPair>& pairs, double minimum, bool bDisabled) {
    ColourPair worst{QStringLiteral("none"), Qt::white, Qt::black, minimum};
    for (const ColourPair& pair : pairs) {
        if (pair.minimum == minimum && pair.what.endsWith(u"disabled") == bDisabled &&
            pair.Ratio() < worst.Ratio()) {
            worst = pair;
        }
    }
    return worst;
}

// The ids of a page's controls that Tab reaches, in the order it reaches them.
QList<int> TabChain(QWidget* page) {
    QList<int> ids;
    QWidget* widget = page->nextInFocusChain();
    for (int guard = 0; widget != page && guard < 1000; ++guard) {
        if (widget->parentWidget() == page && !widget->isWindow() &&
            (widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty()) {
            ids.append(widget->objectName().toInt());
        }
        widget = widget->nextInFocusChain();
    }
    return ids;
}

// The ids of the same controls in the order of the page's template.
QList<int> TemplateOrder(const CWizardPage* page) {
    QList<int> ids;
    for (const ControlTemplate& control : LoadDialogTemplate(page->GetTemplateId()).controls) {
        const QWidget* widget = page->GetDlgItem(control.nId);
        if (control.nId != 0 && widget != nullptr && (widget->focusPolicy() & Qt::TabFocus)) {
            ids.append(control.nId);
        }
    }
    return ids;
}

// Every page of the wizard as the user reaches it, and the About box.
class EveryPage : public SourcePageTest {
protected:
    void SetUp() override {
        SourcePageTest::SetUp();
        SampleStore store;
        store.displayName = QStringLiteral("Mail");
        store.top = TestFolder(QString(), 1,
                               {TestFolder(QStringLiteral("Inbox"), 2),
                                TestFolder(QStringLiteral("Deleted Items"), 0)});
        WriteTestStore(TempPath(QStringLiteral("mail.pst")), store);
        first->m_editPstPath->setText(TempPath(QStringLiteral("mail.pst")));
        first->m_btnNext->click();
        auto* single = qobject_cast<CVelmoraSinglePSTFileDlg*>(first->m_pSinglePstDlg);
        ASSERT_NE(single, nullptr);
        ASSERT_TRUE(WaitUntil([single] { return !single->IsWorkerAlive(); }));
        first->m_radioMultiplePst->click();
        first->m_btnNext->click();
        auto* list = qobject_cast<CTessarineDlg*>(first->m_pListDlg);
        ASSERT_NE(list, nullptr);

        auto* search = new CVelmoraSearchOptionDlg2(single);
        search->Create();
        auto* criteria = new CVelmoraChooseActionDlg3(search);
        criteria->Create();
        theApp.m_nSourceMode = 1;
        theApp.m_strSinglePstPath = TempPath(QStringLiteral("mail.pst"));
        theApp.m_nSearchScope = 2;
        theApp.m_strCriteriaText = QStringLiteral("Text,Subject");
        theApp.m_nOutputMode = 2;
        theApp.m_strActionText = QStringLiteral("Put flag");
        auto* run = new CVelmoraDuplicateInformationDlg4(criteria);
        run->Create();
        about = std::make_unique<CVelmoraAboutDlg>();
        about->Create();
        pages = {first.get(), single, list, search, criteria, run, about.get()};
    }

    std::unique_ptr<CVelmoraAboutDlg> about;
    QList<CWizardPage*> pages;
};

} // namespace

TEST_F(EveryPage, TextsAndMarksKeepTheirContrastInEveryState) {
    QMessageBox box(QMessageBox::Question, kAppCaption,
                    QStringLiteral("Do you want to close the application?"),
                    QMessageBox::Yes | QMessageBox::No);
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    QList<std::pair<QString, QWidget*>> windows;
    for (CWizardPage* page : pages) {
        windows.append({QString::number(page->GetTemplateId()), page});
    }
    windows.append({QStringLiteral("message box"), &box});
    windows.append({QStringLiteral("file dialog"), &files});

    const bool bPrint = qEnvironmentVariableIsSet("VT_LOOK_FIGURES");
    for (const auto& [name, window] : windows) {
        window->show();
        const QList<ColourPair> pairs = WindowPairs(window);
        for (const ColourPair& pair : pairs) {
            EXPECT_GE(pair.Ratio(), pair.minimum)
                << name.toStdString() << ": " << pair.what.toStdString() << " "
                << pair.fore.name().toStdString() << " on " << pair.back.name().toStdString();
        }
        if (bPrint) {
            std::cout << name.toStdString();
            for (const auto& [szKind, minimum] :
                 {std::pair{"text", kTextMinimum}, std::pair{"marks", kMarkMinimum}}) {
                for (const bool bDisabled : {false, true}) {
                    const ColourPair worst = Worst(pairs, minimum, bDisabled);
                    std::cout << " | " << szKind << (bDisabled ? " disabled " : " enabled ")
                              << QString::number(worst.Ratio(), 'f', 2).toStdString() << " ("
                              << worst.what.toStdString() << ")";
                }
            }
            std::cout << "\n";
        }
    }
}

TEST_F(EveryPage, OnePaletteFamilyAndAReadableHelpGlyph) {
    for (CWizardPage* page : pages) {
        SCOPED_TRACE(page->GetTemplateId());
        // Every page draws with the program's colours but the single-PST page, which keeps
        // the plain light dialog look.
        const QPalette expected = page->GetTemplateId() == CVelmoraSinglePSTFileDlg::kTemplateId
                                      ? PlainPagePalette()
                                      : ProgramPalette();
        for (const auto role :
             {QPalette::Window, QPalette::WindowText, QPalette::Text, QPalette::Base,
              QPalette::Button, QPalette::ButtonText, QPalette::Highlight}) {
            EXPECT_EQ(page->palette().color(role), expected.color(role));
        }

        // The "?" inside the Help ring, on the Help button's face.
        const int nHelp = page->GetTemplateId() == 177 ? 1011 : IDC_HELP_BUTTON;
        if (auto* help = page->GetDlgItem<QPushButton>(nHelp)) {
            for (const QPalette::ColorGroup group : kGroups) {
                const QIcon::Mode mode =
                    group == QPalette::Disabled ? QIcon::Disabled : QIcon::Normal;
                const QList<QColor> glyph = PictureInk(help->icon(), mode, 0.45);
                ASSERT_FALSE(glyph.isEmpty());
                for (const QColor& ink : glyph) {
                    EXPECT_GE(Contrast(ink, help->palette().color(group, QPalette::Button)),
                              kTextMinimum)
                        << ink.name().toStdString();
                }
            }
        }
    }
    // The single-PST page is light, the others dark.
    EXPECT_GT(pages[1]->palette().color(QPalette::Window).lightness(), 200);
    EXPECT_LT(pages[0]->palette().color(QPalette::Window).lightness(), 80);
}

TEST_F(EveryPage, TheSinglePstPathIsALinkInItsOwnBlue) {
    auto* single = qobject_cast<CVelmoraSinglePSTFileDlg*>(pages[1]);
    ASSERT_NE(single, nullptr);
    CLabel* link = single->m_lblFileName;
    for (const QPalette::ColorGroup group : kGroups) {
        EXPECT_EQ(link->palette().color(group, link->foregroundRole()), QColor(6, 32, 153));
        EXPECT_GE(Contrast(link->palette().color(group, link->foregroundRole()),
                           single->palette().color(group, QPalette::Window)),
                  kTextMinimum);
    }
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(link->autoFillBackground());
}

TEST_F(EveryPage, TabFollowsTheTemplate) {
    for (CWizardPage* page : pages) {
        SCOPED_TRACE(page->GetTemplateId());
        EXPECT_EQ(TabChain(page), TemplateOrder(page));
    }
}

namespace {

// A picture of `window` and `margin` pixels around it: from the screen on a real X server
// (window manager frame, menus and lists included), else the window's own rendering.
void Shoot(QWidget* window, const QString& name, int margin = 0) {
    window->raise();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300); // the window manager places and paints it
    QPixmap picture;
    if (QGuiApplication::platformName() == u"xcb") {
        const QRect area = window->frameGeometry().adjusted(-margin, -margin, margin, margin);
        picture = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    } else {
        picture = window->grab();
    }
    EXPECT_TRUE(picture.save(qEnvironmentVariable("VT_SCREENSHOT_DIR") + "/" + name + ".png"));
}

// Shoots the production box that `ask` opens, then answers it with its last button.
void ShootBox(const QString& name, const std::function<void()>& ask) {
    std::unique_ptr<Prompts> previous = theApp.ReplacePrompts(std::make_unique<QtPrompts>());
    QTimer::singleShot(0, [name] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        Shoot(box, name);
        box->buttons().last()->click();
    });
    ask();
    theApp.ReplacePrompts(std::move(previous));
}

} // namespace

TEST_F(EveryPage, PicturesForALookByEye) {
    if (qEnvironmentVariableIsEmpty("VT_SCREENSHOT_DIR")) {
        GTEST_SKIP() << "VT_SCREENSHOT_DIR names no folder";
    }
    auto* list = qobject_cast<CTessarineDlg*>(pages[2]);
    auto* criteria = qobject_cast<CVelmoraChooseActionDlg3*>(pages[4]);
    auto* run = qobject_cast<CVelmoraDuplicateInformationDlg4*>(pages[5]);
    env.prompts->QueueOpenFileNames({TempPath(QStringLiteral("mail.pst"))});
    list->m_btnAdd->click();
    ASSERT_TRUE(WaitUntil([list] { return !list->IsWorkerAlive(); }));
    criteria->m_radRemoveInOriginal->click();
    criteria->m_chkSubject->setChecked(false);
    run->AppendReportLine(QStringLiteral("Processing folder: \\\\Mail\\Inbox"));
    run->ShowStopButton(true);
    run->SetProgressPos(420);

    for (CWizardPage* page : pages) {
        page->hide();
    }
    for (CWizardPage* page : pages) {
        page->show();
        Shoot(page, QStringLiteral("page_%1").arg(page->GetTemplateId()));
        if (page != pages.last()) {
            page->hide();
        }
    }
    pages.last()->hide();

    CWizardPage* first = pages[0];
    first->show();
    auto* help = first->GetDlgItem<QPushButton>(IDC_HELP_BUTTON);
    help->menu()->popup(help->mapToGlobal(QPoint(0, help->height())));
    Shoot(first, QStringLiteral("help_menu"), 80);
    help->menu()->hide();
    ShootBox(QStringLiteral("box_question"), [first] { first->OnClickedClose(); });
    ShootBox(QStringLiteral("box_file_name"), [first] {
        theApp.GetPrompts().Inform(
            first, QStringLiteral("/data/a<b>x</b>.pst already exist in the list."));
    });
    QFileDialog files(first, QStringLiteral("Open"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.show();
    Shoot(&files, QStringLiteral("file_dialog"));
    files.hide();
    first->hide();

    criteria->show();
    criteria->m_cmbAction->showPopup();
    Shoot(criteria, QStringLiteral("action_list"), 40);
    criteria->m_cmbAction->hidePopup();
}
