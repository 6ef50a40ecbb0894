#include "GlobalStyle.h"

#include <KivCommonEngine/StandIn.h>

#include <QWidget>

GlobalStyle *GlobalStyle::getInstance()
{
    static GlobalStyle *style = new GlobalStyle;
    return style;
}

GlobalStyle::GlobalStyle(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { m_applied.clear(); });
}

QString GlobalStyle::styleSheet(const QString &styleName)
{
    static const QHash<QString, QString> sheets = {
        {QStringLiteral("QWidget_NormalWhiteBg"), QStringLiteral("background-color: #FFFFFF;")},
        {QStringLiteral("QScrollArea_TransBgAndNoneBorder"),
         QStringLiteral("QScrollArea{background: transparent; border: none;}")},
    };
    return sheets.value(styleName);
}

void GlobalStyle::applyCurrentStyle(QWidget *widget, const QString &styleName, bool withChildren)
{
    Q_UNUSED(withChildren)
    if (!widget)
        return;
    if (!m_applied.contains(widget))
        connect(widget, &QObject::destroyed, this, [this, widget]() { m_applied.remove(widget); });
    m_applied.insert(widget, styleName);
    const QString sheet = styleSheet(styleName);
    if (!sheet.isEmpty())
        widget->setStyleSheet(sheet);
}

QString GlobalStyle::appliedStyle(const QWidget *widget) const
{
    return m_applied.value(widget);
}
