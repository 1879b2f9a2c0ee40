/*
 * Holds a chart's figures as numbered sets of numbered points and draws them with Qt Charts as a
 * pie or as bars and lines. A current set and point act as a cursor for the value, label and
 * legend setters; labels and legends belong to the point alone. Setting draw mode Draw or
 * DrawShares copies the title, font size, values, labels and legends into a snapshot and builds a
 * fresh chart from that snapshot only, so later setter calls show nothing until the next draw.
 * Draw mode Print only emits printRequested; print() then paints the chart already built onto a
 * printer, under an optional heading. Sets and points count from 1 in the setters, and a position
 * outside the counts is ignored.
 */
#include "charts/Graph.h"

#include "data/Regional.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace hacendo::charts {

namespace {

// Round steps for a value axis: 1, 2 or 5 times a power of ten, about six of them across
// the values, zero always among the marks.
struct Scale {
    double low = 0;
    double high = 1;
    double step = 1;
};

// For example, values 0 to 1234: rough is 205.67 and power is 100. The factors give 100 and 200,
// both below rough, then 500, so the step is 500. The axis runs from 0 to ceil(2.468)·500 = 1500,
// with marks 0, 500, 1000 and 1500.
Scale scaleFor(double low, double high) {
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // When every value is 0, rough would be 0 and log10 would give minus infinity; a span of 1
    // keeps the arithmetic finite.
    if (high - low < 1e-9)
        high = low + 1;
    const double rough = (high - low) / 6;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    // Because power ≤ rough < 10·power, the factor 10 always stops the loop, so the step never
    // falls below rough.
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough)
            break;
    }
    Scale s;
    s.step = step;
    // The small epsilon keeps a bound that is already a whole multiple of the step, computed
    // slightly off, from gaining a whole extra step.
    s.low = std::floor(low / step + 1e-9) * step;
    s.high = std::ceil(high / step - 1e-9) * step;
    return s;
}

// An axis mark: whole numbers grouped by thousands, with cents only for steps below one.
QString markText(double value, double step) {
    // Marks built as low + i·step can come out as something like 1e-13 instead of 0; these print
    // as 0 rather than as a signed zero.
    if (std::fabs(value) < step * 1e-6)
        value = 0;
    return step < 1 ? regional::Format(value, u"###,###,##0.00")
                    : regional::Format(value, u"###,###,###,##0");
}

const QColor TextColour(0x20, 0x20, 0x20);

QChart* newChart() {
    auto* chart = new QChart;
    // Without animation, the chart is in its final state as soon as it is set, both on screen and
    // when its scene is rendered for paper.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(6, 6, 6, 6));
    return chart;
}

} // namespace

Graph::Graph(QWidget* parent) : QWidget(parent), m_view(new QChartView(this)), m_chart(newChart()) {
    // The view starts with a chart of its own, which it no longer owns once it is given ours.
    QChart* own = m_view->chart();
    m_view->setChart(m_chart);
    delete own;
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // One set of one point gives the cursor and the setters a valid cell from the start.
    setSetCount(1);
    setPointCount(1);
}

Graph::~Graph() = default;

void Graph::setKind(Kind kind) {
    m_kind = kind;
}

// Looks are stored from index 0 for set 1, the same indexing lookOf uses with its 0-based set.
void Graph::setSetLook(int set, const SetLook& look) {
    if (set < 1)
        return;
    if (size_t(set) > m_looks.size())
        m_looks.resize(size_t(set));
    m_looks[size_t(set - 1)] = look;
}

void Graph::setPointNames(const QStringList& names, const QStringList& longNames) {
    m_pointNames = names;
    m_longPointNames = longNames;
}

void Graph::setAxisTitle(const QString& title) {
    m_axisTitle = title;
}

void Graph::setValueText(std::function<QString(double)> text) {
    m_valueText = std::move(text);
}

void Graph::setSliceColours(const QList<QColor>& colours) {
    m_sliceColours = colours;
}

void Graph::setLabelSuffix(const QString& suffix) {
    m_labelSuffix = suffix;
}

