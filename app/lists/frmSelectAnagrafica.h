#pragma once
// Search window of the account list; its filter goes to gWhereAnagrafica.
#include "lists/SearchWindow.h"

class frmSelectAnagrafica : public SearchWindow {
    Q_OBJECT
public:
    explicit frmSelectAnagrafica(QWidget* parent = nullptr);

protected:
    QString buildFragment(const QString& joiner) const override;
    void storeFragment(const QString& fragment) override;
};
