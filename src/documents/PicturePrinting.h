#pragma once

class QImage;
class QPrinter;

namespace hacendo::documents {

// Prints a picture alone on a page, as large as the page allows without changing its
// proportions: landscape when it is wider than tall, otherwise portrait, drawn from the top
// left corner of the printable area. The print job ends when it returns, and the printer's
// orientation is put back as it was. False when there is no picture or the printer cannot
// start.
bool PrintPictureFitted(QPrinter& printer, const QImage& picture);

} // namespace hacendo::documents