void Graph::setSetCount(int count) {
    count = std::max(count, 1);
    // New sets are filled with zeros, one per current point; shrinking drops the last sets. The
    // cursor is then pulled back inside the range.
    m_values.resize(size_t(count), std::vector<float>(size_t(m_points), 0.0f));
    if (m_set > count)
        m_set = count;
}

void Graph::setPointCount(int count) {
    count = std::max(count, 1);
    m_points = count;
    // Values already present are kept, new points start at 0, and labels and legends are padded
    // and then cut to the same count.
    for (std::vector<float>& set : m_values)
        set.resize(size_t(count), 0.0f);
    while (m_labels.size() < count)
        m_labels.append(QString());
    while (m_legends.size() < count)
        m_legends.append(QString());
    m_labels = m_labels.mid(0, count);
    m_legends = m_legends.mid(0, count);
    if (m_point > count)
        m_point = count;
}

void Graph::setCurrentSet(int set) {
    if (set >= 1 && set <= setCount())
        m_set = set;
}

void Graph::setCurrentPoint(int point) {
    // An out-of-range point leaves the cursor where it was, so the following setters write to the
    // previous point.
    if (point >= 1 && point <= m_points)
        m_point = point;
}

bool Graph::validPoint() const {
    return m_set >= 1 && m_set <= setCount() && m_point >= 1 && m_point <= m_points;
}

float Graph::pointValue() const {
    // Values are stored as float, so a figure keeps only about seven significant digits.
    return validPoint() ? m_values[size_t(m_set - 1)][size_t(m_point - 1)] : 0.0f;
}

void Graph::setPointValue(double value) {
    if (validPoint())
        m_values[size_t(m_set - 1)][size_t(m_point - 1)] = float(value);
}

void Graph::setFontSize(int percent) {
    m_fontSize = std::clamp(percent, 25, 400);
}

QString Graph::labelText() const {
    // QList::value returns an empty string for a point outside the list.
    return m_labels.value(m_point - 1);
}

void Graph::setLabelText(const QString& text) {
    if (m_point >= 1 && m_point <= m_points)
        m_labels[m_point - 1] = text;
}

QString Graph::legendText() const {
    return m_legends.value(m_point - 1);
}

void Graph::setLegendText(const QString& text) {
    if (m_point >= 1 && m_point <= m_points)
        m_legends[m_point - 1] = text;
}

void Graph::setDrawMode(int mode) {
    m_drawMode = mode;
    // Only these two modes snapshot and redraw; any other mode is just stored. drawnAgain lets
    // listeners know the chart on screen has changed.
    if (mode == Draw || mode == DrawShares) {
        m_drawn = Drawing{m_title, m_fontSize, m_values, m_labels, m_legends};
        ++m_drawCount;
        render();
        Q_EMIT drawnAgain();
    } else if (mode == Print) {
        Q_EMIT printRequested();
    }
}

QString Graph::valueText(double value) const {
    return m_valueText ? m_valueText(value) : regional::GeneralNumber(value);
}

// Here point counts from 0. Long names come before short ones, and with no names at all, point 0
// is called "1".
QString Graph::pointName(int point) const {
    if (point < m_longPointNames.size())
        return m_longPointNames.at(point);
    if (point < m_pointNames.size())
        return m_pointNames.at(point);
    return QString::number(point + 1);
}

SetLook Graph::lookOf(int set) const {
    if (size_t(set) < m_looks.size())
        return m_looks[size_t(set)];
    // A set without a look of its own is drawn as bars named "Serie n", where n counts from 1; the
    // invalid colour leaves the choice of colour to the chart theme.
    return SetLook{QStringLiteral("Serie %1").arg(set + 1), SetStyle::Bars, QColor(), {}, {}};
}

void Graph::render() {
    // A chart of its own for every draw: nothing of the chart before can linger on the
    // screen or the paper, not even until the event loop next runs.
    QChart* before = m_chart;
    m_chart = newChart();
    m_chart->setTitle(m_drawn.title);
    if (m_kind == Kind::Pie)
        renderPie();
    else
        renderBars();
    applyFonts();
    m_view->setChart(m_chart);
    // Once setChart installs the new chart, the view no longer owns the old one, so it is deleted
    // here, after the swap.
    delete before;
}

