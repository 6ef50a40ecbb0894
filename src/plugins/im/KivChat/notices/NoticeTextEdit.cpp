/*
 * Turns a notice's plain text into a document with links and reacts to clicks, or serves as an
 * editor, as the edit flag decides. setNoticeText() builds the document from HTML, fixes the line
 * heights and then records the character range and address of each anchor in m_links. Mouse moves
 * and clicks turn a point into a document position, look it up in that list and change the pointer
 * or open the address. Once a limit is set, each change of the text passes through
 * onTextChanged(), which cuts the excess.
 */
#include "notices/NoticeTextEdit.h"

#include "common/MessageLinks.h"

#include <KivCommon/ImSignalObject.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivMenuEx.h>

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>
#include <QtDebug>

namespace {

constexpr int LineHeight = 28;

const QString DocumentStyle = QStringLiteral(
    "a{color:#009265;text-decoration:underline} p{color:#1D1E22;font-size: 15px;white-space:pre-wrap;}");
const QString Page = QStringLiteral("<!DOCTYPE html><html><head><meta chatset=\"UTF-8\"><style>body{margin:10px 35px "
                                    "10px 40px;}</style></head><body>%1</body></html>");

} // namespace

NoticeTextEdit::NoticeTextEdit(bool editMode, QWidget *parent)
    : QTextEdit(parent)
    , m_editMode(editMode)
    , m_document(document())
    , m_cursor(m_document)
{
    m_document->setDocumentMargin(0);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    m_document->setDefaultTextOption(option);
    QFont font = m_document->defaultFont();
    font.setPixelSize(15);
    m_document->setDefaultFont(font);
    // A default style sheet affects only HTML inserted after it is set, so it has to be in place
    // before buildDocument() runs.
    m_document->setDefaultStyleSheet(DocumentStyle);

    // Needed for hovering: without tracking, move events come only while a button is held, and
    // mouseMoveEvent() ignores those.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!m_editMode) {
        verticalScrollBar()->hide();
        setFrameStyle(QFrame::NoFrame);
    }
    setReadOnly(!m_editMode);
    setAlignment(Qt::AlignLeft);
    connect(this, &QTextEdit::textChanged, this, &NoticeTextEdit::onTextChanged);
}

void NoticeTextEdit::setMaxLength(int length)
{
    m_maxLength = length;
}

void NoticeTextEdit::setNoticeText(const QString &text)
{
    m_noticeText = text;
    // The order matters: link positions are counted in the finished document.
    buildDocument();
    collectLinks();
}

bool NoticeTextEdit::linkAt(int position, QString *href) const
{
    for (const NoticeLink &link : m_links) {
        // The end is exclusive: a link from 5 to 9 answers for positions 5 to 8. The -1 of a point
        // off the text matches no link, as starts are never negative.
        if (link.start <= position && position < link.end) {
            if (href)
                *href = link.href;
            return true;
        }
    }
    return false;
}

void NoticeTextEdit::unescapeHtml(QString &text)
{
    KivChat::decodeUrl(text);
}

// The notice goes into the page as an argument of arg(), which does not scan inserted text again,
// so a "%1" typed by a teacher stays as it is.
void NoticeTextEdit::buildDocument()
{
    m_document->clear();
    m_cursor = QTextCursor(m_document);
    m_cursor.beginEditBlock();
    // Escaped before the links are made, so what another teacher typed shows as typed.
    const QString html = Page.arg(QStringLiteral("<p>%1</p>").arg(KivChat::linkedHtml(m_noticeText)));
    m_cursor.insertHtml(html);
    m_cursor.movePosition(QTextCursor::Start);
    m_cursor.endEditBlock();
    applyLineHeight();
}

void NoticeTextEdit::applyLineHeight()
{
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        // setBlockFormat() replaces the whole format, so the height is set on a copy of the
        // block's own one to keep its other properties.
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(LineHeight, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(format);
        setTextCursor(cursor);
    }
}

void NoticeTextEdit::collectLinks()
{
    m_links.clear();
    collectLinks(m_document->rootFrame());
}

void NoticeTextEdit::collectLinks(QTextFrame *frame)
{
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        // The iterator stands either on a child frame or on a block, so a frame is descended into
        // and the block part skipped.
        if (QTextFrame *child = it.currentFrame()) {
            collectLinks(child);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        if (!block.isValid())
            continue;
        for (QTextBlock::iterator part = block.begin(); !part.atEnd(); ++part) {
            // A fragment is a run of one character format, so a link whose formatting changes
            // midway gives several entries with the same address.
            const QTextFragment fragment = part.fragment();
            if (fragment.isValid() && fragment.charFormat().isAnchor())
                m_links.append({fragment.position(), fragment.position() + fragment.length(),
                                fragment.charFormat().anchorHref()});
        }
    }
}

