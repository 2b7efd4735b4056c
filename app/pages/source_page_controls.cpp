/*
 * Registers two control kinds by name: "pathlabel" makes a plain CLabel on the page and ignores
 * the template, while "ellipsis" makes a CEllipsisLabel that starts with the template's text.
 */
#include "app/pages/source_page_controls.h"

#include "app/pages/dialog_template.h"
#include "app/pages/label.h"

void RegisterSourcePageControlKinds() {
    RegisterControlKind(QStringLiteral("pathlabel"),
                        [](const ControlTemplate&, QWidget* page) { return new CLabel(page); });
    RegisterControlKind(QStringLiteral("ellipsis"),
                        [](const ControlTemplate& control, QWidget* page) {
                            auto* label = new CEllipsisLabel(page);
                            label->setText(control.strText);
                            return label;
                        });
}