void Graph::applyFonts() {
    // applyFonts walks the axes and series, so it runs after they are built. For example, font
    // size 100 on a 9-point base gives 9-point text and a 12.15-point bold title; a base font
    // sized in pixels counts as 9 points.
    const double scale = m_drawn.fontSize / 100.0;
    QFont base = font();
    const double size = base.pointSizeF() > 0 ? base.pointSizeF() : 9;
    QFont title = base;
    title.setPointSizeF(size * 1.35 * scale);
    title.setBold(true);
    m_chart->setTitleFont(title);
    m_chart->setTitleBrush(TextColour);
    QFont text = base;
    text.setPointSizeF(size * scale);
    m_chart->legend()->setFont(text);
    for (QAbstractAxis* axis : m_chart->axes()) {
        axis->setLabelsFont(text);
        axis->setLabelsColor(TextColour);
        QFont axisTitle = text;
        axisTitle.setBold(true);
        axis->setTitleFont(axisTitle);
    }
    for (QAbstractSeries* series : m_chart->series()) {
        if (auto* pie = qobject_cast<QPieSeries*>(series)) {
            for (QPieSlice* slice : pie->slices())
                slice->setLabelFont(text);
        }
    }
}

void Graph::renderBars() {
    const int points = m_points;
    QStringList names;
    for (int p = 0; p < points; ++p)
        names.append(p < m_pointNames.size() ? m_pointNames.at(p) : QString::number(p + 1));
    auto* pointAxis = new QBarCategoryAxis;
    pointAxis->append(names);
    pointAxis->setTitleText(m_axisTitle);
    pointAxis->setGridLineVisible(false);
    m_chart->addAxis(pointAxis, Qt::AlignBottom);

    // If any set uses signed bars, all bar sets go into one stacked series, so a value's positive
    // and negative halves share a single bar.
    bool signedBars = false;
    for (size_t s = 0; s < m_drawn.values.size(); ++s)
        signedBars = signedBars || lookOf(int(s)).style == SetStyle::SignedBars;
    QAbstractBarSeries* bars = signedBars ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                          : static_cast<QAbstractBarSeries*>(new QBarSeries);
    bars->setBarWidth(signedBars ? 0.6 : 0.8);
    std::vector<QLineSeries*> lines;
    // Both limits start at 0, so the value axis always includes zero.
    double low = 0, high = 0;

    // What hovering a point says: the month, the set and the value in the working currency.
    const auto tell = [this](const QString& what, int point, double value) {
        QToolTip::showText(
            QCursor::pos(),
            QStringLiteral("%1\n%2: %3").arg(pointName(point), what, valueText(value)), m_view);
    };

    for (size_t s = 0; s < m_drawn.values.size(); ++s) {
        const SetLook look = lookOf(int(s));
        const std::vector<float>& values = m_drawn.values[s];
        for (float v : values) {
            low = std::min(low, double(v));
            high = std::max(high, double(v));
        }
        switch (look.style) {
        case SetStyle::Bars: {
            auto* set = new QBarSet(look.legend);
            if (look.colour.isValid()) {
                set->setColor(look.colour);
                set->setBorderColor(look.colour.darker(130));
            }
            for (float v : values)
                set->append(double(v));
            // Values are captured by copy, so a tooltip reports the figures of this draw even
            // after the setters change them.
            connect(set, &QBarSet::hovered, this, [tell, look, values](bool on, int point) {
                if (on)
                    tell(look.legend, point, double(values[size_t(point)]));
                else
                    QToolTip::hideText();
            });
            bars->append(set);
            break;
        }
        case SetStyle::SignedBars: {
            auto* above = new QBarSet(look.legend);
            auto* below = new QBarSet(look.negativeLegend);
            for (QBarSet* set : {above, below}) {
                const QColor colour = set == above ? look.colour : look.negativeColour;
                if (colour.isValid()) {
                    set->setColor(colour);
                    set->setBorderColor(colour.darker(130));
                }
            }
            // Each value goes to the half that matches its sign; the other half gets 0, so the
            // stacked bar rises above zero or drops below it. A zero value adds nothing to either
            // half.
            for (float v : values) {
                above->append(v > 0 ? double(v) : 0.0);
                below->append(v < 0 ? double(v) : 0.0);
            }
            for (QBarSet* set : {above, below}) {
                const QString what = set == above ? look.legend : look.negativeLegend;
                // Hovering either half reports the signed value, not the 0 placed in the other
                // half.
                connect(set, &QBarSet::hovered, this, [tell, what, values](bool on, int point) {
                    if (on)
                        tell(what, point, double(values[size_t(point)]));
                    else
                        QToolTip::hideText();
                });
                bars->append(set);
            }
            break;
        }
        case SetStyle::Line: {
            auto* line = new QLineSeries;
            line->setName(look.legend);
            QPen pen(look.colour.isValid() ? look.colour : QColor(Qt::blue));
            pen.setWidthF(2.5);
            line->setPen(pen);
            line->setPointsVisible(true);
            line->setMarkerSize(7);
            // The line's x is the point's index, which is where the category axis places that
            // point's name.
            for (size_t p = 0; p < values.size(); ++p)
                line->append(double(p), double(values[p]));
            connect(line, &QLineSeries::hovered, this,
                    [tell, look, values](const QPointF& at, bool on) {
                        // A hover between markers reports the nearest point.
                        const long point = std::lround(at.x());
                        if (on && point >= 0 && size_t(point) < values.size())
                            tell(look.legend, int(point), double(values[size_t(point)]));
                        else
                            QToolTip::hideText();
                    });
            lines.push_back(line);
            break;
        }
        }
    }

    const Scale scale = scaleFor(low, high);
    auto* valueAxis = new QCategoryAxis;
    valueAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Each mark ends a band one step wide; the first band lies below the axis, so that the
    // lowest mark is labelled too.
    valueAxis->setStartValue(scale.low - scale.step);
    // For example, 0 to 1500 by 500 gives 3 bands, so there are 4 marks; the start value is -500.
    const int marks = int(std::lround((scale.high - scale.low) / scale.step));
    for (int i = 0; i <= marks; ++i) {
        const double mark = scale.low + i * scale.step;
        valueAxis->append(markText(mark, scale.step), mark);
    }
    valueAxis->setRange(scale.low, scale.high);
    valueAxis->setGridLinePen(QPen(QColor(0xd0, 0xd0, 0xd0)));
    m_chart->addAxis(valueAxis, Qt::AlignLeft);

    // With only line sets, the bar series stays empty. It was never added to the chart, so nothing
    // owns it and it is deleted here.
    if (bars->count() > 0) {
        m_chart->addSeries(bars);
        bars->attachAxis(pointAxis);
        bars->attachAxis(valueAxis);
    } else {
        delete bars;
    }
    for (QLineSeries* line : lines) {
        m_chart->addSeries(line);
        line->attachAxis(pointAxis);
        line->attachAxis(valueAxis);
    }
    m_chart->legend()->setVisible(true);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
}

