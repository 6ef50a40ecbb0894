#pragma once

#include "kivcommon_export.h"

#include <QString>
#include <QWidget>

class QLabel;

// The base of the host's cloud-disk choosers: the page the user picks entries on, and what it
// reports of the choice (params: a JSON array of the chosen entries, as the page writes it).
class KIVCOMMON_EXPORT CloudFileSelectBaseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CloudFileSelectBaseWidget(QWidget *parent = nullptr);

    QString params() const { return m_params; }

    // ---- What the user does on the page (tests, demo) ----
    // The page reports this choice (its text as the page writes it).
    void choose(const QString &params);
    // The user confirms the choice: clickBtnOk.
    void clickOk();

signals:
    void clickBtnOk();

protected:
    QLabel *m_choiceLabel = nullptr;

private:
    QString m_params;
};
