#pragma once

#include "widgets/ChildWindow.h"

namespace hacendo::widgets {
class BoundGrid;
class BoundTableModel;
} // namespace hacendo::widgets

namespace hacendo::journal {

// The company's concepts, kept in place in a grid of code and description, and their
// printed list.
class ConceptsWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit ConceptsWindow(widgets::Env& env);

    // Writes the list of concepts, 43 to a page, and shows it in the preview.
    void printList();

protected:
    void unloading() override;
    void companyClosing() override;
    void companyReopened() override;

private:
    // False (after telling the user) when another concept already has that code.
    bool codeIsFree(const QString& code, bool newRow);

    widgets::BoundTableModel* m_model;
    widgets::BoundGrid* m_conceptos;
};

} // namespace hacendo::journal