void Graph::renderPie() {
    auto* pie = new QPieSeries;
    pie->setPieSize(0.7);
    // A pie uses only the first set. Negative values count as 0, both in the total and in their
    // slice.
    const std::vector<float>& values = m_drawn.values.front();
    double total = 0;
    for (float v : values)
        total += std::max(double(v), 0.0);
    for (size_t p = 0; p < values.size(); ++p) {
        const double value = std::max(double(values[p]), 0.0);
        const QString label = m_drawn.labels.value(int(p));
        // An empty label stays empty, so the suffix never shows on its own.
        const QString shown = label.isEmpty() ? QString() : label + m_labelSuffix;
        auto* slice = pie->append(shown, value);
        if (!m_sliceColours.isEmpty())
            slice->setColor(m_sliceColours.at(int(p) % m_sliceColours.size()));
        // White lines part slices; a slice that is the whole pie has nothing to part from.
        slice->setBorderColor(value > 0 && value < total ? QColor(Qt::white)
                                                         : QColor(Qt::transparent));
        // Slivers would only pile their labels on each other; hovering names them.
        slice->setLabelVisible(!shown.isEmpty() && total > 0 && value / total >= 0.015);
        slice->setLabelPosition(QPieSlice::LabelOutside);
        slice->setLabelColor(TextColour);
        const QString legend = m_drawn.legends.value(int(p));
        connect(slice, &QPieSlice::hovered, this, [this, slice, legend, shown](bool on) {
            // The hovered slice is pulled out and drops back when the pointer leaves.
            slice->setExploded(on);
            if (on && !(legend + shown).isEmpty())
                QToolTip::showText(QCursor::pos(), QStringLiteral("%1: %2").arg(legend, shown),
                                   m_view);
            else
                QToolTip::hideText();
        });
    }
    m_chart->addSeries(pie);
    // The legend names each slice by its legend text; the slice itself shows its label.
    const QList<QLegendMarker*> markers = m_chart->legend()->markers(pie);
    bool named = false;
    for (int p = 0; p < markers.size(); ++p) {
        // The share beside the name, so that slices too thin for a label are read too.
        const QString legend = m_drawn.legends.value(p);
        const QString label = m_drawn.labels.value(p);
        // For example, legend "LUZ", label "25" and suffix " %" give "LUZ  25 %". Without a label
        // or without a legend, the legend text alone is shown.
        markers[p]->setLabel(label.isEmpty() || legend.isEmpty()
                                 ? legend
                                 : QStringLiteral("%1  %2%3").arg(legend, label, m_labelSuffix));
        named = named || !legend.isEmpty();
    }
    // The legend is hidden when no slice has legend text, as with the placeholder that
    // ConceptChartWindow::prepare leaves.
    m_chart->legend()->setVisible(named);
    m_chart->legend()->setAlignment(Qt::AlignRight);
}

