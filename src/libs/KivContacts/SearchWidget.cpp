/*
 * Filters the shared contacts model by the typed text and shows the matches in a tree laid over
 * the refer widget. Each edit of the box runs search, which updates the filter and then shows or
 * hides the tree. The tree exists only after setReferWidget, and an event filter on that widget
 * keeps the tree at its size. Choosing a contact clears the box, which hides the tree through the
 * same path, and then asks the host bus to open the chat.
 */
#include "SearchWidget.h"

#include <KivCommon/ContactsTreeModel.h>
#include <KivCommon/ImSignalObject.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTreeView>

using namespace KivEngine;

SearchWidget::SearchWidget(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_filter(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("searchWidget"));
    setFixedHeight(52);
    m_edit->setObjectName(QStringLiteral("searchLineEdit"));
    m_edit->setPlaceholderText(tr("ID_Contacts_Search"));
    m_edit->setFixedHeight(30);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: #F0F1F3; border: none; border-radius: 4px;"
                                         " padding: 0px 8px; font-size: 12px; color: #232323; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 11, 16, 11);
    layout->addWidget(m_edit);

    m_filter->setSourceModel(ContactsTreeModel::instance());
    // Keeps the parents of a matching contact; otherwise a match below a non-matching group would
    // vanish with it.
    m_filter->setRecursiveFilteringEnabled(true);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    connect(m_edit, &QLineEdit::textChanged, this, &SearchWidget::search);
}

void SearchWidget::setReferWidget(QWidget *widget)
{
    if (m_refer)
        m_refer->removeEventFilter(this);
    delete m_results;
    m_results = nullptr;
    m_refer = widget;
    if (!widget)
        return;
    m_results = new QTreeView(widget);
    m_results->setObjectName(QStringLiteral("searchResultView"));
    m_results->setHeaderHidden(true);
    m_results->setModel(m_filter);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->hide();
    connect(m_results, &QTreeView::activated, this, &SearchWidget::open);
    connect(m_results, &QTreeView::clicked, this, &SearchWidget::open);
    widget->installEventFilter(this);
    // Applies text already in the box to the new tree, which otherwise stays hidden until the next
    // edit.
    search(m_edit->text());
}

bool SearchWidget::isPopup() const
{
    // Asks relative to the refer widget, so the answer stays true while the window itself is
    // hidden.
    return m_results && m_results->isVisibleTo(m_refer);
}

QString SearchWidget::text() const
{
    return m_edit->text();
}

void SearchWidget::clear()
{
    m_edit->clear();
}

bool SearchWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_refer && event->type() == QEvent::Resize)
        placeResults();
    return QWidget::eventFilter(watched, event);
}

void SearchWidget::search(const QString &text)
{
    m_filter->setFilterFixedString(text.trimmed());
    if (!m_results)
        return;
    if (text.trimmed().isEmpty()) {
        m_results->hide();
        return;
    }
    // Done after filtering, so that matches inside collapsed groups can be seen.
    m_results->expandAll();
    placeResults();
    m_results->show();
    m_results->raise();
}

void SearchWidget::placeResults()
{
    // The tree is a child of the refer widget, so rect(), which starts at 0,0, is already in its
    // coordinates.
    if (m_results && m_refer)
        m_results->setGeometry(m_refer->rect());
}

void SearchWidget::open(const QModelIndex &index)
{
    const QVariant id = index.data(ContactsTreeModel::ClusterIdRole);
    // Rows without a cluster id open nothing and leave the search as it is.
    if (!id.isValid())
        return;
    // Clearing changes the filter and may invalidate index, so the id is read before this.
    clear();
    emit ImSignalObject::instance()->chatWith(id.value<ClusterID>(), true, false, false, false);
}
