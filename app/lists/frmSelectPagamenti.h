#pragma once
// Search window of the movement list; its filter goes to gWherePagamenti.
#include "lists/SearchWindow.h"

class frmSelectPagamenti : public SearchWindow {
    Q_OBJECT
public:
    explicit frmSelectPagamenti(QWidget* parent = nullptr);

protected:
    QString refusal() const override;
    QString buildFragment(const QString& joiner) const override;
    void storeFragment(const QString& fragment) override;
    void loadLists() override;
};
