#pragma once

#include "kivcontacts_export.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QSortFilterProxyModel;
class QTreeView;

// The host's contact search box. While it holds text, the contacts whose names contain it
// show in a result list laid over the refer widget (the area under the box); choosing one
// opens its conversation through the host bus and empties the box.
class KIVCONTACTS_EXPORT SearchWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SearchWidget(QWidget *parent = nullptr);

    // The widget the result list covers; without one the list has no place and stays hidden.
    void setReferWidget(QWidget *widget);
    // The result list is shown.
    bool isPopup() const;
    QString text() const;
    // Empties the box and hides the result list.
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search(const QString &text);
    void placeResults();
    void open(const QModelIndex &index);

    QLineEdit *m_edit = nullptr;
    QSortFilterProxyModel *m_filter = nullptr;
    QTreeView *m_results = nullptr;
    QPointer<QWidget> m_refer;
};
