#pragma once

#include <QFrame>
#include <QImage>
#include <QPixmap>

namespace hacendo::documents {

// A document picture fitted into its box at its own proportions, centred, never stretched.
// A file that is missing or is not a readable picture leaves the box empty.
class PictureBox final : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Shows the picture of that file; false (and an empty box) when there is none to read.
    bool load(const QString& path);
    void clear();
    const QImage& image() const { return m_image; }
    bool isEmpty() const { return m_image.isNull(); }
    // Where the picture is drawn inside the box: its proportions, as large as the box allows.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QPixmap m_scaled; // the picture at the box's size, made again when the size changes
};

// Reads a picture file; a null image when the file is missing or not a readable picture.
QImage ReadPicture(const QString& path);

} // namespace hacendo::documents
