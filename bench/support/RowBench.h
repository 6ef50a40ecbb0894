#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QStringListModel>
#include <QStyleOptionViewItem>

#include <KivCommonEngine/ChatMsg.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// What the benchmarks of message rows share: a page of rows of one class over a plain model,
// measured at one width, and a viewport of its first rows painted into an image.
namespace KivBench {

inline QStyleOptionViewItem rowOption(int top, int width, int height)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, top, width, height);
    return option;
}

// The mean of the times, in milliseconds; 0 for none.
inline double meanMs(const std::vector<double> &times)
{
    double sum = 0;
    for (double t : times)
        sum += t;
    return times.empty() ? 0 : sum / double(times.size());
}

inline double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

template<typename Row>
class RowPage
{
public:
    RowPage(int rows, int width)
        : m_width(width)
    {
        QStringList lines;
        for (int i = 0; i < rows; ++i)
            lines << QString();
        m_model.setStringList(lines);
    }

    // One row per message, each measured at the page's width, as the view does.
    void build(const std::vector<KivEngine::ChatMsgPtr> &msgs)
    {
        m_items.clear();
        m_heights.clear();
        for (size_t i = 0; i < msgs.size(); ++i) {
            m_items.push_back(std::make_unique<Row>(msgs[i], &m_model));
            m_heights.push_back(m_items.back()->sizeHint(rowOption(0, m_width, 0), index(i)).height());
        }
    }

    // The first rows painted one under the other into canvas, which must be high enough.
    void paint(QImage &canvas, int rows) const
    {
        QPainter painter(&canvas);
        int top = 0;
        for (int i = 0; i < rows; ++i) {
            const int h = m_heights[size_t(i)];
            m_items[size_t(i)]->paint(&painter, rowOption(top, m_width, h), index(size_t(i)));
            top += h;
        }
    }

    int height(int rows) const
    {
        int h = 0;
        for (int i = 0; i < rows; ++i)
            h += m_heights[size_t(i)];
        return h;
    }

    const std::vector<std::unique_ptr<Row>> &items() const { return m_items; }

private:
    QModelIndex index(size_t row) const { return m_model.index(int(row)); }

    int m_width;
    QStringListModel m_model;
    std::vector<std::unique_ptr<Row>> m_items;
    std::vector<int> m_heights;
};

} // namespace KivBench
