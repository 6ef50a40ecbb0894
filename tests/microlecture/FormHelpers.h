#pragma once

// What the micro-lecture form tests share: people the picker lists, and the widgets of a form
// found by object name.
#include "EngineFixture.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include "ClusterBuilder.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace FormHelpers {

// A user the contacts engine knows by name, with a one-to-one conversation, so the contact
// picker lists them.
inline void addContact(quint64 uid, const QString &name)
{
    EngineFixture::addUser(uid, name);
    KivEngine::ContactsEngine::instance()->addCluster(
        ClusterBuilder(KivEngine::ClusterID(uid + 500000, KivEngine::ClusterType::Private))
            .member(EngineFixture::MyUid)
            .member(uid));
}

template <class T = QWidget>
T *child(const QObject *parent, const QString &objectName)
{
    return parent->findChild<T *>(objectName);
}

inline QPushButton *button(const QObject *form, const QString &objectName)
{
    return child<QPushButton>(form, objectName);
}

// The text label of a clickable row ("brifEditWidget", "collaboratorsEditWidget").
inline QLabel *rowLabel(const QObject *form, const QString &rowName)
{
    const QWidget *row = child(form, rowName);
    return row ? row->findChild<QLabel *>(QStringLiteral("descLabel")) : nullptr;
}

inline QString elided(const QLabel *label, const QString &text, int width = 254)
{
    return QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, width);
}

} // namespace FormHelpers
