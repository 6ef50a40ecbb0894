#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Keeps every Qt log record written while it lives, with its source location, so a test can
// check what was logged. Captures nest; destroy them in reverse order of creation.
class LogCapture
{
public:
    struct Record
    {
        QtMsgType type = QtDebugMsg;
        QString message;
        QString file;
        int line = 0;
        QString function;
        QString category;
    };

    // With chainToPrevious, records also reach the handler that was installed before (the test
    // runner prints them and QTest::ignoreMessage keeps working).
    explicit LogCapture(bool chainToPrevious = true);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Record> records() const;
    QList<Record> records(QtMsgType type) const;
    // Records whose message contains text.
    QList<Record> containing(const QString &text) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    void deliver(QtMsgType type, const QMessageLogContext &context, const QString &message);

    LogCapture *m_outer = nullptr;
    QtMessageHandler m_previous = nullptr;
    bool m_chain = true;
    QList<Record> m_records;
};
