/*
 * Checks that DialogFilter rewrites classic "label |patterns" filters into the dialog's form, with
 * patterns in parentheses, semicolons turned to spaces and pairs joined by ";;"; filters already
 * in that form and empty input pass through unchanged.
 */
#include "widgets/MessageService.h"

#include <gtest/gtest.h>

using namespace hacendo::widgets;

namespace {

TEST(DialogFilter, ClassicFiltersBecomeTheDialogsOwn) {
    struct Case {
        const char* given;
        const char* shown;
    };
    for (const Case& c : {
             Case{"Ficheros Gráficos |*.bmp;*.jpg;*.jpeg",
                  "Ficheros Gráficos (*.bmp *.jpg *.jpeg)"},
             Case{"Texto|*.txt|Todos|*.*", "Texto (*.txt);;Todos (*.*)"},
             Case{"Documentos PDF (*.pdf)", "Documentos PDF (*.pdf)"},
             Case{"", ""},
         }) {
        // The streamed input names the failing case.
        EXPECT_EQ(DialogFilter(QString::fromUtf8(c.given)), QString::fromUtf8(c.shown)) << c.given;
    }
}

} // namespace
