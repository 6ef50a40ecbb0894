#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QObject>
#include <QPointer>
#include <QString>

class GroupChatWidget;
class KivPointHandleWidget;

// The class head image and the homepage tab of a group page: the head-image panel's picture
// and colour from the avatar cache, a teacher's choice of a preset head image saved on the
// service (course field 12), whether the class has the homepage tab at all (the background
// switch "Collabspace", else the class's features, else its school's), the tab's new-feature
// dot and the one-time rights guidance that explains the homepage to teachers, shown once the
// service gives the course's collection. Lives as long as its page.
class KIVCHAT_EXPORT GroupHomepage : public QObject
{
    Q_OBJECT
public:
    // Course field of the class's head image.
    static constexpr int HeadImageField = 12;
    static const QString CollectionIdPath;
    static const QString FeatureKey;

    explicit GroupHomepage(GroupChatWidget *page);

    void updateClusterHeadImage(const KivEngine::ClusterID &id);
    void changeHeadImage();
    void editCourseFinished(int networkError, int errorNo, const QString &errorString);
    void processGrayUpgrade();
    void updateHomepageRedDot();
    void requestCollectionId();
    void showRightsGuidance(bool onlyIfShown);
    void homepageCreated();
    // Takes the rights guidance down, when it exists, for good.
    void closeRightsGuidance();

    // The "Collabspace" value of a features text's "features" object; false when the text is
    // not such an object or has no such value.
    static bool featureSwitch(const QString &json, int *value);

    QWidget *rightsGuidance() const;

private:
    void setHomepageAvailable(bool available);
    void showSchoolFeatures(const KivEngine::ClusterID &id, quint64 schoolId);

    GroupChatWidget *m_page = nullptr;
    QPointer<KivPointHandleWidget> m_guidance;
};
