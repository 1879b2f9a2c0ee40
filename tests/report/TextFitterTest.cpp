#include "report/PageRenderer.h"

#include <QString>
#include <gtest/gtest.h>

using namespace hacendo::report;

namespace {

// The kept fitter answers as the one-off measure does, for texts met once and met again,
// for a width that changes between calls, and after it has let go of what it kept.
TEST(TextFitter, FitsEveryTextAsTheOneOffMeasureDoes) {
    const QString texts[] = {
        QStringLiteral("Luz"),
        QStringLiteral("Nómina del mes de diciembre"),
        QStringLiteral("Compra semanal en el mercado central de abastos de la ciudad"),
        QString(),
        QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
    };
    TextFitter fitter(QStringLiteral("Arial"), 8, false);
    for (const double width : {5.8, 5.8, 1.0, 6.8}) {
        for (const QString& text : texts)
            EXPECT_EQ(fitter.fit(text, width),
                      FitToWidth(text, QStringLiteral("Arial"), 8, false, width))
                << qPrintable(text) << " in " << width << " cm";
    }
    // More texts than it keeps: it starts over and still answers alike.
    for (int i = 0; i < 5000; ++i)
        fitter.fit(QStringLiteral("Recibo %1").arg(i), 5.8);
    EXPECT_EQ(fitter.fit(texts[2], 5.8),
              FitToWidth(texts[2], QStringLiteral("Arial"), 8, false, 5.8));
    EXPECT_TRUE(fitter.fit(texts[2], 1.0).endsWith(QChar(0x2026)));
}

} // namespace
