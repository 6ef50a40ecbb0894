/*
 * Turns style names into Qt style sheet rules and puts them on widgets. applyCurrentStyle() looks
 * the name up in a fixed table, wraps the declarations in a property selector and stores both name
 * and finished rule on the widget, so that the next call can take the old rule out. What a widget
 * wears is therefore kept in its own properties, not in the singleton. The font, painting and
 * plug-in sheet helpers work without the table.
 */
#include "GlobalStyle.h"

#include <KivCommonEngine/StandIn.h>

#include <QHash>
#include <QPainter>
#include <QVariant>
#include <QWidget>
#include <QtDebug>

namespace {

// Used both as the property's name and inside the selector; the two must agree or no rule matches.
const char StyleProperty[] = "kivStyle";

// The declarations of each named style of the light theme.
const QHash<QString, QString> &styles()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("QWidget_Input"),
         QStringLiteral("background: #FFFFFF; border: 1px solid #DCDFE6; border-radius: 4px;")},
        {QStringLiteral("QWidget_MainColorBorder_nembrix"),
         QStringLiteral("background: #FFFFFF; border: 1px solid #009265; border-radius: 4px;")},
        {QStringLiteral("QLineEdit_LoginInput"),
         QStringLiteral("background: transparent; border: none; color: #1D1E22;")},
        {QStringLiteral("QWidget_TransBgAndNoneBorder"), QStringLiteral("background: transparent; border: none;")},
        {QStringLiteral("QWidget_NormalWhiteBg"), QStringLiteral("background-color: #FFFFFF;")},
        {QStringLiteral("QScrollArea_TransBgAndNoneBorder"), QStringLiteral("background: transparent; border: none;")},
        // The items of a notice's attachment list.
        {QStringLiteral("QWidget_NormalWhiteBg_NoneBorder2"), QStringLiteral("background-color: #FFFFFF; border: none;")},
    };
    return table;
}

} // namespace

GlobalStyle::GlobalStyle(QObject *parent)
    : QObject(parent)
{
    // It keeps no state of its own: nothing to empty between tests.
    StandIn::adopt(this, [] {});
}

GlobalStyle *GlobalStyle::getInstance()
{
    static GlobalStyle *instance = new GlobalStyle;
    return instance;
}

bool GlobalStyle::hasStyle(const QString &styleName)
{
    return styles().contains(styleName);
}

void GlobalStyle::applyCurrentStyle(QWidget *widget, const QString &styleName, bool keepOwnSheet)
{
    if (!widget)
        return;
    // Looked up before anything is touched, so an unknown name leaves the widget's sheet and
    // properties as they were.
    const auto found = styles().constFind(styleName);
    if (found == styles().constEnd()) {
        qWarning() << "no host style of that name, length" << styleName.size();
        return;
    }
    QString own = widget->styleSheet();
    // The rule of the style given before goes: a widget wears one host style at a time.
    const QString previousRule = widget->property("kivStyleRule").toString();
    // Cut out by its exact text, so giving a style twice with keepOwnSheet leaves one copy of the
    // rule, not two.
    if (!previousRule.isEmpty())
        own.remove(previousRule);
    // For "QWidget_NormalWhiteBg" this gives *[kivStyle="QWidget_NormalWhiteBg"]{background-color:
    // #FFFFFF;}.
    const QString rule =
        QStringLiteral("*[%1=\"%2\"]{%3}").arg(QLatin1String(StyleProperty), styleName, found.value());
    // A plain widget paints a style's box (its border too) only when told to.
    widget->setAttribute(Qt::WA_StyledBackground, true);
    // The name is set before the sheet: Qt evaluates property selectors when the sheet is applied,
    // and a later property change alone would not restyle the widget.
    widget->setProperty(StyleProperty, styleName);
    widget->setProperty("kivStyleRule", rule);
    widget->setStyleSheet(keepOwnSheet ? own + rule : rule);
}

void GlobalStyle::applyCurrentFontSize(QWidget *widget, int pixelSize, QFont::Weight weight)
{
    if (!widget || pixelSize <= 0)
        return;
    // Starts from the widget's current font, so its family and other traits stay.
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    widget->setFont(font);
}

QString GlobalStyle::currentStyle(const QWidget *widget)
{
    return widget ? widget->property(StyleProperty).toString() : QString();
}

void GlobalStyle::applyWidgetPainter(QPainter *painter, QWidget *widget)
{
    if (!painter || !widget)
        return;
    // Saved and restored, so the caller gets its pen, brush and hints back unchanged.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0xFF, 0xFF, 0xFF));
    // The rectangle is in the widget's own coordinates, so the painter must use them too. The
    // radius of 4 matches the border-radius of the bordered styles in the table.
    painter->drawRoundedRect(widget->rect(), 4, 4);
    painter->restore();
}

QString GlobalStyle::imStyleSheet()
{
    // Each rule needs both the widget class and the object name: a QLabel named "IM_Normal" gets
    // nothing. State rules change only what they name, so a focused "IM_Normal" field gets another
    // border but keeps its padding and radius.
    return QStringLiteral(
        "QLineEdit#IM_Normal{background: #FFFFFF; border: 1px solid #DCDFE6; border-radius: 4px; padding: 0 12px;}"
        "QLineEdit#IM_Normal:focus{border: 1px solid #009265;}"
        "QComboBox#IM_RightArrow{background: #FFFFFF; border: none;}"
        "QComboBox#IM_RightArrow::drop-down{width: 0px; border: none;}"
        "QLabel#IM_SpliteLine{background: #E8EAED;}"
        "QPushButton#IM_GreenBgWhiteText_Button{background: #009265; border: none; border-radius: 4px; color: "
        "#FFFFFF;}"
        "QPushButton#IM_GreenBgWhiteText_Button:hover{background: #0C8962;}"
        "QPushButton#IM_GreenBgWhiteText_Button:disabled{background: #D3D3D3;}"
        "QPushButton#IM_WhiteBgBlackText_Button{background: #FFFFFF; border: 1px solid #DCDFE6; border-radius: 4px; "
        "color: #1C1F25;}"
        "QPushButton#IM_WhiteBgBlackText_Button:hover{border: 1px solid #009265; color: #009265;}");
}
