#pragma once

#include "kivchat_export.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

class QPushButton;
class QWidget;

// Finishes a public class created for the composer's conversation: the students are added to
// the class, then the meeting message that invites them is posted. Each creation's reply gets
// its own request, and its own message and uid list (the students, then the user), whatever
// else is answered meanwhile.
class KIVCHAT_EXPORT ChatPublicClass : public QObject
{
    Q_OBJECT
public:
    ChatPublicClass(QWidget *composer, QPushButton *button);

    // The students of the next classes (none unless the host gives them).
    void setStudents(const std::vector<quint64> &uids) { m_publicClassStudents = uids; }

public slots:
    // The reply that reports the created class (extra: the conversation).
    void onCreatePublicClassFinished(QByteArray replyJsonData, QVariant extra, int networkError, int errorNo,
                                     QString errorJsonString);

private:
    void onAddClassStudentFinished(const QByteArray &message, const std::vector<quint64> &uids, QVariant extra,
                                   int networkError, int errorNo, QString errorJsonString);

    QWidget *m_composer = nullptr;
    QPushButton *m_button = nullptr;
    std::vector<quint64> m_publicClassStudents;
};
