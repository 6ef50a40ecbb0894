/*
 * Paints nothing: QPainter passes its state changes and shapes to the engine, which keeps the
 * current pen, brush and transform and appends an entry for each text, filled shape or picture.
 * Entries are mapped to device coordinates as they arrive, so later transform changes don't move
 * them. The device owns the engine, and its accessors read or filter the engine's lists. Those
 * lists grow over successive painters until clear(), while begin() resets only the state.
 */
#include "PaintRecorder.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QTransform>

class PaintRecorder::Engine : public QPaintEngine
{
public:
    // Claiming all features makes QPainter pass shapes on untransformed, with the transform in the
    // state, instead of emulating what an engine lacks.
    Engine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override
    {
        m_transform = QTransform();
        m_pen = QPen();
        m_brush = QBrush();
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only the parts flagged dirty are copied; the others keep their values from earlier calls.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
    }

    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        // The painter gives the baseline, so the box starts an ascent above it: y 50, ascent 12
        // and descent 3 give a box from y 38, 15 high.
        const QRectF box(p.x(), p.y() - textItem.ascent(), textItem.width(), textItem.ascent() + textItem.descent());
        texts.append({textItem.text(), m_transform.mapRect(box), textItem.font(), m_pen.color()});
    }
    void drawPath(const QPainterPath &path) override { addFill(path.boundingRect()); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        Q_UNUSED(mode)
        addFill(QPolygonF(QVector<QPointF>(points, points + count)).boundingRect());
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            addFill(rects[i]);
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            addFill(QRectF(rects[i]));
    }
    void drawEllipse(const QRectF &rect) override { addFill(rect); }
    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &) override
    {
        pictures.append({m_transform.mapRect(r), pixmap.size()});
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        pictures.append({m_transform.mapRect(r), image.size()});
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &) override
    {
        pictures.append({m_transform.mapRect(r), pixmap.size()});
    }

    QVector<Text> texts;
    QVector<Fill> fills;
    QVector<PaintRecorder::Picture> pictures;

private:
    // Every filled shape ends here. One drawn with a pen alone has no brush and is not listed.
    // Under a rotation mapRect() gives the upright rectangle around the turned shape.
    void addFill(const QRectF &rect)
    {
        if (m_brush.style() != Qt::NoBrush)
            fills.append({m_transform.mapRect(rect), m_brush.color()});
    }

    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
};

PaintRecorder::PaintRecorder(const QSize &size)
    : m_size(size)
    , m_engine(new Engine)
{
}

PaintRecorder::~PaintRecorder() = default;

QPaintEngine *PaintRecorder::paintEngine() const
{
    return m_engine.get();
}

const QVector<PaintRecorder::Text> &PaintRecorder::texts() const
{
    return m_engine->texts;
}

const QVector<PaintRecorder::Fill> &PaintRecorder::fills() const
{
    return m_engine->fills;
}

const QVector<PaintRecorder::Picture> &PaintRecorder::pictures() const
{
    return m_engine->pictures;
}

QStringList PaintRecorder::textStrings() const
{
    QStringList strings;
    for (const Text &text : m_engine->texts)
        strings << text.text;
    return strings;
}

QStringList PaintRecorder::textsAtSize(int pixelSize) const
{
    QStringList strings;
    for (const Text &text : m_engine->texts) {
        if (text.font.pixelSize() == pixelSize)
            strings << text.text;
    }
    return strings;
}

QVector<PaintRecorder::Text> PaintRecorder::textsIn(const QRectF &area) const
{
    QVector<Text> inside;
    for (const Text &text : m_engine->texts) {
        // A text that sticks out of the area even partly is left out.
        if (area.contains(text.rect))
            inside << text;
    }
    return inside;
}

PaintRecorder::Text PaintRecorder::find(const QString &text) const
{
    for (const Text &drawn : m_engine->texts) {
        if (drawn.text == text)
            return drawn;
    }
    return Text();
}

void PaintRecorder::clear()
{
    m_engine->texts.clear();
    m_engine->fills.clear();
    m_engine->pictures.clear();
}

int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Millimetres follow from the 96 dpi reported below: 400 pixels give 400 * 25.4 / 96 =
        // 105.8, rounded to 106.
        return qRound(m_size.width() * 25.4 / 96);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / 96);
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    // Qt expects this ratio as a scaled integer, so the ratio 1 is reported as the scale itself.
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}
