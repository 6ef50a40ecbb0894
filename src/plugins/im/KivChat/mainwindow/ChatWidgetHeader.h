#pragma once

#include "kivchat_export.h"

#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

// The title bar of a conversation page: the conversation's name as a flat button elided to
// 380 pixels, and beside it the temporary-session label, the official-account tag and the
// mute icon, each hidden until asked for. Tall (60) or short (42).
class KIVCHAT_EXPORT ChatWidgetHeader : public QWidget
{
    Q_OBJECT
public:
    enum HeaderMode : int {
        Tall = 0,
        Short = 1
    };

    explicit ChatWidgetHeader(QWidget *parent = nullptr);

    void setHeaderMode(int mode);
    void setTemporarySessionVisible(bool visible);
    void setOfficialTagVisible(bool visible);
    void setMuteIconVisible(bool visible);

    // The name as shown (ampersands doubled for the button) and its tool tip.
    QString title() const;
    QString titleToolTip() const;

    // Lays a conversation page out: the header, a one-pixel line under it, the body.
    static void stackOver(QWidget *page, ChatWidgetHeader *header, QWidget *body);

public slots:
    void setTitle(QString title);
    void setTitleToolTip(QString toolTip);

signals:
    void clickTitle();

private:
    QPushButton *m_titleButton = nullptr;
    QPushButton *m_muteButton = nullptr;
    QLabel *m_temporaryLabel = nullptr;
    QLabel *m_tagLabel = nullptr;
};
