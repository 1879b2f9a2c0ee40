#pragma once

#include <QLabel>

class QRadioButton;

namespace hacendo::widgets {

// The label beside an option button that carries no text of its own: a click on the label
// chooses the option, as a click on an option's own text does.
class OptionLabel final : public QLabel {
    Q_OBJECT
public:
    OptionLabel(const QString& text, QRadioButton* option, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRadioButton* m_option;
};

} // namespace hacendo::widgets
