#pragma once

#include <KivChat/microlecture/MicrolectureBaseWidget.h>

#include <QString>
#include <QVariant>
#include <QVariantList>

// A micro-lecture page as the real pages make one: the base with its bridge registered under
// BridgeName, showing a page of the service, so that its script's calls are served.
class MicrolectureTestPage : public MicrolectureBaseWidget
{
public:
    static const QString BridgeName;

    MicrolectureTestPage();

    // What the page's script does: a bridge slot called with these arguments.
    QVariant call(const QString &method, const QVariantList &args);
    // The list texts, as the micro-lecture pages write them from the store's signals.
    void setLists(const QString &uploads, const QString &drafts);

    using MicrolectureBaseWidget::startLoading;
    using MicrolectureBaseWidget::stopLoading;
};
