/*
 * Checks the combo box as a keyed list. LoadRecordset fills the items from a two-column recordset,
 * and setBoundValue selects the row whose first column equals the key while Text shows the text
 * column. A locked combo ignores arrow keys, and AddItem with NewIndex lets each item carry an
 * integer tag.
 */
#include "lists/controls/ZeltXPComboBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

TEST(Combo, ShowsTheTextColumnAndSelectsByKey)
{
    ZeltXPComboBox combo;
    combo.LoadRecordset(Recordset({"ANAGRAFICAID", "Cognome"}, {{qlonglong(3), QString("Banca Tre")}, {qlonglong(40000), QString("Banca Grande")}}));
    combo.setColWidth(1, 0);
    EXPECT_EQ(combo.ColWidth(1), 0);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), "Banca Grande");

    // Key 40000 sits in row 1, so Text gives that row's second column.
    combo.setBoundValue(40000);
    EXPECT_EQ(combo.Text(), "Banca Grande");
    EXPECT_EQ(combo.BoundValue().toLongLong(), 40000);
    combo.setBoundValue(99);  // no such key: nothing selected
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_TRUE(combo.BoundValue().isNull());

    combo.setBoundValue(3);
    combo.setTextColumn(0);  // the selection survives a change of the shown column
    EXPECT_EQ(combo.Text(), "3");

    // While locked, Down leaves the selection on row 0 (key 3); once unlocked, the same event
    // moves it to row 1.
    combo.setLocked(true);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&combo, &down);
    EXPECT_EQ(combo.ListIndex(), 0);
    combo.setLocked(false);
    QCoreApplication::sendEvent(&combo, &down);
    EXPECT_EQ(combo.ListIndex(), 1);
}

TEST(Combo, AddedItemsCarryTheirTags)
{
    ZeltXPComboBox combo;
    combo.AddItem("Entrata");
    combo.setItemData(combo.NewIndex(), 1);
    combo.AddItem("Uscita");
    combo.setItemData(combo.NewIndex(), -1);
    EXPECT_EQ(combo.NewIndex(), 1);
    EXPECT_EQ(combo.ItemData(0), 1);
    EXPECT_EQ(combo.ItemData(1), -1);
}
