#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <QString>
#include <QWidget>

class QPushButton;

// The title bar of a conversation page: the conversation's name as a flat button. Its
// temporary-session label, official tag, mute icon and short mode are not built yet.
class KIVCHAT_EXPORT ChatWidgetHeader : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    explicit ChatWidgetHeader(QWidget *parent = nullptr);

    QString title() const;

    // Lays a conversation page out: the header, a one-pixel line under it, the body.
    static void stackOver(QWidget *page, ChatWidgetHeader *header, QWidget *body);

public slots:
    void setTitle(QString title);

signals:
    void clickTitle();

private:
    QPushButton *m_titleButton = nullptr;
};
