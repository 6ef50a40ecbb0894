#pragma once

#include "kivcommon_export.h"

#include <QObject>
#include <QString>

// The fraud warning that the service hands down in Chinese, shown under flagged messages.
class KIVCOMMON_EXPORT FraudComplaintTextManager : public QObject
{
    Q_OBJECT
public:
    static FraudComplaintTextManager *instance();

    QString getFraudComplaintText() const { return m_text; }

    // Feeding the stand-in: the text the service sent.
    void setFraudComplaintText(const QString &text) { m_text = text; }
    void reset();

private:
    explicit FraudComplaintTextManager(QObject *parent = nullptr);

    QString m_text;
};