bool Graph::print(QPrinter& printer, const QString& heading) {
    // A chart never shown has no size of its own yet: it is laid out at a usual one.
    if (m_chart->size().width() < 100 || m_chart->size().height() < 100)
        m_chart->resize(QSizeF(minimumSize().expandedTo(QSize(720, 420))));
    const QSizeF size = m_chart->size();
    // The orientation is chosen by the chart's shape and put back afterwards, so the printer's own
    // setting is unchanged for other prints.
    const QPageLayout::Orientation before = printer.pageLayout().orientation();
    printer.setPageOrientation(size.width() > size.height() ? QPageLayout::Landscape
                                                            : QPageLayout::Portrait);
    QPainter painter;
    const bool started = painter.begin(&printer);
    if (started) {
        QRectF page = printer.pageRect(QPrinter::DevicePixel);
        // The painter's origin is the printable area's top-left corner, so the page rectangle is
        // moved to 0,0.
        page.moveTo(0, 0);
        painter.setRenderHint(QPainter::Antialiasing);
        // Whose books and what the chart covers, on a line of its own above the chart.
        if (!heading.isEmpty()) {
            QFont font = this->font();
            font.setPointSizeF(10);
            painter.setFont(font);
            const QRectF line(page.topLeft(),
                              QSizeF(page.width(), QFontMetricsF(font, &printer).height()));
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, heading);
            // The chart starts one line below the heading, which leaves a blank line between them.
            page.setTop(line.bottom() + line.height());
        }
        const double aspect = size.width() / size.height();
        QSizeF fitted;
        // The chart is scaled to fit while keeping its shape. For example, a 760×430 chart on a
        // 1000×700 page is wider than the page's ratio, so it fills the width at 1000×565.
        if (aspect >= page.width() / page.height())
            fitted = QSizeF(page.width(), page.width() / aspect);
        else
            fitted = QSizeF(page.height() * aspect, page.height());
        // Centred on what is left of the page.
        QRectF target(QPointF(0, 0), fitted);
        target.moveCenter(page.center());
        // The chart is laid out at its size on screen and scaled onto the page, so that the
        // paper shows what the screen shows.
        m_chart->scene()->render(&painter, target, m_chart->sceneBoundingRect());
        painter.end();
    }
    printer.setPageOrientation(before);
    // This is false when the painter could not open the printer; the caller reports that to the
    // user.
    return started;
}

} // namespace hacendo::charts
