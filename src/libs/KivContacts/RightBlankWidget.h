#pragma once

#include "kivcontacts_export.h"

#include <QWidget>

// The host's blank right-hand page: what the messages page shows when no conversation is open.
class KIVCONTACTS_EXPORT RightBlankWidget : public QWidget
{
    Q_OBJECT
public:
    enum BlankMode : int {
        MessagesBlank = 0
    };

    explicit RightBlankWidget(QWidget *parent = nullptr, BlankMode mode = MessagesBlank);

    BlankMode mode() const { return m_mode; }

private:
    BlankMode m_mode;
};
