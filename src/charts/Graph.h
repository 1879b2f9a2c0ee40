#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QChart;
class QChartView;
class QPrinter;

namespace hacendo::charts {

// How the bars of a chart draw one data set.
enum class SetStyle {
    Bars,       // a bar per point, beside the other sets' bars
    SignedBars, // a bar per point in one colour above zero and another below (one set a chart)
    Line,       // a line through the points, over the bars
};

// How a data set looks: fixed when the window is built, never changed by a draw.
struct SetLook {
    QString legend;
    SetStyle style = SetStyle::Bars;
    QColor colour;
    QString negativeLegend; // SignedBars: what values below zero are called
    QColor negativeColour;  // SignedBars: their colour
};

// The chart component. The program fills data sets of points one value at a time: it chooses
// the current set and point (both counted from 1), then writes or reads the point's value,
// which is kept at single precision. It also gives a title, a font size in percent of the
// normal one, and for each point a label and a legend text. Nothing shows until a draw
// (draw mode 2 or 3), which shows the values as they stand then; draw mode 5 asks for the
// drawn chart to be printed. Whether the chart is of bars by point or a pie of shares, and
// the looks of its sets, are chosen once by the window that holds it.
class Graph final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Bars, Pie };
    enum DrawMode { Draw = 2, DrawShares = 3, Print = 5 };

    // What a draw showed: the chart on screen and on paper until the next draw.
    struct Drawing {
        QString title;
        int fontSize = 100;
        std::vector<std::vector<float>> values; // [set][point]
        QStringList labels;                     // per point
        QStringList legends;                    // per point
    };

    explicit Graph(QWidget* parent = nullptr);
    ~Graph() override;

    // The design: the kind of chart, each set's look, the names along the axis of points,
    // the caption under it, the text of a value on hover, the colours of a pie's slices, and
    // what follows a point's label on the chart (" %" for shares).
    void setKind(Kind kind);
    void setSetLook(int set, const SetLook& look);
    void setPointNames(const QStringList& names, const QStringList& longNames = {});
    void setAxisTitle(const QString& title);
    void setValueText(std::function<QString(double)> text);
    void setSliceColours(const QList<QColor>& colours);
    void setLabelSuffix(const QString& suffix);

    int setCount() const { return int(m_values.size()); }
    void setSetCount(int count);
    int pointCount() const { return m_points; }
    void setPointCount(int count);
    int currentSet() const { return m_set; }
    void setCurrentSet(int set);
    int currentPoint() const { return m_point; }
    void setCurrentPoint(int point);
    // The value of the current point of the current set; 0 when either is out of range.
    float pointValue() const;
    void setPointValue(double value);
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    int fontSize() const { return m_fontSize; }
    void setFontSize(int percent);
    QString labelText() const;
    void setLabelText(const QString& text);
    QString legendText() const;
    void setLegendText(const QString& text);

    // 2 and 3 draw the chart from its values; 5 asks for the drawn chart to be printed
    // (printRequested). Other modes do nothing.
    void setDrawMode(int mode);
    int drawMode() const { return m_drawMode; }

    const Drawing& drawn() const { return m_drawn; }
    int drawCount() const { return m_drawCount; }
    QChart* chart() const { return m_chart; }

    // Prints the drawn chart on one page, under the heading when there is one, as large as the
    // page allows with its proportions kept and centred: landscape when it is wider than tall.
    // The printer's orientation is put back afterwards. False when the printer cannot start.
    bool print(QPrinter& printer, const QString& heading = QString());

Q_SIGNALS:
    void printRequested();
    void drawnAgain();

private:
    void render();
    void renderBars();
    void renderPie();
    void applyFonts();
    QString valueText(double value) const;
    QString pointName(int point) const;
    SetLook lookOf(int set) const;
    bool validPoint() const;

    QChartView* m_view;
    QChart* m_chart;
    Kind m_kind = Kind::Bars;
    std::vector<SetLook> m_looks;
    QStringList m_pointNames;
    QStringList m_longPointNames;
    QString m_axisTitle;
    std::function<QString(double)> m_valueText;
    QList<QColor> m_sliceColours;
    QString m_labelSuffix;

    std::vector<std::vector<float>> m_values;
    QStringList m_labels;
    QStringList m_legends;
    int m_points = 0;
    int m_set = 1;
    int m_point = 1;
    QString m_title;
    int m_fontSize = 100;
    int m_drawMode = 0;

    Drawing m_drawn;
    int m_drawCount = 0;
};

} // namespace hacendo::charts
