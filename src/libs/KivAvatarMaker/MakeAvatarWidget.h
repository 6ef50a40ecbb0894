#pragma once

#include "kivavatarmaker_export.h"

#include <QPixmap>
#include <QUrl>
#include <QWidget>

class QLabel;

// The host's picture maker (avatars, covers): the user picks a picture, crops it and confirms
// (clickBtnOk) or leaves (clickBtnCancel). A picture may come from the service's gallery, with
// its address, or be the user's own, without one.
class KIVAVATARMAKER_EXPORT MakeAvatarWidget : public QWidget
{
    Q_OBJECT
public:
    // avatarType: what the picture is for (3: a cover); the maker only keeps it.
    explicit MakeAvatarWidget(QWidget *parent = nullptr, int avatarType = 0);

    int avatarType() const { return m_avatarType; }
    // The picture the maker starts from.
    void setCover(const QPixmap &cover);
    QPixmap cover() const { return m_cover; }
    // The chosen picture, and its address when it is one of the service's: true then.
    bool getPixmapAndUrl(QPixmap &pixmap, QUrl &url) const;
    QPixmap getPixmap() const { return m_chosen; }

    // ---- What the user does (tests, demo) ----
    // A picture of the user's own (no address) or of the gallery (with one).
    void choosePicture(const QPixmap &pixmap, const QUrl &galleryUrl = QUrl());
    void clickOk();
    void clickCancel();

signals:
    void clickBtnOk();
    void clickBtnCancel();

private:
    int m_avatarType = 0;
    QPixmap m_cover;
    QPixmap m_chosen;
    QUrl m_url;
    QLabel *m_preview = nullptr;
};
