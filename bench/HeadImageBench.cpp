// The class head-image panel repaints on every pointer move: one paint at 800 px wide with a
// 1920 x 1080 head image, against a quarter of a 60 Hz frame. The scaled image is kept while
// image and size stay, so only the first paint scales.
#include <KivChat/web/ClusterGroupImageViewer.h>
#include <KivCommonEngine/StandIn.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "BenchMain.h"

#include <cstdio>
#include <memory>

namespace {

const std::string PanelPaint = "head-image panel paint";

std::unique_ptr<ClusterGroupImageViewer> g_panel;

void setUp()
{
    StandIn::resetAll();
    KivEngine::CoreEngine::instance()->setMe(1000, QStringLiteral("Me"));
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor(0x2E7D32));
    gradient.setColorAt(1, QColor(0x1A237E));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    g_panel = std::make_unique<ClusterGroupImageViewer>();
    g_panel->resize(800, 111);
    g_panel->setTitle(QStringLiteral("Class 8A"));
    g_panel->setImage(image);
}

void BM_PaintHeadImagePanel(benchmark::State &state)
{
    QImage canvas(g_panel->size(), QImage::Format_ARGB32_Premultiplied);
    const std::vector<double> times = KivBench::timeEach(state, [&canvas]() { g_panel->render(&canvas); });
    KivBench::check(canvas.pixelColor(400, 50) != QColor(Qt::white), "the head image is painted");
    KivBench::record(PanelPaint, times);
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.setUp = setUp;
    program.registerBenchmarks = [] {
        benchmark::RegisterBenchmark("BM_PaintHeadImagePanel", BM_PaintHeadImagePanel)
            ->Iterations(KivBench::iterations(300))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms; a quarter: %.2f ms.\n", FrameMs, FrameMs / 4);
        KivBench::printMean(PanelPaint, FrameMs / 4, "a quarter frame");
        g_panel.reset();
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
