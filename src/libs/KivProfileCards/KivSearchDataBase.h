#pragma once

#include <QObject>
#include <QString>

namespace KivEngine {

// One hit of a search among people.
struct KivSearchInfoData
{
    quint64 uid = 0;
    QString name;
};

} // namespace KivEngine

// The host's searches among people: a text to look for, and hits found page by page.
template<typename Hit>
class KivSearchDataBase : public QObject
{
public:
    using QObject::QObject;

    // Starts a search for the text, from its first page. With refresh, the searcher reads its
    // people anew first.
    virtual void setSearchUserData(const QString &text, bool refresh) = 0;
};
