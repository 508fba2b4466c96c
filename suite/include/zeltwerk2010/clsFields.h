#pragma once

#include <zeltwerk2010/Export.h>

#include <QObject>
#include <QString>

#include <memory>

// Makes a list of names unique by numbering repeats: "ID", "Name", "ID", "ID"
// become "ID", "Name", "ID(1)", "ID(2)".
class ZW_EXPORT clsFields : public QObject {
    Q_OBJECT

public:
    explicit clsFields(QObject* parent = nullptr);
    ~clsFields() override;

    // Room for the names 0 to I, all cleared.
    Q_INVOKABLE void InitCount(short I);
    // The name to use at position I (stored there); s unchanged outside the room made by InitCount.
    Q_INVOKABLE QString FieldName(const QString& s, int I);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
