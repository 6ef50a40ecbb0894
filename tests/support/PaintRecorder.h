#pragma once

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// A paint device that keeps what is painted on it, for tests of painting code: every text run
// with its font, pen colour and place, every shape filled with a brush, every picture drawn.
// Places are in the device's coordinates (the painter's transform applied); clipping is not
// applied, so what a clip would hide is still listed.
class PaintRecorder : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QRectF rect; // the run's box: from its ascent to its descent
        QFont font;
        QColor pen;
    };
    struct Fill
    {
        QRectF rect; // the shape's bounding box
        QColor colour;
    };
    struct Picture
    {
        QRectF rect;
        QSize size; // of the picture itself
    };

    explicit PaintRecorder(const QSize &size = QSize(400, 800));
    ~PaintRecorder() override;

    QPaintEngine *paintEngine() const override;

    const QVector<Text> &texts() const;
    const QVector<Fill> &fills() const;
    const QVector<Picture> &pictures() const;
    // The texts in the order they were drawn.
    QStringList textStrings() const;
    // The texts drawn at a pixel size, in the order they were drawn.
    QStringList textsAtSize(int pixelSize) const;
    // The texts whose box lies inside the area.
    QVector<Text> textsIn(const QRectF &area) const;
    // The first text that reads so; a default Text when there is none.
    Text find(const QString &text) const;
    void clear();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};
