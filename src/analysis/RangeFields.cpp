/*
 * Gives the date boxes of a range their size and first dates, and builds the total boxes, with
 * widths in twips turned into pixels.
 */
#include "analysis/RangeFields.h"

#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"

#include <QDate>
#include <QLineEdit>

namespace hacendo::analysis {

void SetUpRange(QLineEdit* from, QLineEdit* to) {
    for (QLineEdit* box : {from, to}) {
        box->setMaxLength(10);
        box->setFixedWidth(widgets::TwipsToPixels(1400));
    }
    // The start of the range is written day first: day, month, then the current year.
    from->setText(QStringLiteral("01/01/") + QString::number(QDate::currentDate().year()));
    to->setText(widgets::TodayText());
}

QLineEdit* TotalBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QLatin1String(name));
    box->setEnabled(false);
    box->setAlignment(Qt::AlignRight);
    // Bold is set on a copy of the box's own font, so its other font settings stay.
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    box->setFixedWidth(widgets::TwipsToPixels(1700));
    return box;
}

} // namespace hacendo::analysis
