#pragma once

#include "widgets/ChildWindow.h"

#include <QPointer>

class QPushButton;

namespace hacendo::documents {

class PictureBox;

// The document of an entry: its picture, chosen from a file, opened in the desktop's own
// program, zoomed or printed. The window that opens it gives it the document it has, stays
// disabled until it closes, and then hears of the document it ends up with.
class DocumentsWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    // `owner`, when given, is the entry window: disabled while this window is open and
    // enabled again when it closes. `documentPath` is the picture the entry has ("" when
    // none).
    explicit DocumentsWindow(widgets::Env& env, QWidget* owner = nullptr,
                             const QString& documentPath = {});

    bool load() override;

    // The picture linked now; "" when none.
    const QString& documentPath() const { return m_documentPath; }
    // Links this picture ("" for none) and shows it, or an empty image when there is none or
    // it cannot be read; a scan started from here ends with it.
    void setDocument(const QString& path);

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
    void openScanner();

    QPointer<QWidget> m_owner;
    QString m_documentPath;
    PictureBox* m_image1;
    QString m_dialogFileName; // the file dialog's name, kept from one "Buscar" to the next
    bool m_closed = false;
};

} // namespace hacendo::documents
