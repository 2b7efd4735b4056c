#pragma once
// Small helpers shared by the tests of the search-options and criteria-and-action pages.

#include "tests/common/app_test_environment.h"

#include <QAbstractButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

// A left click on a button as the user makes it: in the middle of a push button, on the
// box of a check box or radio button (their text may end well before their middle).
inline void Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    const bool bHasIndicator = button->inherits("QCheckBox") || button->inherits("QRadioButton");
    const QPoint where = bHasIndicator ? QPoint(qMin(8, button->width() / 2), button->height() / 2)
                                       : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, where);
}

// A left click on a row of a list.
inline void ClickRow(QTreeWidget* list, int nRow) {
    QTreeWidgetItem* item = list->topLevelItem(nRow);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}
