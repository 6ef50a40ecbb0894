#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// Counts every signal an object's own class declares (its Qt bases' signals not included), by
// name.
class SignalLog
{
public:
    // From the first signal of `from` on (by default every class above QObject).
    explicit SignalLog(QObject *object, const QMetaObject &from = QObject::staticMetaObject)
    {
        const QMetaObject *meta = object->metaObject();
        for (int i = from.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // A signal with a default argument has a clone of the same name: one spy hears both.
            if (method.methodType() != QMetaMethod::Signal || (method.attributes() & QMetaMethod::Cloned))
                continue;
            m_spies.emplace_back(QString::fromLatin1(method.name()),
                                 std::make_unique<QSignalSpy>(object, "2" + method.methodSignature()));
        }
    }

    // "name" per signal that fired, "name x2" when twice, sorted and joined by ", ".
    QString fired() const
    {
        QStringList names;
        for (const auto &entry : m_spies) {
            const int count = entry.second->count();
            if (count == 1)
                names << entry.first;
            else if (count > 1)
                names << QStringLiteral("%1 x%2").arg(entry.first).arg(count);
        }
        names.sort();
        return names.join(QStringLiteral(", "));
    }

    QSignalSpy *spy(const QString &name) const
    {
        for (const auto &entry : m_spies) {
            if (entry.first == name)
                return entry.second.get();
        }
        return nullptr;
    }

    void clear()
    {
        for (const auto &entry : m_spies)
            entry.second->clear();
    }

private:
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};
