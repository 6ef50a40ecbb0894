#pragma once

#include "kivchat_export.h"

#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/EmotionPackage.h>

#include <QWidget>

class QGridLayout;

// The page of one sticker package: its stickers in rows of six, scrolled up and down. The
// cells are made the first time the page shows (or is asked to fill), once.
class KIVCHAT_EXPORT EmotionWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Columns = 6;
    static constexpr int ContentWidth = 430;

    explicit EmotionWidget(const PEmotionPackage &package, QWidget *parent = nullptr);

    PEmotionPackage package() const { return m_package; }
    void ensureFilled();
    bool isFilled() const { return m_filled; }
    QWidget *contentWidget() const { return m_content; }

signals:
    void clicked(const PEmotionItem &item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_content = nullptr;
    QGridLayout *m_grid = nullptr;
    PEmotionPackage m_package;
    bool m_filled = false;
};
