#pragma once

#include "widgets/MessageService.h"

#include <QString>
#include <cstdio>

namespace hacendo::bench {

// Answers every box without showing it, counts them and says what each one asked: a
// benchmark that meets a message has measured something else than it meant to.
class QuietMessages final : public widgets::MessageService {
public:
    int shown = 0;
    widgets::Answer message(QWidget*, const QString& text, const QString&, widgets::Icon,
                            widgets::Buttons) override {
        ++shown;
        std::printf("  (message: %s)\n", qPrintable(text));
        return widgets::Answer::Ok;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString existingFolder(QWidget*, const QString&, const QString&) override { return {}; }
    bool printSetup(QWidget*, QPrinter&) override { return false; }
};

} // namespace hacendo::bench
