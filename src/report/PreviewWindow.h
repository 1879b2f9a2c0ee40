#pragma once

#include "report/PageRenderer.h"
#include "widgets/ChildWindow.h"

#include <QImage>
#include <QList>

class QComboBox;
class QLabel;
class QScrollBar;
class QToolButton;

namespace hacendo::report {

// The page surface: the page drawn at the current zoom, kept until the next drawing.
class PageSurface final : public QWidget {
    Q_OBJECT
public:
    explicit PageSurface(QWidget* parent);
    void setImage(QImage image);
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// "Vista Preliminar": one page of the report spool at a time, zoomed, scrolled and turned
// from its toolbar or the keyboard; its print button opens the print dialog.
class PreviewWindow final : public widgets::ChildWindow {
    Q_OBJECT
public:
    explicit PreviewWindow(widgets::Env& env);

    void activated() override;
    QSize sizeHint() const override;

    // Draws the selected page at the current zoom, at the top left of the page.
    void showPage();
    // Draws the selected page with the surface shifted by h and v screen twips.
    void renderPage(double h, double v);
    // The status line: the page on show, the page count and the zoom.
    void showStatus();

    // The spool's page list, as the writer lists it after every page: entries already
    // listed from the same spool stay, new ones are added, and page 1 is selected.
    void listPages(const QList<int>& pages, quint64 generation);
    // Draws now what waits for the report's handler to return: the selected page when it is
    // not drawn yet, otherwise the status line with the pages listed so far.
    void drawPending();

    // The toolbar's actions, shared with the keys; at the ends of their lists they do
    // nothing.
    void zoomIn();
    void zoomOut();
    void openPrintDialog();
    void choosePrinter();
    // Asks for a file name and writes the report's pages there as a PDF, as they are printed.
    void exportPdf();
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

    // The page on show (the number in ePag's text; 0 when the list is empty), the number of
    // pages listed, and the zoom in percent.
    int shownPage() const;
    int pageCount() const;
    int zoom() const;
    // The factor on font sizes on screen: the zoom as a fraction.
    float fontScale() const { return m_fontScale; }
    // What the last drawing put on the page.
    const DrawnPage& lastDrawn() const { return m_drawn; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void unloading() override;

private:
    bool handleKey(int key);
    static bool isExportKey(const QKeyEvent* event);
    void selectPage(int index);
    void selectZoom(int index);
    // Moves the page to the scroll bars' positions.
    void followScrollBars();
    void setBarRanges();
    void drawSoon();
    double pixelsPerTwipX() const;
    double pixelsPerTwipY() const;

    QWidget* m_bBar;
    QToolButton* m_cmd[10];
    QComboBox* m_zVal;
    QComboBox* m_ePag;
    QWidget* m_view;
    PageSurface* m_prv;
    QScrollBar* m_hBar;
    QScrollBar* m_vBar;
    QLabel* m_sBar;

    float m_fontScale = 1.0f;
    double m_surfaceWidth = 0;  // screen twips
    double m_surfaceHeight = 0; // screen twips
    quint64 m_generation = 0;
    bool m_placed = false;
    bool m_drawPending = false;
    bool m_pageDrawn = false; // the selected page is drawn from the spool as it stands
    DrawnPage m_drawn;
};

} // namespace hacendo::report
