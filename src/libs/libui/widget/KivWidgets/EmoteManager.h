#pragma once

#include "kivwidgets_export.h"

#include <QLocale>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

// The emoji set of the host: short codes such as "[smile]" (one table per language) and the
// pictures under ":/emoji/".
class KIVWIDGETS_EXPORT EmoteManager
{
public:
    // Drawing sizes: Normal in message texts and the composer, Large in the picker, Small in
    // one-line previews (conversation list, quotes, pinned bar).
    enum EmojiSize {
        Normal = 0,
        Large = 1,
        Small = 2
    };

    static EmoteManager *instance();

    static QSize emojiSize(EmojiSize kind);

    // The picture of a code in the locale's table; empty when the code is no emoji.
    QString getPathByShort(const QString &code, const QLocale &locale) const;
    // The code of a picture in the locale's table; empty for an unknown path.
    QString getShortByPath(const QString &path, const QLocale &locale) const;
    // Every code of the locale's table with its picture.
    QMap<QString, QString> getEmotes(const QLocale &locale) const;
    // The pictures in display order.
    QStringList toPaths(const QLocale &locale) const;

private:
    EmoteManager();

    enum Table {
        English = 0,
        SimplifiedChinese = 1,
        TraditionalChinese = 2
    };
    struct Emote
    {
        QString path;
        QString codes[3];
    };

    static Table tableFor(const QLocale &locale);

    QVector<Emote> m_emotes;
    QMap<QString, int> m_byCode[3];
    QMap<QString, int> m_byPath;
};
