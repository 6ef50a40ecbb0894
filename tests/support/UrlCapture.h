#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Catches the links the plug-in opens through QDesktopServices::openUrl while it lives, so that
// tests can check them and nothing starts a browser.
class UrlCapture : public QObject
{
    Q_OBJECT
public:
    explicit UrlCapture(const QStringList &schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                                      QStringLiteral("file")});
    ~UrlCapture() override;

    QList<QUrl> opened() const { return m_opened; }

public slots:
    void open(const QUrl &url);

private:
    QStringList m_schemes;
    QList<QUrl> m_opened;
};
