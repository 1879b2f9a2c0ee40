#pragma once

#include <QString>
#include <stdexcept>

namespace hacendo::data {

// An error of the database engine, with the engine's error number and a Spanish text that
// can be shown to the user as it stands.
class EngineError final : public std::runtime_error {
public:
    // The numbers callers test for; they keep the classic engine's values.
    enum Number {
        NoCurrentRecord = 3021,
        DuplicateKey = 3022,
        FileNotFound = 3024,
        SyntaxError = 3075,
        FieldTooSmall = 3163,
        RecordDeleted = 3167,
        DatabaseExists = 3204,
        ItemNotFound = 3265,
        NotADatabase = 3343,
        DataTypeMismatch = 3421,
        DatabaseClosed = 3420,
        NotUpdatable = 3027,
        UpdateWithoutEdit = 3020,
        IoError = 3051,
        NotSupported = 3251,
        Other = 3000,
    };

    EngineError(int number, const QString& text)
        : std::runtime_error(text.toStdString()), m_number(number), m_text(text) {}

    int number() const { return m_number; }
    const QString& text() const { return m_text; }

private:
    int m_number;
    QString m_text;
};

} // namespace hacendo::data
