#include "FuzzHost.h"

#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "UrlCapture.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivUtils/KivNetworkTask.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

using namespace KivEngine;

namespace FuzzHost {

namespace {

// Every scheme a message or a page could carry a link in (message links are http, https, ftp
// and rtsp ones; expanded short links may be weixin ones); the opener of the platform is also
// kept out of reach by an empty search path (see start).
const QStringList CaughtSchemes = {
    QStringLiteral("http"),   QStringLiteral("https"), QStringLiteral("ftp"),        QStringLiteral("rtsp"),
    QStringLiteral("weixin"), QStringLiteral("file"),  QStringLiteral("mailto"),     QStringLiteral("tel"),
    QStringLiteral("data"),   QStringLiteral("about"), QStringLiteral("javascript"), QStringLiteral("www"),
    QStringLiteral("kiv"),    QStringLiteral("")};

// Made anew for every input; like the application, never destroyed at exit, when Qt is
// already going away.
UrlCapture *catcher = nullptr;

// The process's own home, so that no two fuzz processes (of this tree or another) share files.
void makeOwnHome()
{
    static char home[] = "/tmp/kiv-fuzz-XXXXXX";
    if (!mkdtemp(home)) {
        std::fprintf(stderr, "no home of its own for the fuzz process\n");
        std::abort();
    }
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        unsetenv(name);
    setenv("HOME", home, 1);
    std::atexit([]() {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    });
}

void dropLog(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

void start()
{
    static QApplication *app = nullptr;
    if (app)
        return;
    makeOwnHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing an input does may start a program: no opener, no browser.
    qputenv("PATH", "/nonexistent");
    // The system's own zone, named: without TZ the C library reads the zone file again for every
    // local time converted, which took a tenth of an input where rows show lesson times.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    if (qEnvironmentVariableIsEmpty("KIV_FUZZ_LOG"))
        qInstallMessageHandler(dropLog);
    static int argc = 1;
    static char name[] = "kiv-fuzz";
    static char *argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    resetWorld();
}

namespace {

// The engines emptied, the input's files removed and the catcher gone. An input ends with it
// too, so that what it made is freed before it returns: libFuzzer then sees as many frees as
// allocations and spares the input its second run and the whole-heap leak scan that an input
// holding more than it freed gets (which made the targets several times slower).
// Whether the folder holds anything; it is then removed.
bool removeFolder(const QString &path)
{
    QDir folder(path);
    const bool held = folder.exists() && !folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    folder.removeRecursively();
    KIV_FUZZ_CHECK(!folder.exists());
    return held;
}

void emptyWorld()
{
    // Each input's pictures, stickers and served files are its own: a failure replays from its
    // input alone.
    bool filesMade = removeFolder(ChatEngine::instance()->dataDir());
    EngineFixture::reset();
    filesMade = removeFolder(ChatEngine::instance()->dataDir()) || filesMade;
    AvatarManager::instance()->reset();
    ImSignalObject::instance()->setMultiSelectingState(false);
    delete catcher;
    catcher = nullptr;
    // A picture read from a file is cached under its path, time and size, which the next
    // input's file of that name may well have too: the cache goes with the input's files. The
    // pictures of the resources (style sheets' images, icons, the pickers' pictures) stay,
    // decoded once for the run: nothing an input does changes them, and the plug-in's own
    // entries are keyed by resource, colour or the cache key of their source, which no other
    // picture shares.
    if (filesMade)
        QPixmapCache::clear();
}

} // namespace

void resetWorld()
{
    emptyWorld();
    catcher = new UrlCapture(CaughtSchemes);

    EngineFixture::addUser(Student, QStringLiteral("Amara Diallo"));
    EngineFixture::addUser(Teacher, QStringLiteral("Mr. Okafor"));

    auto *contacts = ContactsEngine::instance();
    contacts->addCluster(ClusterBuilder(Class)
                             .named(QStringLiteral("Class 7B"))
                             .owner(Teacher)
                             .school(77)
                             .settings()
                             .members({Me, Student}, ClusterMemberInfo::Student)
                             .member(Teacher, ClusterMemberInfo::Teacher));
    contacts->addCluster(ClusterBuilder(PeerChat).settings().members({Me, Student}));
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void finishInput()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    emptyWorld();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<QUrl> openedUrls()
{
    return catcher ? catcher->opened() : QList<QUrl>();
}

QModelIndex RowsModel::addRow(bool showName)
{
    beginInsertRows(QModelIndex(), m_showName.size(), m_showName.size());
    m_showName << showName;
    endInsertRows();
    return index(m_showName.size() - 1);
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_showName.size();
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (role == ChatItemModelRole::ShowSenderNameRole && index.isValid() && index.row() < m_showName.size())
        return m_showName.at(index.row());
    return QVariant();
}

bool RowsModel::setData(const QModelIndex &, const QVariant &, int)
{
    return true;
}

void paintAtWidths(const std::function<QSize(const QStyleOptionViewItem &)> &size,
                   const std::function<void(QPainter *, const QStyleOptionViewItem &)> &paint, int only)
{
    struct Pass
    {
        int width;
        qreal ratio;
    };
    static const std::vector<Pass> all = {Pass{1, 1.0},   Pass{240, 1.0},  Pass{330, 1.0},
                                          Pass{600, 1.0}, Pass{1600, 1.0}, Pass{600, 2.0}};
    const std::vector<Pass> passes = only == AllWidths ? all : std::vector<Pass>{all[size_t(only) % all.size()]};
    for (const Pass pass : passes) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, pass.width, 0);
        option.state = QStyle::State_Enabled;
        option.rect.setHeight(qBound(1, size(option).height(), 100000));
        // Painted into one buffer kept for the whole run: a picture this large made anew for
        // every pass was mapped and faulted in page by page, which cost more than the painting.
        static std::vector<uchar> canvas;
        const QSize pixels = QSize(pass.width, qMin(option.rect.height(), 2000)) * pass.ratio;
        const size_t bytes = size_t(pixels.width()) * size_t(pixels.height()) * 4;
        if (canvas.size() < bytes)
            canvas.resize(bytes);
        QImage image(canvas.data(), pixels.width(), pixels.height(), pixels.width() * 4,
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pass.ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        paint(&painter, option);
    }
}

void paintRows(const QAbstractItemDelegate &delegate, const QAbstractItemModel &model, int pass)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        paintAtWidths([&](const QStyleOptionViewItem &option) { return delegate.sizeHint(option, index); },
                      [&](QPainter *painter, const QStyleOptionViewItem &option) { delegate.paint(painter, option, index); },
                      pass);
    }
}

void sizeAndPaint(ChatMessageItem *item, const QModelIndex &index)
{
    QCoreApplication::processEvents();
    paintAtWidths([&](const QStyleOptionViewItem &option) { return item->sizeHint(option, index); },
                  [&](QPainter *painter, const QStyleOptionViewItem &option) { item->paint(painter, option, index); });
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes a turn that no event ends; the answers of other threads wake it at once.
    QTimer tick;
    tick.start(1);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            return true;
    } while (!deadline.hasExpired());
    return done();
}

bool waitForReplies(int timeoutMs)
{
    const bool answered = waitUntil([] { return KivNetworkTask::unsettledCount() == 0; }, timeoutMs);
    settle();
    return answered;
}

void grab(QWidget *widget)
{
    static std::vector<uchar> canvas;
    const qreal ratio = widget->devicePixelRatioF();
    const QSize pixels = widget->size() * ratio;
    if (pixels.isEmpty())
        return;
    const size_t bytes = size_t(pixels.width()) * size_t(pixels.height()) * 4;
    if (canvas.size() < bytes)
        canvas.resize(bytes);
    QImage image(canvas.data(), pixels.width(), pixels.height(), pixels.width() * 4, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(widget->rect()), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

void fail(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace FuzzHost

// libFuzzer's start-up hook, for every target: the world before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzHost::start();
    return 0;
}
