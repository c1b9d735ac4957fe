#pragma once

#include <QString>

namespace DV::Platform {

// Serialises the e-mail hand-off, whose registry key has one fixed name: a flock on
// "handoff.lock" beside the user registry store. A run takes it before it replaces the key
// and hands its descriptor on to the helper it starts, so the lock stays held, without
// anybody waiting, until the helper has read the key and lets it go.
class HandoffLock {
public:
    // The environment variable that names the inherited descriptor in the helper.
    static inline const QString EnvironmentName = QStringLiteral("DORVANEL_HANDOFF_LOCK");

    // Waits at most timeoutMs for the lock; throws DV::Error when it cannot be had.
    explicit HandoffLock(int timeoutMs);
    // Closes this process's descriptor; a helper started meanwhile keeps the lock.
    ~HandoffLock();
    HandoffLock(const HandoffLock &) = delete;
    HandoffLock &operator=(const HandoffLock &) = delete;

    // The value of EnvironmentName for a helper started while the lock is held.
    QString descriptorText() const { return QString::number(m_fd); }

    // In the helper: lets go of the lock handed on to it (nothing when none was).
    static void releaseInherited();

    static QString lockFilePath();

private:
    int m_fd = -1;
};

} // namespace DV::Platform
