#pragma once

#include "kivutils_export.h"

#include <QFont>
#include <QObject>
#include <QString>

class QPainter;
class QWidget;

// The host's look: named styles that follow its theme, and its font sizes. A widget given a
// style keeps the name in its "kivStyle" property, which the style's rules select on, so a
// container's style never reaches its children. GUI thread only.
class KIVUTILS_EXPORT GlobalStyle : public QObject
{
    Q_OBJECT
public:
    static GlobalStyle *getInstance();

    // Gives the widget the named style: with keepOwnSheet its own style sheet stays in front of
    // the style's rules, else the style's rules replace it. An unknown name changes nothing.
    void applyCurrentStyle(QWidget *widget, const QString &styleName, bool keepOwnSheet);
    // The host's font of that pixel size and weight.
    void applyCurrentFontSize(QWidget *widget, int pixelSize, QFont::Weight weight);

    // The name of the style the widget was given last, or an empty text.
    static QString currentStyle(const QWidget *widget);
    static bool hasStyle(const QString &styleName);

    // ---- The plug-ins' own looks ----
    // Paints the host's themed background of a form over the widget's whole rectangle.
    void applyWidgetPainter(QPainter *painter, QWidget *widget);
    // The style sheet of the object names the plug-ins give their parts ("IM_Normal",
    // "IM_RightArrow", "IM_SpliteLine", "IM_GreenBgWhiteText_Button",
    // "IM_WhiteBgBlackText_Button"); a form sets it on itself.
    static QString imStyleSheet();

private:
    explicit GlobalStyle(QObject *parent = nullptr);
};
