/*
 * Keeps the given params, lists the names in them on the label if there is one, and passes an OK
 * on as clickBtnOk.
 */
#include "CloudFileSelectBaseWidget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

CloudFileSelectBaseWidget::CloudFileSelectBaseWidget(QWidget *parent)
    : QWidget(parent)
{
}

void CloudFileSelectBaseWidget::choose(const QString &params)
{
    m_params = params;
    if (!m_choiceLabel)
        return;
    // The page lists the names it was told of.
    QStringList names;
    // Text that is no JSON array yields no names and empties the label.
    for (const QJsonValue &entry : QJsonDocument::fromJson(params.toUtf8()).array())
        names << entry.toObject().value(QStringLiteral("name")).toString();
    m_choiceLabel->setText(names.join(QLatin1Char('\n')));
}

void CloudFileSelectBaseWidget::clickOk()
{
    emit clickBtnOk();
}
