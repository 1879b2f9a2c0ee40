#include "analysis/RangeFields.h"

#include "data/Regional.h"
#include "widgets/FieldChecks.h"
#include "widgets/Grid.h"

#include <QLineEdit>

namespace hacendo::analysis {

void SetUpRange(QLineEdit* from, QLineEdit* to) {
    for (QLineEdit* box : {from, to}) {
        box->setMaxLength(10);
        box->setFixedWidth(widgets::TwipsToPixels(1400));
    }
    from->setText(QStringLiteral("01/01/") + QString::number(QDate::currentDate().year()));
    to->setText(widgets::TodayText());
}

std::optional<DateRange> TypedRange(QLineEdit* from, QLineEdit* to) {
    if (!widgets::IsFullDate(from->text())) {
        from->setFocus();
        return std::nullopt;
    }
    if (!widgets::IsFullDate(to->text())) {
        to->setFocus();
        return std::nullopt;
    }
    const DateRange range{*regional::ToDate(from->text()), *regional::ToDate(to->text())};
    if (range.first > range.last) {
        from->setFocus();
        return std::nullopt;
    }
    return range;
}

QLineEdit* TotalBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QLatin1String(name));
    box->setEnabled(false);
    box->setAlignment(Qt::AlignRight);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    box->setFixedWidth(widgets::TwipsToPixels(1700));
    return box;
}

} // namespace hacendo::analysis
