#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QAbstractListModel>

#include <map>
#include <memory>
#include <vector>

// One group of a notice's students in a class: a row per uid given, sorted by name. A uid that
// is no longer a member keeps its row (no member, no name), after the members. The list is built
// again, in one model reset, when the class changes and whenever a list of students is given.
class KIVCHAT_EXPORT NoticeStudentListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        // The row's KivEngine::ClusterMemberInfoPtr, null for a uid that is no member.
        MemberInfoRole = Qt::UserRole,
        // The row's name as the contacts engine gives it; "" when it has none.
        NicknameRole = 514
    };

    explicit NoticeStudentListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // A class other than the one shown rebuilds the list; the same class changes nothing.
    void setClusterID(const KivEngine::ClusterID &id);
    // Rebuilds the list from these uids, also when they are the ones shown.
    void setStudents(const std::vector<quint64> &uids);

private:
    void init();
    void sortStudents();
    QString nickname(quint64 uid) const;

    KivEngine::ClusterID m_clusterID;
    std::vector<quint64> m_students;
    std::vector<KivEngine::ClusterMemberInfoPtr> m_members;
    std::map<quint64, QString> m_nicknames;
};
