#include "TextIds.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QVector>

namespace KivUtils {

namespace {

struct Filled
{
    QRegularExpression pattern; // the text with each place holder standing for any run
    QString id;
};

struct Noted
{
    QMutex mutex;
    QHash<QString, QString> ids; // text as the translator gave it -> id
    QVector<Filled> filled;      // the texts that hold place holders
};

Noted &noted()
{
    static Noted all;
    return all;
}

const QRegularExpression &placeHolder()
{
    static const QRegularExpression holder(QStringLiteral("%(?:[1-9][0-9]?|n|L[1-9])"));
    return holder;
}

QRegularExpression patternOf(const QString &text)
{
    QString pattern = QStringLiteral("^");
    int from = 0;
    auto holders = placeHolder().globalMatch(text);
    while (holders.hasNext()) {
        const QRegularExpressionMatch holder = holders.next();
        pattern += QRegularExpression::escape(text.mid(from, holder.capturedStart() - from)) + QStringLiteral(".*");
        from = holder.capturedEnd();
    }
    pattern += QRegularExpression::escape(text.mid(from)) + QStringLiteral("$");
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

void noteTextId(const char *id, const QString &text)
{
    const QString name = QString::fromLatin1(id);
    if (text.isEmpty() || text == name)
        return;
    Noted &all = noted();
    QMutexLocker locker(&all.mutex);
    const auto known = all.ids.constFind(text);
    if (known != all.ids.constEnd() && *known == name)
        return;
    all.ids.insert(text, name);
    if (text.contains(placeHolder()))
        all.filled.append({patternOf(text), name});
}

QString textIdOf(const QString &text)
{
    static const QRegularExpression leadingId(QStringLiteral("^ID_[A-Za-z0-9_]+"));
    const QRegularExpressionMatch own = leadingId.match(text);
    if (own.hasMatch())
        return own.captured(0);
    Noted &all = noted();
    QMutexLocker locker(&all.mutex);
    const auto known = all.ids.constFind(text);
    if (known != all.ids.constEnd())
        return *known;
    for (const Filled &filled : qAsConst(all.filled)) {
        if (filled.pattern.match(text).hasMatch())
            return filled.id;
    }
    return QString();
}

} // namespace KivUtils
