#pragma once

#include "widgets/ChildWindow.h"

#include <QPointer>

class QPushButton;

namespace hacendo::documents {

class PictureBox;

// The document of an entry: its picture, chosen from a file, opened in the desktop's own
// program, zoomed or printed. The window that opens it stays disabled until it closes, and
// then hears of the document it ends up with.
class DocumentsWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    // `owner`, when given, is the entry window: disabled while this window is open and
    // enabled again when it closes.
    explicit DocumentsWindow(widgets::Env& env, QWidget* owner = nullptr);

    bool load() override;

    // Shows the picture of the document path, or an empty image when there is none; an
    // acquisition from the scanner window ends with it.
    void showDocument();

    // The file filter of "Buscar".
    static const QString PictureFilter;

Q_SIGNALS:
    // The window is closing with this document path ("" when none); its owner shows that
    // picture.
    void closed(const QString& documentPath);

protected:
    void unloading() override;

private:
    void find();
    void edit();
    void zoom();
    void print();

    QPointer<QWidget> m_owner;
    PictureBox* m_image1;
    QString m_dialogFileName; // the file dialog's name, kept from one "Buscar" to the next
    bool m_closed = false;
};

} // namespace hacendo::documents
