#pragma once

#include "data/EngineError.h"
#include "widgets/MessageService.h"

#include <utility>

namespace hacendo::widgets {

// Runs work that touches the files; an engine error is shown to the user instead of ending
// the program. Returns false when the work failed.
template <class Work> bool Guarded(MessageService& messages, QWidget* parent, Work&& work) {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const data::EngineError& e) {
        messages.message(parent, e.text(), QStringLiteral("Hacendo"), Icon::Warning);
        return false;
    }
}

} // namespace hacendo::widgets
