#pragma once

#include "data/Regional.h"

#include <QByteArray>
#include <QString>
#include <clocale>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace hacendo::test {

// A system language as a desktop session has it: LANG names it and LC_ALL is unset.
struct SystemLanguage {
    const char* name; // a test case's name: es_ES, en_US, de_DE, fr_FR, C
    const char* lang;
    QChar decimal;
    QChar group; // as the program writes it
};

inline void PrintTo(const SystemLanguage& system, std::ostream* out) {
    *out << system.name;
}

// The systems every amount path must serve alike, whatever the C library makes of them: a
// Spanish one, an English one with a decimal point, a German one (as Spanish, but a C library
// of its own), a French one grouping thousands with a space, and none at all (Spanish rules).
inline const SystemLanguage SystemLanguages[] = {
    {"es_ES", "es_ES.UTF-8", u',', u'.'},
    {"en_US", "en_US.UTF-8", u'.', u','},
    {"de_DE", "de_DE.UTF-8", u',', u'.'},
    {"fr_FR", "fr_FR.UTF-8", u',', QChar(0x00a0)},
    {"C", "C", u',', u'.'},
};

// The program started under a system language for one scope: the environment as a desktop
// session sets it, the C library's locale taken from it as Qt takes it when the application
// starts, and the regional settings read from it. Everything goes back as it was.
class UnderSystemLanguage {
public:
    explicit UnderSystemLanguage(const SystemLanguage& system) {
        for (int i = 0; i < VariableCount; ++i) {
            m_saved[i] = qgetenv(Variables[i]);
            m_wasSet[i] = qEnvironmentVariableIsSet(Variables[i]);
            qunsetenv(Variables[i]);
        }
        qputenv("LANG", system.lang);
        if (!std::setlocale(LC_ALL, ""))
            ADD_FAILURE() << "the locale " << system.lang
                          << " is not installed on this machine (./setup.sh test makes it)";
        m_settings.emplace(regional::Settings::FromEnvironment());
    }
    ~UnderSystemLanguage() {
        for (int i = 0; i < VariableCount; ++i) {
            if (m_wasSet[i])
                qputenv(Variables[i], m_saved[i]);
            else
                qunsetenv(Variables[i]);
        }
        std::setlocale(LC_ALL, "");
    }
    UnderSystemLanguage(const UnderSystemLanguage&) = delete;
    UnderSystemLanguage& operator=(const UnderSystemLanguage&) = delete;

private:
    static constexpr int VariableCount = 4;
    static constexpr const char* Variables[VariableCount] = {"LANG", "LC_ALL", "LC_NUMERIC",
                                                             "LANGUAGE"};
    QByteArray m_saved[VariableCount];
    bool m_wasSet[VariableCount] = {};
    std::optional<regional::InForce> m_settings;
};

// A number written as the system writes it, from its Spanish form: "2.150,45" is "2,150.45"
// on an English system.
inline QString AsWrittenOn(const SystemLanguage& system, const QString& spanish) {
    QString out = spanish;
    for (QChar& c : out) {
        if (c == u'.')
            c = system.group;
        else if (c == u',')
            c = system.decimal;
    }
    return out;
}

// The same as a user of the system types it: an ordinary space where a no-break one groups.
inline QString AsTypedOn(const SystemLanguage& system, const QString& spanish) {
    QString out = AsWrittenOn(system, spanish);
    out.replace(QChar(0x00a0), u' ');
    return out;
}

// Names each case after its system.
struct NameOfSystem {
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return info.param.name;
    }
};

} // namespace hacendo::test
