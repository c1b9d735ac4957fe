#pragma once

#include <QString>

#include <cstdint>
#include <exception>

namespace DV {

// Automation error base: DVCore's own errors have this number, zip errors add their code.
constexpr uint32_t ErrBase = 0x80040000u;

// The error every failing interface member throws: number, source and description.
// Visible from every module so that it can be caught across library boundaries.
class __attribute__((visibility("default"))) Error : public std::exception {
public:
    Error(uint32_t number, QString source, QString description)
        : m_number(number), m_source(std::move(source)), m_description(std::move(description)),
          m_what(m_description.toUtf8())
    {
    }

    uint32_t number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

    // The same error with "prefix", a line break and this description.
    Error prefixed(const QString &prefix, const QString &newSource = {}) const
    {
        return Error(m_number, newSource.isEmpty() ? m_source : newSource,
                     prefix + QLatin1Char('\n') + m_description);
    }

private:
    uint32_t m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

} // namespace DV
