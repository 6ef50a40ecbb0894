#pragma once

#include "kivprofilecards_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;

// The host's floating person card: a small frameless window with the user's name at a point
// (below it for PosMode 1), one at a time, gone when the user clicks elsewhere (the stand-in:
// when the next card opens, and at a reset). The stand-in records the cards asked for and the
// forward page each was told.
class KIVPROFILECARDS_EXPORT PersonInfoWidget : public QWidget
{
    Q_OBJECT
public:
    enum PosMode : int {
        AtPoint = 0,
        BelowPoint = 1
    };

    // The card of the user, at the position; the card itself (it deletes itself on close).
    static QWidget *showFloatWidget(quint64 uid, const QPoint &position, int mode, quint64 clusterId, bool fromChat,
                                    bool fromDetach);

    // The page a chat started from the card reports it came from.
    void setEnterChatForwardPage(const QString &page);
    QString enterChatForwardPage() const { return m_forwardPage; }
    quint64 uid() const { return m_uid; }

    static CallRecorder &recorder();

private:
    PersonInfoWidget(quint64 uid, quint64 clusterId);

    quint64 m_uid = 0;
    QString m_forwardPage;
    QLabel *m_name = nullptr;
};
