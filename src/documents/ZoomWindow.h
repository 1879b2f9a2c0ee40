#pragma once

#include "widgets/ChildWindow.h"

#include <QTimer>

class QPushButton;
class QScrollBar;

namespace hacendo::documents {

class PictureBox;

// The zoom window: a document picture that grows or shrinks while a zoom button is held
// down, with scroll bars to move about it once it is larger than the window.
class ZoomWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit ZoomWindow(widgets::Env& env);

    // Shows the picture of that file ("" or an unreadable file: an empty picture) at the
    // current image size.
    void setPicture(const QString& path);

    // The image's place and size in twips, from the top left corner of the picture box.
    QRectF imageTwips() const { return {m_left, m_top, m_width, m_height}; }
    bool zooming() const { return m_zooming; }

    // One step of the zoom: 0 grows the image by 0.5 %, 1 shrinks it by 0.5 %. False when
    // the zoom has to stop (too small, or the scroll bars cannot reach any further).
    bool zoomStep(int index);
    // Places the scroll bars for the current image size; false (after telling the user)
    // when a scroll range would go past what a scroll bar can hold.
    bool layOutScrollBars();

private:
    void startZoom(int index);
    void stopZoom();
    void placeImage();

    QWidget* m_view;     // the window's inner area: the picture box and the scroll bars
    QWidget* m_picture1; // the white box the image lies in
    PictureBox* m_image1;
    QScrollBar* m_hScroll1;
    QScrollBar* m_vScroll1;
    QPushButton* m_zoomIn;
    QPushButton* m_zoomOut;
    QPushButton* m_command2;

    QTimer m_zoomTimer;
    int m_zoomIndex = 0;
    bool m_zooming = false; // true while a zoom button is held down

    double m_left = 0, m_top = 0;
    double m_width, m_height;
};

} // namespace hacendo::documents