int NoticeTextEdit::positionAt(const QPoint &point) const
{
    return m_document->documentLayout()->hitTest(point, Qt::ExactHit);
}

void NoticeTextEdit::openLink(const QString &href)
{
    QString address = href;
    // Addresses in the document are escaped; the checks below need the plain characters. The first
    // check that finds something decides, in the order class, course, contact, shared page, and
    // the rest goes to the signed page.
    unescapeHtml(address);
    const QUrl url = QUrl::fromUserInput(address);
    const QString sn = KivUtils::getSnFromUrl(url);
    const QString courseId = KivUtils::getCourseIDFromUrl(url);
    const QString userKey = KivUtils::getUserSecretKeyFromText(address);
    auto *bus = ImSignalObject::instance();
    if (!sn.isEmpty()) {
        qInfo() << "clipboard has class sn:" << sn;
        emit bus->menuSearchOpenClass(sn, false);
    } else if (!courseId.isEmpty()) {
        qInfo() << "clipboard has cid:" << courseId;
        emit bus->menuSearchOpenCourse(courseId);
    } else if (!userKey.isEmpty()) {
        qInfo() << "clipboard has userSecretKey:";
        emit bus->menuAddContacts(QString(), QString());
        emit bus->menuSearchUserBySecretKey(userKey);
    } else if (KivChat::isServiceSharedPage(address)) {
        // Only the service's own pages open directly; an address that merely names them does not.
        QDesktopServices::openUrl(url);
    } else {
        QDesktopServices::openUrl(QUrl(KivChat::signedLinkPage(url.toString()), QUrl::TolerantMode));
    }
}

void NoticeTextEdit::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
}

void NoticeTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QString href;
    if (linkAt(positionAt(event->pos()), &href))
        openLink(href);
}

void NoticeTextEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTextEdit::mouseDoubleClickEvent(event);
}

void NoticeTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    // While a button is held, as when text is being selected, the pointer keeps its shape.
    if (event->buttons() != Qt::NoButton)
        return;
    const bool onLink = linkAt(positionAt(event->pos()), nullptr);
    viewport()->setCursor(onLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void NoticeTextEdit::wheelEvent(QWheelEvent *event)
{
    // The view never scrolls: its parent does.
    event->ignore();
}

void NoticeTextEdit::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    emit focusInSignal();
}

void NoticeTextEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    emit focusOutSignal();
}

void NoticeTextEdit::enterEvent(QEvent *event)
{
    QTextEdit::enterEvent(event);
    if (!m_editMode)
        verticalScrollBar()->show();
}

void NoticeTextEdit::leaveEvent(QEvent *event)
{
    QTextEdit::leaveEvent(event);
    if (!m_editMode)
        verticalScrollBar()->hide();
}

void NoticeTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The caller owns the standard menu, and the kept actions belong to it, so it has to live
    // until exec() returns. Actions are picked by object name, which does not change with the
    // language.
    QScopedPointer<QMenu> standard(createStandardContextMenu());
    if (!standard)
        return;
    QList<QAction *> kept;
    for (QAction *action : standard->actions()) {
        const QString name = action->objectName();
        if ((name == QLatin1String("edit-copy") || name == QLatin1String("edit-paste")) && action->isEnabled()) {
            action->setText(name == QLatin1String("edit-copy") ? tr("ID_Copy") : tr("ID_Paste"));
            kept.append(action);
        } else {
            standard->removeAction(action);
        }
    }
    if (kept.isEmpty())
        return;
    KivMenuEx menu(false);
    menu.addActions(kept);
    menu.exec(event->globalPos());
}

void NoticeTextEdit::onTextChanged()
{
    if (m_maxLength < 0)
        return;
    QTextCursor cursor = textCursor();
    const int position = cursor.anchor();
    cursor.movePosition(QTextCursor::End);
    const int length = cursor.anchor();
    // Example with a limit of 10: 12 positions and the cursor at 7 give an excess of 2, so 5 to 7
    // is removed; with the cursor at 1 there is too little before it, so 10 to 12 goes.
    const int excess = length - m_maxLength;
    if (excess <= 0)
        return;
    // What was just entered before the cursor goes; a text the program set (the cursor at its
    // start) loses its end instead, never what lies before the start.
    const int cutEnd = position >= excess ? position : length;
    int cutStart = cutEnd - excess;
    // Half a surrogate pair would be left before the cut: it goes too.
    if (cutStart > 0 && m_document->characterAt(cutStart - 1).isHighSurrogate()
        && m_document->characterAt(cutStart).isLowSurrogate())
        --cutStart;
    cursor.setPosition(cutStart);
    cursor.setPosition(cutEnd, QTextCursor::KeepAnchor);
    // This emits textChanged again and re-enters the method; by then the length is within the
    // limit, so the second pass returns early.
    cursor.removeSelectedText();
}
