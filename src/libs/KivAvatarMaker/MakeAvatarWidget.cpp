/*
 * Keeps a starting cover, the chosen picture and its address, and previews the latest one set. The
 * buttons only emit signals; the choice stays here to be read back.
 */
#include "MakeAvatarWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MakeAvatarWidget::MakeAvatarWidget(QWidget *parent, int avatarType)
    : QWidget(parent)
    , m_avatarType(avatarType)
{
    m_preview = new QLabel(this);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(320, 180);
    m_preview->setStyleSheet(QStringLiteral("QLabel{background: #F2F3F5;}"));
    auto *ok = new QPushButton(tr("ID_MessageBox_Ok"), this);
    ok->setAccessibleName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(tr("ID_MessageBox_Cancel"), this);
    cancel->setAccessibleName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &MakeAvatarWidget::clickBtnOk);
    connect(cancel, &QPushButton::clicked, this, &MakeAvatarWidget::clickBtnCancel);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 16);
    layout->addWidget(m_preview, 1);
    layout->addLayout(row);
}

void MakeAvatarWidget::setCover(const QPixmap &cover)
{
    m_cover = cover;
    // Until another picture is picked the cover itself is the choice. It has no address, so one
    // left from an earlier choice is dropped.
    m_chosen = cover;
    m_url = QUrl();
    // Only the preview is scaled, to fit 320 by 180: a 640 by 640 picture shows as 180 by 180.
    m_preview->setPixmap(cover.scaled(m_preview->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool MakeAvatarWidget::getPixmapAndUrl(QPixmap &pixmap, QUrl &url) const
{
    // Without an address both arguments are left untouched; getPixmap still gives the picture.
    if (m_url.isEmpty())
        return false;
    pixmap = m_chosen;
    url = m_url;
    return true;
}

void MakeAvatarWidget::choosePicture(const QPixmap &pixmap, const QUrl &galleryUrl)
{
    m_chosen = pixmap;
    m_url = galleryUrl;
    m_preview->setPixmap(pixmap.scaled(m_preview->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void MakeAvatarWidget::clickOk()
{
    emit clickBtnOk();
}

void MakeAvatarWidget::clickCancel()
{
    emit clickBtnCancel();
}
