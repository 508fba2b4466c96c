/*
 * Tests clsFields, which makes repeated column names unique. InitCount sets how many positions are
 * tracked, then FieldName is called once per position. It returns the name, with "(n)" appended
 * when the same name was already stored. The tests cover exact-case matching, resets, positions
 * outside the tracked range, and calls made by name through Qt's meta-object system.
 */
#include <zeltwerk2010/clsFields.h>
#include <zeltwerk2010/zeltwerk2010.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// InitCount takes the highest index, hence size minus 1, so positions 0 to size-1 all have room.
QStringList namesOf(clsFields& fields, const QStringList& input)
{
    fields.InitCount(short(input.size() - 1));
    QStringList out;
    for (int i = 0; i < input.size(); ++i)
        out << fields.FieldName(input[i], i);
    return out;
}

TEST(Fields, RepeatsAreNumberedByTheirFirstOccurrence)
{
    clsFields fields;
    const std::pair<QStringList, QStringList> cases[] = {
        {{"ID", "Name", "ID", "ID"}, {"ID", "Name", "ID(1)", "ID(2)"}},
        {{"id", "ID", "Id"}, {"id", "ID", "Id"}},                // exact case
        {{"A", "A(1)", "A"}, {"A", "A(1)", "A(1)"}},             // a changed name is not compared again
        {{"A", "B", "B", "A", "B"}, {"A", "B", "B(1)", "A(1)", "B(2)"}},
        {{"", ""}, {"", "(1)"}},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(namesOf(fields, input), expected) << input.join(',').toStdString();
}

TEST(Fields, InitCountStartsAfreshAndOutsideTheRoomNothingIsStored)
{
    clsFields fields;
    EXPECT_EQ(fields.FieldName("X", 0), "X"); // no room yet
    fields.InitCount(1);
    EXPECT_EQ(fields.FieldName("X", 0), "X");
    EXPECT_EQ(fields.FieldName("X", 1), "X(1)");
    // Only indexes 0 to the InitCount value are stored. Outside that range the name is returned
    // unchanged and not remembered.
    EXPECT_EQ(fields.FieldName("X", 2), "X");
    EXPECT_EQ(fields.FieldName("X", -1), "X");
    fields.InitCount(1);
    EXPECT_EQ(fields.FieldName("X", 1), "X"); // cleared
    // A negative count leaves no room at all.
    fields.InitCount(-5);
    EXPECT_EQ(fields.FieldName("X", 0), "X");
}

TEST(Fields, LateBound)
{
    // DllGetClassObject creates the object from its class name, and the unique_ptr owns it.
    std::unique_ptr<QObject> fields(DllGetClassObject("clsFields"));
    ASSERT_TRUE(fields);
    QMetaObject::invokeMethod(fields.get(), "InitCount", Q_ARG(short, 2));
    QString name;
    // Each call overwrites name, so after the loop it holds the result for index 1.
    for (int i = 0; i < 2; ++i)
        QMetaObject::invokeMethod(fields.get(), "FieldName", Q_RETURN_ARG(QString, name), Q_ARG(QString, "Col"), Q_ARG(int, i));
    EXPECT_EQ(name, "Col(1)");
}

} // namespace
